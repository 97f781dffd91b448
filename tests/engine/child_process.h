#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <thread>

// The exit status of `child` (-signal when a signal ended it), or nullopt after `limit`, when
// the child is killed.
inline std::optional<int> WaitForExit(pid_t child, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return std::nullopt;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return -WTERMSIG(status);
}

// Runs `body` in a forked child and returns its exit status, or nullopt when it has not ended
// within `limit` (it is killed then). The limit only guards against a hang; no test measures it.
inline std::optional<int> RunInChild(const std::function<int()>& body,
                                     std::chrono::seconds limit = std::chrono::seconds(20)) {
    std::fflush(nullptr);
    pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) ::_exit(body());
    return WaitForExit(child, limit);
}
