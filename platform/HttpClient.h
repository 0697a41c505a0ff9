#pragma once
// A blocking HTTP client for the online services' worker thread (never the main thread).
// The desktop one is libcurl; tests give their own.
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

// libcurl, one connection kept alive between calls. Null where the build has no libcurl.
std::unique_ptr<HttpClient> MakeCurlClient();

} // namespace HalyardSDK
