#pragma once
// HTTP clients for the online services. The blocking one runs on their worker thread (never the
// main thread): libcurl on the desktop. A build without threads (the browser) uses one that
// answers later, which the main loop asks once a frame.
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace HalyardSDK {

struct HttpResponse {
    int status = 0;    // 0: no answer (refused, timed out, no network)
    std::string error; // why there was no answer
    std::string body;
    std::string etag;   // the ETag header, if any
    int retryAfter = 0; // the Retry-After header in seconds, if any
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // headers: "Name: value" lines.
    virtual HttpResponse Send(const std::string& method, const std::string& url,
                              const std::vector<std::string>& headers, const std::string& body,
                              int timeoutMs) = 0;
};

// One request, as the online services make it.
struct HttpRequest {
    std::string method;
    std::string url;
    std::vector<std::string> headers; // "Name: value" lines
    std::string body;
    int timeoutMs = 8000;
};

// Starts one request and says later whether its answer is in; never waits. One at a time.
class AsyncHttpClient {
public:
    virtual ~AsyncHttpClient() = default;
    // False (with nothing started) when the request could not be made at all.
    virtual bool Begin(const HttpRequest& request) = 0;
    // True once, when the answer (or the reason there is none) is in `out`.
    virtual bool Poll(HttpResponse& out) = 0;
};

// The browser's fetch. Null outside the browser.
std::unique_ptr<AsyncHttpClient> MakeFetchClient();

// libcurl, one connection kept alive between calls. Null where the build has no libcurl.
std::unique_ptr<HttpClient> MakeCurlClient();

} // namespace HalyardSDK
