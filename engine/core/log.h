#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Plain diagnostic lines. Every line goes to the log file once one is opened and to every
// capture that is alive, so tests can assert on the exact text; stderr gets the lines of the
// chosen level and above (unless muted).
class Log {
public:
    enum class Level { Info, Warning, Error };

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    // Opens (appends to) a log file; nullopt-like empty path closes it.
    static void OpenFile(const std::filesystem::path& path);
    static void CloseFile();
    // Stderr echo; tests and headless runs may turn it off.
    static void SetEchoToStderr(bool on);
    // The least level that stderr shows (Info by default: every line).
    static void SetStderrLevel(Level least);
};

// Collects every line written while it is alive (nested captures all see the lines).
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view exactLine) const;
    bool ContainsSubstring(std::string_view part) const;
    int Count(std::string_view exactLine) const;
    void Clear();

public:
    void Append(std::string_view line);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace engine
