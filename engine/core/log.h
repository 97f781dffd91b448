#pragma once

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class LogCapture;

enum class LogLevel { Info, Warning, Error };

// One engine's diagnostic lines. Every line goes to the log file once one is opened and to every
// capture that is alive, so tests can assert on the exact text; stderr gets the lines of the
// chosen level and above (unless muted). Lines may come from any thread.
class Logger {
public:
    explicit Logger(bool echoToStderr = true) : echo_(echoToStderr) {}
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    void Write(LogLevel level, std::string_view line);
    void Info(std::string_view line) { Write(LogLevel::Info, line); }
    void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
    void Error(std::string_view line) { Write(LogLevel::Error, line); }

    // Opens (appends to) a log file; only a plain file is taken.
    void OpenFile(const std::filesystem::path& path);
    void CloseFile();
    // Stderr echo; tests and headless runs may turn it off.
    void SetEchoToStderr(bool on);
    // The least level that stderr shows (Info by default: every line).
    void SetStderrLevel(LogLevel least);

private:
    friend class LogCapture;
    std::mutex mutex_;
    std::ofstream file_;
    bool echo_ = true;
    LogLevel stderrLevel_ = LogLevel::Info;
    std::vector<LogCapture*> captures_;
};

// Static view of the current engine's log, as the scene framework spells it; from the main
// thread, which is the one that has a current engine. With no engine alive, a line goes to stderr
// only.
class Log {
public:
    using Level = LogLevel;

    static void Info(std::string_view line);
    static void Warning(std::string_view line);
    static void Error(std::string_view line);

    static void OpenFile(const std::filesystem::path& path);
    static void CloseFile();
    static void SetEchoToStderr(bool on);
    static void SetStderrLevel(Level least);
};

// Collects every line written to one log while it is alive (nested captures all see the lines).
// Declared after the engine it listens to, so it goes first.
class LogCapture {
public:
    explicit LogCapture(Logger& log);
    LogCapture();  // the current engine's log
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view exactLine) const;
    bool ContainsSubstring(std::string_view part) const;
    int Count(std::string_view exactLine) const;
    void Clear();

private:
    friend class Logger;
    void Append(std::string_view line);

    Logger& log_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace engine
