/*
 * Sends HTTP POST requests through libcurl's multi interface without blocking the caller. Post()
 * builds a request and hands it to the session's multi handle; Poll(), run from an engine frame
 * hook, moves the transfers on, collects the finished ones and then runs their callbacks. A
 * request that cannot start is queued, so its callback also comes from Poll(). HttpClient forwards
 * to the session of the current engine.
 */
#include "engine/platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/engine.h"

namespace engine {
namespace {

// What one transfer needs while it runs. libcurl keeps raw pointers to this object, its error
// buffer and its header list, so it lives on the heap, stays put when the active list grows, and
// must outlast the easy handle.
struct Request {
    std::function<void(const HttpResult&)> done;
    std::string body;
    curl_slist* headers = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Set by OnBody so that ResultOf can tell an oversized body from other write errors.
    bool tooLarge = false;
};

// A callback with its result, held apart from curl's handles until it is time to call it.
struct Finished {
    std::function<void(const HttpResult&)> done;
    HttpResult result;
};

// libcurl's own set-up, once per program and never undone (it must not race other threads, and
// undoing it while another engine still has requests would break them).
bool CurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

}  // namespace

// One multi handle drives every request of an engine from its frame loop.
struct HttpSession::State {
    // Null when libcurl could not start; Post() then reports an error for each request instead of
    // sending it.
    CURLM* multi = nullptr;
    std::vector<std::pair<CURL*, std::unique_ptr<Request>>> active;
    std::vector<Finished> failedToStart;  // reported at the next poll, never from Post()
    long connectMs = HttpSession::kDefaultConnectTimeoutMs;
    long totalMs = HttpSession::kDefaultTotalTimeoutMs;

    State() {
        if (CurlReady()) multi = curl_multi_init();
    }
    // Easy handles must leave the multi handle before it is cleaned up.
    ~State() {
        DropAll();
        if (multi) curl_multi_cleanup(multi);
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // The easy handle goes first because it still points at the header list. Afterwards it is
    // invalid, so read anything needed from it before calling this.
    void Release(CURL* easy, Request& req) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        curl_slist_free_all(req.headers);
        req.headers = nullptr;
    }
    void DropAll() {
        for (auto& [easy, req] : active)
            Release(easy, *req);
        active.clear();
        failedToStart.clear();
    }
};

namespace {

// libcurl calls this for each piece of the body. Returning a count other than the one it passed
// makes it abort the transfer with a write error.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& req = *static_cast<Request*>(user);
    size_t n = size * count;
    // Checked before appending, so the stored body stays within the limit: at 16 MiB exactly it
    // passes, one byte more fails.
    if (req.body.size() + n > HttpSession::kMaxResponseBytes) {
        req.tooLarge = true;
        return 0;  // aborts the transfer
    }
    req.body.append(data, n);
    return n;
}

// A line break in a name or value would let it add header lines of its own, and a zero byte would
// cut the line short when it is passed as a C string. Spaces and colons are refused in names only.
bool ValidHeader(const std::string& name, const std::string& value) {
    if (name.empty()) return false;
    for (char c : name)
        if (c <= ' ' || c == ':' || c == 0x7f) return false;
    for (char c : value)
        if (c == '\r' || c == '\n' || c == '\0') return false;
    return true;
}

void FailLater(std::vector<Finished>& failed, std::function<void(const HttpResult&)> done,
               std::string error) {
    HttpResult r;
    r.error = std::move(error);
    failed.push_back({std::move(done), std::move(r)});
}

// Must run before Release(), as the status is read from the easy handle. The status and any body
// received are kept on failure too.
HttpResult ResultOf(CURL* easy, CURLcode code, const Request& req) {
    HttpResult r;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = req.body;
    if (code != CURLE_OK) {
        // Tested first, because curl itself would report only a general write error.
        if (req.tooLarge)
            r.error =
                "response larger than " + std::to_string(HttpSession::kMaxResponseBytes) + " bytes";
        else
            r.error = req.errorBuffer[0] ? req.errorBuffer : curl_easy_strerror(code);
        return r;
    }
    // The transfer itself worked, but a 404 still gives ok = false with error "HTTP 404" and the
    // server's body.
    if (r.status >= 400 || r.status <= 0) {
        r.error = "HTTP " + std::to_string(r.status);
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace

HttpSession& HttpSession::Of(Engine& engine) {
    return engine.Service<HttpSession>();
}

HttpSession::HttpSession(Engine& engine) : state_(std::make_unique<State>()), engine_(engine) {
    // The hook lives as long as the engine, and so does this session.
    engine.AddFrameHook([this] { Poll(); });
}

HttpSession::~HttpSession() = default;

void HttpSession::Post(const std::string& url, const std::map<std::string, std::string>& headers,
                       const std::string& body, std::function<void(const HttpResult&)> done) {
    State& c = *state_;
    // Queues the callback with its error for the next Poll(), so a caller never sees it run inside
    // Post().
    auto FailLater = [&c](std::function<void(const HttpResult&)> d, std::string error) {
        engine::FailLater(c.failedToStart, std::move(d), std::move(error));
    };
    if (!c.multi) return FailLater(std::move(done), "the HTTP client could not be started");
    auto req = std::make_unique<Request>();
    req->done = std::move(done);
    bool hasExpect = false;
    for (const auto& [name, value] : headers) {
        if (!ValidHeader(name, value)) {
            // The list built so far has no easy handle yet, so it is freed by hand on the early
            // exits.
            curl_slist_free_all(req->headers);
            return FailLater(std::move(req->done), "invalid request header '" + name + "'");
        }
        // "Name;" is how an empty header value is sent; "Name:" would remove the header.
        std::string line = name;
        line += value.empty() ? ";" : ": ";
        line += value;
        req->headers = curl_slist_append(req->headers, line.c_str());
        // Header names ignore case, so "expect" from the caller counts as well.
        if (curl_strequal(name.c_str(), "Expect")) hasExpect = true;
    }
    // A small body goes at once rather than after a 100-continue round trip.
    if (!hasExpect) req->headers = curl_slist_append(req->headers, "Expect:");

    CURL* easy = curl_easy_init();
    if (!easy) {
        curl_slist_free_all(req->headers);
        return FailLater(std::move(req->done), "cannot start an HTTP request");
    }
    bool set = true;
    // Stops at the first option that fails and leaves set false. The value keeps its own type,
    // which matters because curl_easy_setopt is variadic: numbers must be passed as long, hence
    // 1L.
    auto opt = [&](CURLoption o, auto v) { set = set && curl_easy_setopt(easy, o, v) == CURLE_OK; };
    opt(CURLOPT_URL, url.c_str());
    // The redirect list below repeats this limit, so a server cannot redirect a request to another
    // scheme.
    opt(CURLOPT_PROTOCOLS_STR, "http,https");
    opt(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    opt(CURLOPT_FOLLOWLOCATION, 1L);
    opt(CURLOPT_MAXREDIRS, 5L);
    opt(CURLOPT_NOSIGNAL, 1L);
    opt(CURLOPT_CONNECTTIMEOUT_MS, c.connectMs);
    opt(CURLOPT_TIMEOUT_MS, c.totalMs);
    opt(CURLOPT_POST, 1L);
    // The size must come before COPYPOSTFIELDS, which copies that many bytes; otherwise curl would
    // measure the body with strlen and stop at a zero byte. The copy lets the caller's string go
    // once Post() returns.
    opt(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    opt(CURLOPT_COPYPOSTFIELDS, body.data());
    opt(CURLOPT_HTTPHEADER, req->headers);
    opt(CURLOPT_WRITEFUNCTION, &OnBody);
    opt(CURLOPT_WRITEDATA, static_cast<void*>(req.get()));
    opt(CURLOPT_ERRORBUFFER, req->errorBuffer);
    if (!set || curl_multi_add_handle(c.multi, easy) != CURLM_OK) {
        curl_easy_cleanup(easy);
        curl_slist_free_all(req->headers);
        return FailLater(std::move(req->done), "cannot start an HTTP request to " + url);
    }
    // The transfer moves forward only in Poll(); from here the active list owns the request.
    c.active.emplace_back(easy, std::move(req));
}

void HttpSession::Poll() {
    State& c = *state_;
    // Taken into a local list, so callbacks that post or cancel change the session's own lists and
    // not the one being walked. A start failure during a callback waits for the next Poll().
    std::vector<Finished> finished = std::move(c.failedToStart);
    c.failedToStart.clear();
    if (c.multi && !c.active.empty()) {
        int running = 0;
        // Does whatever work is ready now and returns without waiting for the network.
        curl_multi_perform(c.multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(c.multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode code = msg->data.result;  // msg is invalid once the handle is removed
            auto it = std::find_if(c.active.begin(), c.active.end(),
                                   [&](auto& e) { return e.first == easy; });
            if (it == c.active.end()) continue;
            // Ownership leaves the active list first; the result is then built while the handle
            // still exists, and only after that is the handle released.
            std::unique_ptr<Request> req = std::move(it->second);
            c.active.erase(it);
            HttpResult r = ResultOf(easy, code, *req);
            c.Release(easy, *req);
            finished.push_back({std::move(req->done), std::move(r)});
        }
    }
    // Callbacks run after curl is done with its handles: they may start or cancel requests.
    for (auto& f : finished) {
        if (!f.done) continue;
        // Each callback is guarded by itself, so one that throws is logged and the rest still run.
        try {
            f.done(f.result);
        } catch (const std::exception& ex) {
            engine_.log().Error(std::string("an HTTP callback ended with an exception: ") +
                                ex.what());
        } catch (...) {
            engine_.log().Error("an HTTP callback ended with an unknown exception");
        }
    }
}

// Counts requests that failed to start too, since their callbacks are still owed.
int HttpSession::Pending() const {
    return static_cast<int>(state_->active.size() + state_->failedToStart.size());
}

void HttpSession::CancelAll() {
    state_->DropAll();
}

// Zero or a negative value restores the default: (0, 5000) gives 10000 ms to connect and 5000 ms
// in total. Running requests keep the limits they started with.
void HttpSession::SetTimeouts(long connectMs, long totalMs) {
    state_->connectMs = connectMs > 0 ? connectMs : kDefaultConnectTimeoutMs;
    state_->totalMs = totalMs > 0 ? totalMs : kDefaultTotalTimeoutMs;
}

namespace {
HttpSession& Current() {
    return HttpSession::Of(Engine::Current());
}
}  // namespace

void HttpClient::Post(const std::string& url, const std::map<std::string, std::string>& headers,
                      const std::string& body, std::function<void(const HttpResult&)> done) {
    Current().Post(url, headers, body, std::move(done));
}
void HttpClient::Poll() {
    Current().Poll();
}
int HttpClient::Pending() {
    return Current().Pending();
}
void HttpClient::CancelAll() {
    Current().CancelAll();
}
void HttpClient::SetTimeouts(long connectMs, long totalMs) {
    Current().SetTimeouts(connectMs, totalMs);
}

}  // namespace engine
