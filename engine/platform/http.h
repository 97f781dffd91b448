#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

struct HttpResult {
    bool ok = false;    // a response arrived and its status is below 400
    long status = 0;    // HTTP status, 0 when no response arrived
    std::string error;  // why it failed, when !ok ("HTTP 500", or the transfer error)
    std::string body;   // the response body (also for an error status)
};

// HTTP requests that never block the frame loop: started at once, driven by Poll() (the engine
// calls it once per frame), completed callbacks run on the main thread from Poll(), never from
// Post() itself. TLS peers are verified. Main thread only.
class HttpClient {
public:
    // Only http and https URLs are fetched; header names and values must not carry line breaks.
    static void Post(const std::string& url, const std::map<std::string, std::string>& headers,
                     const std::string& body, std::function<void(const HttpResult&)> done);
    static void Poll();
    static int Pending();
    static void CancelAll();  // drops pending requests without calling back

    // Connect and whole-transfer limits for requests started from now on, in milliseconds.
    static constexpr long kDefaultConnectTimeoutMs = 10'000;
    static constexpr long kDefaultTotalTimeoutMs = 30'000;
    static void SetTimeouts(long connectMs, long totalMs);
    // A response body larger than this fails the request instead of filling memory.
    static constexpr size_t kMaxResponseBytes = 16u << 20;
};

}  // namespace engine
