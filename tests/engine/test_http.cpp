/*
 * Tests HttpClient against a small HTTP server on the loopback address, so no outside network is
 * needed. The server answers on its own thread, while the test thread steps an Engine, and results
 * are expected to arrive through callbacks run from those frames. PostAndWait drives one request
 * to its end and also checks that the callback ran once at most and that nothing stays pending.
 * The last tests cover requests started from a callback, cancelling, and requests that outlive
 * their engine.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/http.h"

using namespace engine;

namespace {

// Binds a TCP socket to an ephemeral port on the loopback address.
int BindLoopback(uint16_t& port) {
    // The socket is only bound, not listening. TestServer calls listen itself, while the
    // refused-connection test relies on it being left out.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port, so parallel runs do not collide. getsockname then
    // reads the choice back, in network byte order.
    addr.sin_port = 0;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

std::string HeaderValue(const std::string& head, const std::string& name) {
    // Header names ignore case, so the search runs on a lower-case copy and name must be given in
    // lower case. Offsets are the same in both strings, which lets the value be cut from the
    // original with its case intact. The leading line break in the key keeps a match at the start
    // of a header line.
    std::string lower = head;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string key = "\r\n" + name + ":";
    auto at = lower.find(key);
    if (at == std::string::npos) return {};
    auto start = head.find_first_not_of(' ', at + key.size());
    // The last header has no line break after it, because the head is cut before the blank line.
    // find then gives npos, and the huge length that results makes substr run to the end.
    return head.substr(start, head.find("\r\n", start) - start);
}

// A blocking one-connection-at-a-time server with canned answers by path:
//   /echo  200, body "echo:<request body>|token:<X-Token request header>"
//   /fail  500, body "boom"
//   /hang  reads the request and never answers
class TestServer {
public:
    TestServer() {
        fd_ = BindLoopback(port_);
        if (fd_ >= 0 && ::listen(fd_, 8) != 0) fd_ = -1;
        // Started only once fd_ and port_ are final, since the thread uses fd_ without a lock. It
        // starts even when the socket failed, so the destructor can join in either case.
        thread_ = std::thread([this] { Serve(); });
    }
    ~TestServer() {
        // The order matters: the thread must have ended before fd_ is closed, or it could poll a
        // descriptor number that has been reused.
        stop_ = true;
        thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return fd_ >= 0; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    void Serve() {
        std::vector<int> hung;
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 20 ms at a time, so that stop_ is noticed soon even when no client
            // connects.
            if (fd_ < 0 || ::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            if (!Answer(c)) {
                // Kept open until the server stops. Closing it now would show the client an end of
                // stream instead of the silence that the timeout test needs.
                hung.push_back(c);
                continue;
            }
            ::close(c);
        }
        for (int c : hung)
            ::close(c);
    }

    // False when the connection is to be left hanging.
    bool Answer(int c) {
        std::string req;
        char buf[4096];
        size_t headEnd = std::string::npos;
        size_t want = 0;
        // A request may arrive in pieces, so reading goes on until the blank line is found and the
        // body is complete. With a head of 100 bytes and a content length of 5, want is 100 + 4 +
        // 5 = 109. Without a content length the body counts as empty.
        while (true) {
            if (headEnd == std::string::npos) {
                headEnd = req.find("\r\n\r\n");
                if (headEnd != std::string::npos) {
                    std::string len = HeaderValue(req.substr(0, headEnd), "content-length");
                    want = headEnd + 4 + (len.empty() ? 0 : std::stoul(len));
                }
            }
            if (headEnd != std::string::npos && req.size() >= want) break;
            pollfd p{c, POLLIN, 0};
            // A client that stalls for two seconds is given up. Returning true makes Serve close
            // the connection and go on to the next one.
            if (::poll(&p, 1, 2000) <= 0) return true;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return true;
            req.append(buf, static_cast<size_t>(n));
        }
        std::string head = req.substr(0, headEnd);
        std::string body = req.substr(headEnd + 4, want - headEnd - 4);
        // The path is the second word of the request line: "POST /echo HTTP/1.1" gives "/echo".
        std::string path = head.substr(head.find(' ') + 1);
        path = path.substr(0, path.find(' '));
        std::string status = "200 OK", content;
        if (path == "/echo") {
            content = "echo:" + body + "|token:" + HeaderValue(head, "x-token");
        } else if (path == "/fail") {
            status = "500 Internal Server Error";
            content = "boom";
        } else if (path == "/hang") {
            return false;
        } else {
            status = "404 Not Found";
        }
        std::string out = "HTTP/1.1 " + status +
                          "\r\nContent-Length: " + std::to_string(content.size()) +
                          "\r\nConnection: close\r\n\r\n" + content;
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the client into an error return; SIGPIPE would end the test process.
        for (size_t done = 0; done < out.size();) {
            ssize_t n = ::send(c, out.data() + done, out.size() - done, MSG_NOSIGNAL);
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    int fd_ = -1;
    uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A fresh engine per test: no request or timeout of another test is left in it.
class Http : public testing::Test {
protected:
    // Steps frames until the callback has run; bounded so a fault cannot hang the suite.
    std::optional<HttpResult> PostAndWait(const std::string& url,
                                          const std::map<std::string, std::string>& headers,
                                          const std::string& body) {
        std::optional<HttpResult> result;
        int calls = 0;
        HttpClient::Post(url, headers, body, [&](const HttpResult& r) {
            result = r;
            ++calls;
        });
        EXPECT_FALSE(result) << "the callback runs from a frame, never from Post";
        // At least 5 ms for each of up to 2000 rounds allows ten seconds or more for an answer.
        // The sleep leaves the server thread time to work.
        for (int i = 0; i < 2000 && !result; ++i) {
            eng.Step(1.0 / 60);
            if (!result) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A few extra frames after the result give a wrongly repeated callback the chance to show
        // up in calls.
        for (int i = 0; i < 3; ++i)
            eng.Step(1.0 / 60);
        EXPECT_EQ(calls, result ? 1 : 0);
        EXPECT_EQ(HttpClient::Pending(), 0);
        return result;
    }

    Engine eng;
};

TEST_F(Http, PostSendsBodyAndHeadersAndReturnsTheResponse) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    // The two Chinese characters take three bytes each in UTF-8, so a body length counted in
    // characters would cut the text short.
    std::string body = R"({"event":"start","text":"中文"})";
    auto r = PostAndWait(server.Url("/echo"),
                         {{"X-Token", "abc 123"}, {"Content-Type", "application/json"}}, body);
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok) << r->error;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->error, "");
    EXPECT_EQ(r->body, "echo:" + body + "|token:abc 123");
}

TEST_F(Http, ErrorStatusFailsWithTheBody) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    auto r = PostAndWait(server.Url("/fail"), {}, "x");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    EXPECT_EQ(r->status, 500);
    EXPECT_EQ(r->error, "HTTP 500");
    EXPECT_EQ(r->body, "boom");
}

TEST_F(Http, RefusedConnectionFailsWithTheTransferError) {
    // Bound but not listening: connecting is refused, and nobody else can take the port.
    uint16_t port = 0;
    int fd = BindLoopback(port);
    ASSERT_GE(fd, 0);
    auto r = PostAndWait("http://127.0.0.1:" + std::to_string(port) + "/echo", {}, "x");
    ::close(fd);
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    // Status 0 stands for no HTTP response at all, unlike the 500 above, where a response came but
    // counts as a failure.
    EXPECT_EQ(r->status, 0);
    EXPECT_FALSE(r->error.empty());
    EXPECT_NE(r->error.find(std::to_string(port)), std::string::npos) << r->error;
}

TEST_F(Http, SilentServerTimesOut) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    HttpClient::SetTimeouts(1000, 300);
    auto r = PostAndWait(server.Url("/hang"), {}, "x");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->ok);
    // The first letter is left out so that both "Timed out" and "timed out" match.
    EXPECT_NE(r->error.find("imed out"), std::string::npos) << r->error;
}

TEST_F(Http, RequestsThatCannotStartFailAtTheNextFrame) {
    struct Case {
        const char* name;
        std::string url;
        std::map<std::string, std::string> headers;
    };
    const std::vector<Case> cases = {
        {"header injection", "http://127.0.0.1:9/x", {{"X-Token", "a\r\nX-Evil: 1"}}},
        {"header name with a colon", "http://127.0.0.1:9/x", {{"X:Token", "a"}}},
        {"not http", "file:///etc/hostname", {}},
        {"malformed url", "http://[::1", {}},
        {"empty url", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = PostAndWait(c.url, c.headers, "x");
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(r->status, 0);
        EXPECT_FALSE(r->error.empty());
        EXPECT_EQ(r->body, "");
    }
}

TEST_F(Http, CallbackMayStartTheNextRequestAndCancelDropsCallbacks) {
    TestServer server;
    ASSERT_TRUE(server.ok());
    std::vector<std::string> bodies;
    HttpClient::Post(server.Url("/echo"), {}, "one", [&](const HttpResult& r) {
        bodies.push_back(r.body);
        HttpClient::Post(server.Url("/echo"), {}, "two",
                         [&](const HttpResult& r2) { bodies.push_back(r2.body); });
    });
    for (int i = 0; i < 2000 && bodies.size() < 2; ++i) {
        eng.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The order is fixed, because the second request is only posted once the first has been
    // answered.
    EXPECT_EQ(bodies, (std::vector<std::string>{"echo:one|token:", "echo:two|token:"}));

    bool called = false;
    HttpClient::Post(server.Url("/echo"), {}, "three", [&](const HttpResult&) { called = true; });
    EXPECT_EQ(HttpClient::Pending(), 1);
    HttpClient::CancelAll();
    EXPECT_EQ(HttpClient::Pending(), 0);
    // The server may already be answering "three", so these frames, at least 40 ms in all, let a
    // late response arrive and prove that it is dropped.
    for (int i = 0; i < 20; ++i) {
        eng.Step(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_FALSE(called);
}

// A request still pending when its engine goes never calls back into the next engine.
TEST(HttpLifetime, PendingRequestsEndWithTheirEngine) {
    bool called = false;
    {
        // No frame is stepped in this scope, so the failure of the unusable URL is still waiting
        // to be delivered when the engine ends. called lives outside the scope, so a stray
        // callback would be seen.
        Engine first;
        HttpClient::Post("file:///nowhere", {}, "", [&](const HttpResult&) { called = true; });
        EXPECT_EQ(HttpClient::Pending(), 1);
    }
    Engine second;
    second.Run(0.1, 0.02);
    EXPECT_FALSE(called);
    EXPECT_EQ(HttpClient::Pending(), 0);
}

}  // namespace
