/*
 * Sends an HTTP request and waits for the answer on the calling thread, through a libcurl that is
 * opened at run time instead of linked. The first Send loads the library and creates one easy
 * handle, which the client keeps and sets up afresh for the next requests. While the transfer
 * runs, two callbacks fill the response object on Send's stack. A failed load or transfer comes
 * back as text in the response's error, not as an exception. In a browser build there is no such
 * client and the factory answers null.
 */
#include "platform/HttpClient.h"
#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#include <dlfcn.h>
#include <mutex>

namespace HalyardSDK {

namespace {

// libcurl and the TLS libraries under it are loaded on the first request, not at start: a
// player who never goes online never maps them (megabytes of memory, and time at start-up).
struct Curl {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    void (*easy_cleanup)(CURL*);
    void (*easy_reset)(CURL*);
    // Called through a plain pointer, this variadic function gets no type checks from curl's
    // header macros. The caller must pass exactly the type the option wants: a long (1L, not 1), a
    // curl_off_t or a pointer.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    std::string problem; // why it could not be loaded; empty once it is
};

// Looks up one symbol and stores it in f, whose type gives the cast. Only the first failure is
// recorded, so the message names the first function that was missing.
template <typename F> bool Bind(void* lib, const char* name, F& f, std::string& problem) {
    f = reinterpret_cast<F>(dlsym(lib, name));
    if (!f && problem.empty()) problem = std::string("libcurl has no ") + name;
    return f != nullptr;
}

// Loads the library once per process, even when several threads ask together: the others wait in
// call_once. The outcome is final. After a failure, later calls return the same problem text
// without trying again, so callers must look at problem before using a pointer.
const Curl& LoadCurl() {
    static Curl curl;
    static std::once_flag once;
    std::call_once(once, [] {
        // The name with the ABI version is tried first, since the plain name usually comes only
        // with development packages. RTLD_NOW makes unresolved symbols fail here and not in the
        // middle of a request; RTLD_LOCAL keeps curl's symbols out of later lookups by other
        // libraries.
        void* lib = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (!lib) lib = dlopen("libcurl.so", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            const char* why = dlerror();
            curl.problem = std::string("libcurl could not be loaded: ") + (why ? why : "not found");
            return;
        }
        // Never closed: the handles made with it live as long as their clients.
        std::string& p = curl.problem;
        // The chain stops at the first missing symbol, leaving the pointers after it null. They
        // are not called, because problem is then set.
        const bool all = Bind(lib, "curl_global_init", curl.global_init, p) &&
                         Bind(lib, "curl_easy_init", curl.easy_init, p) &&
                         Bind(lib, "curl_easy_cleanup", curl.easy_cleanup, p) &&
                         Bind(lib, "curl_easy_reset", curl.easy_reset, p) &&
                         Bind(lib, "curl_easy_setopt", curl.easy_setopt, p) &&
                         Bind(lib, "curl_easy_perform", curl.easy_perform, p) &&
                         Bind(lib, "curl_easy_getinfo", curl.easy_getinfo, p) &&
                         Bind(lib, "curl_easy_strerror", curl.easy_strerror, p) &&
                         Bind(lib, "curl_slist_append", curl.slist_append, p) &&
                         Bind(lib, "curl_slist_free_all", curl.slist_free_all, p);
        // Global initialisation must come before the first easy handle; running inside call_once
        // also keeps it to one call.
        if (all && curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) p = "libcurl could not start";
    });
    return curl;
}

// One client holds one easy handle, which libcurl does not allow two threads to use at once, so
// calls to Send on the same client must not overlap.
class CurlClient final : public HttpClient {
public:
    ~CurlClient() override {
        // A handle exists only after api_ was set, so the pointer is valid here. A client that
        // never sent anything does not load the library just to be destroyed.
        if (curl_) api_->easy_cleanup(curl_);
    }

    HttpResponse Send(const std::string& method, const std::string& url,
                      const std::vector<std::string>& headers, const std::string& body,
                      int timeoutMs) override {
        HttpResponse r;
        // api_ is set only after a successful load, so the check of problem is skipped from then
        // on.
        if (!api_) {
            const Curl& api = LoadCurl();
            if (!api.problem.empty()) {
                r.error = api.problem;
                return r;
            }
            api_ = &api;
        }
        if (!curl_) curl_ = api_->easy_init();
        if (!curl_) {
            r.error = "libcurl could not start";
            return r;
        }
        const Curl& api = *api_;
        CURL* c = curl_;
        // Reset clears the options but keeps open connections and the DNS cache, so a later
        // request to the same host can skip the handshake. It also drops the pointers left from
        // the previous call, which refer to that call's response and its freed header list.
        api.easy_reset(c);
        api.easy_setopt(c, CURLOPT_URL, url.c_str());
        // Keeps libcurl from using signals for its timeouts, which would not work in a program
        // with several threads.
        api.easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // Connecting gets at most 3 seconds of the whole allowance: a timeoutMs of 10000 gives
        // 3000 here, one of 1000 gives 1000. The total limit below still covers connecting and
        // transfer together.
        api.easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min(timeoutMs, 3000)));
        api.easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
        api.easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
        // A redirect is not followed; the caller gets its 3xx status.
        api.easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
        api.easy_setopt(c, CURLOPT_USERAGENT, "tetherdrift");
        curl_slist* list = nullptr;
        for (const std::string& h : headers)
            list = api.slist_append(list, h.c_str());
        // No "Expect: 100-continue" round trip before a body.
        list = api.slist_append(list, "Expect:");
        // libcurl keeps the pointer and does not copy the list, so it may be freed only after
        // easy_perform.
        api.easy_setopt(c, CURLOPT_HTTPHEADER, list);
        if (method == "GET") {
            api.easy_setopt(c, CURLOPT_HTTPGET, 1L);
        } else {
            // This changes only the method word. Setting the post fields is what makes curl send a
            // body, even an empty one. The body is not copied, so it must outlive easy_perform,
            // and the explicit size lets it contain zero bytes.
            api.easy_setopt(c, CURLOPT_CUSTOMREQUEST, method.c_str());
            api.easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
            api.easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        }
        api.easy_setopt(c, CURLOPT_WRITEFUNCTION, &CurlClient::onBody);
        api.easy_setopt(c, CURLOPT_WRITEDATA, &r);
        api.easy_setopt(c, CURLOPT_HEADERFUNCTION, &CurlClient::onHeader);
        api.easy_setopt(c, CURLOPT_HEADERDATA, &r);
        const CURLcode rc = api.easy_perform(c);
        api.slist_free_all(list);
        // Status 0 marks a request without a usable answer. A body that had arrived in part is
        // thrown away, so the caller does not take it for a whole one. HTTP errors such as 404 do
        // not come here: they count as completed transfers.
        if (rc != CURLE_OK) {
            r.status = 0;
            r.error = api.easy_strerror(rc);
            r.body.clear();
            return r;
        }
        long code = 0;
        api.easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code);
        r.status = static_cast<int>(code);
        return r;
    }

private:
    // Gets the body in pieces. Returning less than was offered makes curl abort with a write
    // error, which Send reports as a failure. The limit is 4194304 bytes in total; a body of
    // exactly that size still passes.
    static size_t onBody(char* p, size_t size, size_t n, void* user) {
        auto* r = static_cast<HttpResponse*>(user);
        if (r->body.size() + size * n > (4u << 20)) return 0; // no answer of ours is this big
        r->body.append(p, size * n);
        return size * n;
    }
    // Called once for a header line, line ending included. The status line usually has no colon
    // and is passed over. Names are compared in lower case because servers differ: "Retry-After:
    // 30" stores 30. A Retry-After given as a date starts with a letter, so atoi makes it 0. An
    // etag keeps its quotes.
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
    const Curl* api_ = nullptr;
    CURL* curl_ = nullptr;
};

} // namespace

// Costs next to nothing: the library is not touched until the first Send.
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
