/*
 * Sends HTTP requests through the browser's fetch without blocking, one at a time. Begin copies
 * headers and body into members and starts the request; the browser's callback only sets a flag.
 * Poll sees the flag, copies the answer out and closes the request, after which Begin accepts the
 * next one. Outside a browser build the factory answers null.
 */
#include "platform/HttpClient.h"
#ifdef __EMSCRIPTEN__
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <emscripten/fetch.h>
#include <string_view>

namespace HalyardSDK {

namespace {

// The page's own fetch: the request is handed to the browser and its answer arrives between
// frames; Poll only looks at what the callback left.
class FetchClient final : public AsyncHttpClient {
public:
    ~FetchClient() override {
        // Closing a request still under way aborts it; its callbacks no longer come.
        if (fetch_) emscripten_fetch_close(fetch_);
    }

    // Answers false while an earlier request is under way, and also when its answer is in but Poll
    // has not fetched it. If the browser cannot start the request, fetch_ stays null and Begin may
    // be called again.
    bool Begin(const HttpRequest& request) override {
        if (fetch_) return false;
        emscripten_fetch_attr_t attr;
        emscripten_fetch_attr_init(&attr);
        // Copies at most one byte less than the buffer holds, so the zero that the init call put
        // at the end stays as the terminator.
        std::strncpy(attr.requestMethod, request.method.c_str(), sizeof attr.requestMethod - 1);
        attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
        attr.timeoutMSecs = static_cast<unsigned>(request.timeoutMs);
        attr.userData = this;
        // Success and failure share one callback, because Poll tells them apart by the status. A
        // 404 also arrives through onerror, yet it is a real answer with a body and headers.
        attr.onsuccess = &FetchClient::OnDone;
        attr.onerror = &FetchClient::OnDone;
        // Name, value, name, value, ..., null; the strings live here until the answer is in.
        names_.clear();
        values_.clear();
        for (const std::string& h : request.headers) {
            // "Accept:  text/plain" becomes "Accept" and "text/plain". Only the first colon
            // splits, so a value may contain others; a header without one is left out.
            const auto colon = h.find(':');
            if (colon == std::string::npos) continue;
            names_.push_back(h.substr(0, colon));
            std::size_t v = colon + 1;
            while (v < h.size() && h[v] == ' ')
                ++v;
            values_.push_back(h.substr(v));
        }
        headerPointers_.clear();
        // The pointers are gathered in a second pass, once both lists are complete. Adding a
        // string can make a vector move its elements, which would leave pointers taken earlier
        // dangling.
        for (std::size_t i = 0; i < names_.size(); ++i) {
            headerPointers_.push_back(names_[i].c_str());
            headerPointers_.push_back(values_[i].c_str());
        }
        headerPointers_.push_back(nullptr);
        attr.requestHeaders = headerPointers_.data();
        // The request keeps a pointer to the data and not a copy, so the body has to stay in a
        // member after the caller's request is gone.
        body_ = request.body;
        if (!body_.empty()) {
            attr.requestData = body_.data();
            attr.requestDataSize = body_.size();
        }
        // Cleared before the start, or the flag left by the previous request would make Poll read
        // the new one too early.
        done_ = false;
        fetch_ = emscripten_fetch(&attr, request.url.c_str());
        return fetch_ != nullptr;
    }

    // Answers true once per request, with the fields set here overwritten, so the caller may reuse
    // one response object. A true answer can still be a failure: status 0 with a text in error.
    bool Poll(HttpResponse& out) override {
        if (!fetch_ || !done_) return false;
        out.status = fetch_->status;
        out.body.clear();
        out.etag.clear();
        out.retryAfter = 0;
        out.error.clear();
        if (out.status == 0) {
            // The browser tells a page no more than this (refused, timed out, blocked by CORS).
            out.error = "the browser's fetch got no answer";
        } else {
            if (fetch_->data && fetch_->numBytes)
                out.body.assign(fetch_->data, static_cast<std::size_t>(fetch_->numBytes));
            readHeaders(out);
        }
        // Closing frees the data and headers, so both must have been copied out by now.
        emscripten_fetch_close(fetch_);
        fetch_ = nullptr;
        return true;
    }

private:
    // A callback for a request other than the current one is ignored.
    static void OnDone(emscripten_fetch_t* fetch) {
        auto* self = static_cast<FetchClient*>(fetch->userData);
        if (self && self->fetch_ == fetch) self->done_ = true;
    }

    void readHeaders(HttpResponse& out) {
        const std::size_t n = emscripten_fetch_get_response_headers_length(fetch_);
        if (!n) return;
        // The reported length leaves out the terminating zero, so one more byte is made room for,
        // and the string is then cut back to the text.
        headers_.resize(n + 1);
        emscripten_fetch_get_response_headers(fetch_, headers_.data(), headers_.size());
        headers_.resize(std::strlen(headers_.c_str()));
        std::size_t at = 0;
        while (at < headers_.size()) {
            std::size_t end = headers_.find('\n', at);
            if (end == std::string::npos) end = headers_.size();
            std::string_view line(headers_.data() + at, end - at);
            // Moved on before the line is looked at, so the skip of a line without a colon cannot
            // loop forever. A last line without a line feed puts this one past the end, which also
            // stops the loop.
            at = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
                line.remove_suffix(1);
            const auto colon = line.find(':');
            if (colon == std::string_view::npos) continue;
            std::string name(line.substr(0, colon));
            for (char& ch : name)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ')
                value.remove_prefix(1);
            if (name == "etag") out.etag = std::string(value);
            // atoi needs a terminating zero, which a view into the middle of the headers does not
            // have, hence the copy. "retry-after: 5" gives 5; a date gives 0.
            if (name == "retry-after") out.retryAfter = std::atoi(std::string(value).c_str());
        }
    }

    // Not null from a successful Begin until Poll hands out the answer; this is what marks the
    // client as busy.
    emscripten_fetch_t* fetch_ = nullptr;
    bool done_ = false;
    std::vector<std::string> names_, values_;
    std::vector<const char*> headerPointers_;
    std::string body_, headers_;
};

} // namespace

std::unique_ptr<AsyncHttpClient> MakeFetchClient() {
    return std::make_unique<FetchClient>();
}

} // namespace HalyardSDK
#else
namespace HalyardSDK {
std::unique_ptr<AsyncHttpClient> MakeFetchClient() {
    return nullptr;
}
} // namespace HalyardSDK
#endif
