/*
 * Sends each diagnostic line to stderr, an optional file and the live captures. The static calls
 * go to the current engine's logger; with no engine alive, the three that write a line fall back
 * to plain stderr output. A logger's mutex guards its settings, file and capture list, and each
 * capture has a second mutex for its own lines. Write takes the two in that order, logger first,
 * so code holding a capture's lock must not call back into the logger.
 */
#include "engine/core/log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "engine/core/engine.h"

namespace engine {
namespace {

std::string_view PrefixOf(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return "warning: ";
        case LogLevel::Error:
            return "error: ";
        case LogLevel::Info:
            break;
    }
    return "";
}

void Echo(std::string_view prefix, std::string_view line) {
    std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(),
                 static_cast<int>(line.size()), line.data());
}

void WriteCurrent(LogLevel level, std::string_view line) {
    if (Engine::HasCurrent())
        Engine::Current().log().Write(level, line);
    else
        Echo(PrefixOf(level), line);
}

}  // namespace

void Logger::Write(LogLevel level, std::string_view line) {
    const std::string_view prefix = PrefixOf(level);
    std::lock_guard lock(mutex_);
    // Levels compare by their order in the enum: a threshold of Warning drops Info here, but not
    // from the file or the captures.
    if (echo_ && level >= stderrLevel_) Echo(prefix, line);
    if (file_.is_open()) {
        file_ << prefix << line << '\n';
        // Flushing per line hands it to the system at once, so lines already written outlast a
        // crash of the process.
        file_.flush();
    }
    // Captures get the bare line without its prefix, so exact matches compare against the text as
    // passed in.
    for (LogCapture* c : captures_)
        c->Append(line);
}

void Logger::OpenFile(const std::filesystem::path& path) {
    std::lock_guard lock(mutex_);
    file_.close();
    std::error_code ec;
    // The error code keeps a failure from throwing; if the file then cannot be opened, Write finds
    // is_open() false and skips it.
    std::filesystem::create_directories(path.parent_path(), ec);
    // Opening a pipe to append would wait for a reader; only a plain file is a log.
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "log: %s is not a regular file; the log goes to stderr only\n",
                     path.c_str());
        // The earlier file was closed above, so a refused path leaves no log file open.
        return;
    }
    file_.open(path, std::ios::app);
}

void Logger::CloseFile() {
    std::lock_guard lock(mutex_);
    file_.close();
}

void Logger::SetEchoToStderr(bool on) {
    std::lock_guard lock(mutex_);
    echo_ = on;
}

void Logger::SetStderrLevel(LogLevel least) {
    std::lock_guard lock(mutex_);
    stderrLevel_ = least;
}

void Log::Info(std::string_view line) {
    WriteCurrent(Level::Info, line);
}
void Log::Warning(std::string_view line) {
    WriteCurrent(Level::Warning, line);
}
void Log::Error(std::string_view line) {
    WriteCurrent(Level::Error, line);
}
void Log::OpenFile(const std::filesystem::path& path) {
    Engine::Current().log().OpenFile(path);
}
void Log::CloseFile() {
    Engine::Current().log().CloseFile();
}
void Log::SetEchoToStderr(bool on) {
    Engine::Current().log().SetEchoToStderr(on);
}
void Log::SetStderrLevel(Level least) {
    Engine::Current().log().SetStderrLevel(least);
}

LogCapture::LogCapture(Logger& log) : log_(log) {
    std::lock_guard lock(log_.mutex_);
    log_.captures_.push_back(this);
}

LogCapture::LogCapture() : LogCapture(Engine::Current().log()) {}

LogCapture::~LogCapture() {
    // Taking the logger's lock waits out a Write in progress, so no Append from it can reach this
    // capture after removal.
    std::lock_guard lock(log_.mutex_);
    std::erase(log_.captures_, this);
}

void LogCapture::Append(std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.emplace_back(line);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(std::string_view exactLine) const {
    return Count(exactLine) > 0;
}

bool LogCapture::ContainsSubstring(std::string_view part) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

int LogCapture::Count(std::string_view exactLine) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count(lines_.begin(), lines_.end(), exactLine));
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

}  // namespace engine
