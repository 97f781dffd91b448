#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

struct HttpResult {
    bool ok = false;    // a response arrived and its status is below 400
    long status = 0;    // HTTP status, 0 when no response arrived
    std::string error;  // why it failed, when !ok
    std::string body;   // the response body
};

// HTTP requests that never block the frame loop: started at once, driven by Poll() (the engine
// calls it once per frame), completed callbacks run on the main thread from Poll(). TLS peers
// are verified.
class HttpClient {
public:
    static void Post(const std::string& url, const std::map<std::string, std::string>& headers,
                     const std::string& body, std::function<void(const HttpResult&)> done);
    static void Poll();
    static int Pending();
    static void CancelAll();  // drops pending requests without calling back
};

}  // namespace engine
