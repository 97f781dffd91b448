#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

struct HttpResult {
    bool ok = false;    // a response arrived and its status is below 400
    long status = 0;    // HTTP status, 0 when no response arrived
    std::string error;  // why it failed, when !ok ("HTTP 500", or the transfer error)
    std::string body;   // the response body (also for an error status)
};

class Engine;

// One engine's HTTP requests, which never block its frame loop: started at once, driven by
// Poll() (a frame hook of the engine calls it once per frame, before Start), completed callbacks
// run on the main thread from Poll(), never from Post() itself. Requests still pending when the
// engine goes are dropped without calling back. TLS peers are verified. Main thread only.
class HttpSession {
public:
    static HttpSession& Of(Engine& engine);
    explicit HttpSession(Engine& engine);  // made on first use: see Of
    ~HttpSession();
    HttpSession(const HttpSession&) = delete;
    HttpSession& operator=(const HttpSession&) = delete;

    // Only http and https URLs are fetched; header names and values must not carry line breaks.
    void Post(const std::string& url, const std::map<std::string, std::string>& headers,
              const std::string& body, std::function<void(const HttpResult&)> done);
    void Poll();
    int Pending() const;
    void CancelAll();  // drops pending requests without calling back

    // Connect and whole-transfer limits for requests started from now on, in milliseconds.
    static constexpr long kDefaultConnectTimeoutMs = 10'000;
    static constexpr long kDefaultTotalTimeoutMs = 30'000;
    void SetTimeouts(long connectMs, long totalMs);
    // A response body larger than this fails the request instead of filling memory.
    static constexpr size_t kMaxResponseBytes = 16u << 20;

private:
    struct State;
    std::unique_ptr<State> state_;
    Engine& engine_;  // whose log hears of callbacks that throw
};

// Static view of the current engine's HTTP requests.
class HttpClient {
public:
    static void Post(const std::string& url, const std::map<std::string, std::string>& headers,
                     const std::string& body, std::function<void(const HttpResult&)> done);
    static void Poll();
    static int Pending();
    static void CancelAll();
    static constexpr long kDefaultConnectTimeoutMs = HttpSession::kDefaultConnectTimeoutMs;
    static constexpr long kDefaultTotalTimeoutMs = HttpSession::kDefaultTotalTimeoutMs;
    static void SetTimeouts(long connectMs, long totalMs);
    static constexpr size_t kMaxResponseBytes = HttpSession::kMaxResponseBytes;
};

}  // namespace engine
