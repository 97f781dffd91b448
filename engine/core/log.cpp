#include "engine/core/log.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace engine {
namespace {

struct LogState {
    std::mutex mutex;
    std::ofstream file;
    bool echo = true;
    Log::Level stderrLevel = Log::Level::Info;
    std::vector<LogCapture*> captures;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(Log::Level level, std::string_view prefix, std::string_view line) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.echo && level >= s.stderrLevel) {
        std::fprintf(stderr, "%.*s%.*s\n", static_cast<int>(prefix.size()), prefix.data(),
                     static_cast<int>(line.size()), line.data());
    }
    if (s.file.is_open()) {
        s.file << prefix << line << '\n';
        s.file.flush();
    }
    for (LogCapture* c : s.captures)
        c->Append(line);
}

}  // namespace

void Log::Info(std::string_view line) {
    Write(Level::Info, "", line);
}
void Log::Warning(std::string_view line) {
    Write(Level::Warning, "warning: ", line);
}
void Log::Error(std::string_view line) {
    Write(Level::Error, "error: ", line);
}

void Log::OpenFile(const std::filesystem::path& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    // Opening a pipe to append would wait for a reader; only a plain file is a log.
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "log: %s is not a regular file; the log goes to stderr only\n",
                     path.c_str());
        return;
    }
    s.file.open(path, std::ios::app);
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.file.close();
}

void Log::SetEchoToStderr(bool on) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.echo = on;
}

void Log::SetStderrLevel(Level least) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.stderrLevel = least;
}

LogCapture::LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

LogCapture::~LogCapture() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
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
