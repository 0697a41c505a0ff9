#include "platform/HttpClient.h"
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <mutex>

namespace HalyardSDK {

namespace {

class CurlClient final : public HttpClient {
public:
    CurlClient() {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        curl_ = curl_easy_init();
    }
    ~CurlClient() override {
        if (curl_) curl_easy_cleanup(curl_);
    }

    HttpResponse Send(const std::string& method, const std::string& url,
                      const std::vector<std::string>& headers, const std::string& body,
                      int timeoutMs) override {
        HttpResponse r;
        if (!curl_) {
            r.error = "libcurl could not start";
            return r;
        }
        CURL* c = curl_;
        curl_easy_reset(c);
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(timeoutMs, 3000)));
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(c, CURLOPT_USERAGENT, "tetherdrift");
        curl_slist* list = nullptr;
        for (const std::string& h : headers)
            list = curl_slist_append(list, h.c_str());
        // No "Expect: 100-continue" round trip before a body.
        list = curl_slist_append(list, "Expect:");
        curl_easy_setopt(c, CURLOPT_HTTPHEADER, list);
        if (method == "GET") {
            curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else {
            curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlClient::onBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &r);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlClient::onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &r);
        const CURLcode rc = curl_easy_perform(c);
        curl_slist_free_all(list);
        if (rc != CURLE_OK) {
            r.status = 0;
            r.error = curl_easy_strerror(rc);
            r.body.clear();
            return r;
        }
        long code = 0;
        curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        r.status = static_cast<int>(code);
        return r;
    }

private:
    static size_t onBody(char* p, size_t size, size_t n, void* user) {
        auto* r = static_cast<HttpResponse*>(user);
        if (r->body.size() + size * n > (4u << 20)) return 0; // no answer of ours is this big
        r->body.append(p, size * n);
        return size * n;
    }
    static size_t onHeader(char* p, size_t size, size_t n, void* user) {
        auto* r = static_cast<HttpResponse*>(user);
        std::string line(p, size * n);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        const auto colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            std::string value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            if (name == "etag") r->etag = value;
            if (name == "retry-after") r->retryAfter = std::atoi(value.c_str());
        }
        return size * n;
    }
    CURL* curl_ = nullptr;
};

} // namespace

std::unique_ptr<HttpClient> MakeCurlClient() {
    return std::make_unique<CurlClient>();
}

} // namespace HalyardSDK
#else
namespace HalyardSDK {
std::unique_ptr<HttpClient> MakeCurlClient() {
    return nullptr;
}
} // namespace HalyardSDK
#endif
