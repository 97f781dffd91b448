#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

// For tests that run programs through /bin/sh.
namespace shell {

// `s` as one word for the shell, whatever it holds.
inline std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs `command`; its exit status (-1 when it did not exit normally), its standard output in `out`.
inline int Run(const std::string& command, std::string* out = nullptr) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        if (out) out->append(buf, n);
    int status = ::pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace shell
