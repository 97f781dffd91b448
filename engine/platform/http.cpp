#include "engine/platform/http.h"

namespace engine {

// Placeholder until the libcurl client lands: every request fails at the next poll.
namespace {
struct PendingCall {
    std::function<void(const HttpResult&)> done;
};
std::vector<PendingCall>& Calls() {
    static std::vector<PendingCall> c;
    return c;
}
}  // namespace

void HttpClient::Post(const std::string&, const std::map<std::string, std::string>&,
                      const std::string&, std::function<void(const HttpResult&)> done) {
    Calls().push_back({std::move(done)});
}

void HttpClient::Poll() {
    auto calls = std::move(Calls());
    Calls().clear();
    for (auto& c : calls) {
        HttpResult r;
        r.error = "no HTTP client";
        if (c.done) c.done(r);
    }
}

int HttpClient::Pending() {
    return static_cast<int>(Calls().size());
}
void HttpClient::CancelAll() {
    Calls().clear();
}

}  // namespace engine
