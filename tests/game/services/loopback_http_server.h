/*
 * Gives HTTP client tests a real peer: the constructor opens a listening socket and starts one
 * thread, which accepts connections one after another, reads a whole request, records it and sends
 * the fixed answer. The test thread asks for Url, makes its request and then inspects last(). The
 * recorded request is shared under a mutex and the stop flag is atomic; the remaining fields are
 * set before the thread starts and not changed afterwards.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace game::testing_support {

// A tiny HTTP/1.1 server on 127.0.0.1 (an ephemeral port) that answers every request with one
// fixed status and body, and remembers the last request it read.
class LoopbackHttpServer {
public:
    struct Request {
        std::string head;  // request line and headers
        std::string body;
    };

    LoopbackHttpServer(int status, std::string body) : status_(status), body_(std::move(body)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel choose a free one; getsockname below reads back which it was.
        addr.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 8);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, when the socket is listening and port_ is known, so a client may connect
        // as soon as the constructor returns.
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackHttpServer() {
        stop_ = true;
        // Joined before the socket is closed, so the thread does not poll a closed descriptor. The
        // wait is about 20 ms when idle and longer while a request is being read.
        thread_.join();
        ::close(fd_);
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    std::string Url(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Returns a copy, so the caller can read it while the thread stores another. Both strings are
    // empty before the first complete request.
    Request last() const {
        std::lock_guard lock(mutex_);
        return last_;
    }

    // A loopback port that nobody listens on: connecting to it is refused.
    static std::string RefusedUrl() {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        // The port number has to be read back while the socket is still open.
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        ::close(fd);
        return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // The short timeout makes the loop look at stop_ again even when nobody connects.
            if (::poll(&p, 1, 20) <= 0) continue;
            int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            Handle(c);
            ::close(c);
        }
    }

    void Handle(int c) {
        std::string data;
        char buf[4096];
        size_t headEnd = std::string::npos;
        size_t want = 0;
        while (true) {
            pollfd p{c, POLLIN, 0};
            // A client that stays silent for 2 s, or hangs up early, gets no answer and leaves
            // last_ as it was.
            if (::poll(&p, 1, 2000) <= 0) return;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, static_cast<size_t>(n));
            if (headEnd == std::string::npos) {
                // Searches all data so far, because the blank line may be split between two reads.
                headEnd = data.find("\r\n\r\n");
                if (headEnd == std::string::npos) continue;
                want = ContentLength(data.substr(0, headEnd));
            }
            // The 4 is the blank-line marker itself: a 60-byte head with a 12-byte body is
            // complete at 76 bytes.
            if (data.size() >= headEnd + 4 + want) break;
        }
        {
            // Recorded before the answer goes out, so a client that has its response finds its own
            // request in last().
            std::lock_guard lock(mutex_);
            last_ = {data.substr(0, headEnd), data.substr(headEnd + 4, want)};
        }
        std::string response = "HTTP/1.1 " + std::to_string(status_) +
                               " Status\r\nContent-Length: " + std::to_string(body_.size()) +
                               "\r\nConnection: close\r\n\r\n" + body_;
        ::send(c, response.data(), response.size(), MSG_NOSIGNAL);
    }

    // Searches a lower-case copy, since header names ignore case, and parses the original at the
    // same offset. 15 is the length of the searched name with its colon; strtoul skips the blank
    // after it. Without the header the body counts as empty.
    static size_t ContentLength(const std::string& head) {
        std::string lower;
        for (char ch : head)
            lower += static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
        size_t at = lower.find("content-length:");
        if (at == std::string::npos) return 0;
        return static_cast<size_t>(std::strtoul(head.c_str() + at + 15, nullptr, 10));
    }

    int status_;
    std::string body_;
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Mutable so that the const last() can lock it.
    mutable std::mutex mutex_;
    Request last_;
};

}  // namespace game::testing_support
