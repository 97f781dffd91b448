/*
 * Gives a program its files on a POSIX system: it finds the data folder, replaces files whole,
 * reads them under a size bound and takes locks between processes. A write resolves links to the
 * real target, clears leftovers of dead writers, fills a temporary beside the target and renames
 * it into place. The folder override and the application name are process-wide state behind one
 * mutex. Reads, writes and locks report failure as false or nullopt, with the reason in an
 * optional error string.
 */
#include "engine/platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>

namespace engine {
namespace {

// Guards OverridePath() and ApplicationName(); hold it before touching either. As function-local
// statics, all three are built on first use, so other static initialisers may call in.
std::mutex& FolderMutex() {
    static std::mutex m;
    return m;
}
std::filesystem::path& OverridePath() {
    static std::filesystem::path p;
    return p;
}
std::string& ApplicationName() {
    static std::string name;
    return name;
}

// A variable set to an empty string counts as unset. With XDG_DATA_HOME empty and HOME=/home/u,
// the name "demo" gives /home/u/.local/share/demo; with neither set, the temporary directory is
// the last resort.
std::filesystem::path DefaultFolder(const std::string& name) {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / name;
    return std::filesystem::temp_directory_path() / name;
}

// Reads errno, so call it before close, unlink or anything else that may change it.
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
}

constexpr std::string_view kTempInfix = ".tmp-";

// The file a write lands in: `path` itself, or the end of its chain of symbolic links.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& path,
                                                 std::string* error) {
    std::filesystem::path p = path;
    // The hop limit ends a cycle such as a -> b -> a, which would otherwise spin forever.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // lstat looks at the link itself. A path that does not exist also ends the chain, so a
        // dangling link yields the file it names, which the write then creates.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        std::error_code ec;
        std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        if (ec) {
            if (error) *error = "cannot follow the link " + p.string() + ": " + ec.message();
            return std::nullopt;
        }
        // A relative link counts from the folder that holds it: /data/save pointing to "old/s1"
        // becomes /data/old/s1.
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    if (error) *error = "cannot follow the link " + path.string() + ": it loops";
    return std::nullopt;
}

// Signal 0 delivers nothing and only checks that the process exists. EPERM means it exists but
// belongs to another user, so it counts as alive.
bool ProcessAlive(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Temporaries of `target` whose writer is gone: a kill mid-write leaves them, nothing else does.
void RemoveStaleTemporaries(const std::filesystem::path& target) {
    const std::string prefix = target.filename().string() + std::string(kTempInfix);
    std::error_code ec;
    std::filesystem::directory_iterator it(
        target.has_parent_path() ? target.parent_path() : std::filesystem::path("."), ec);
    // The error_code forms keep an unreadable folder from throwing; the clean-up then just ends
    // and the write goes on.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string name = it->path().filename().string();
        // For target "save.json" the prefix is "save.json.tmp-", 14 characters; a name that is no
        // longer than that has no process id to check.
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string_view digits = std::string_view(name).substr(prefix.size());
        long pid = 0;
        auto [end, err] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
        // The whole rest of the name must be a positive number: "save.json.tmp-4321" qualifies,
        // while "save.json.tmp-12x" stops at the x and is left alone.
        if (err != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
        // A live process may still be writing its temporary. One under our own id is kept too,
        // since the coming write opens that same name and truncates it.
        if (pid == ::getpid() || ProcessAlive(pid)) continue;
        std::error_code rm;
        std::filesystem::remove(it->path(), rm);
    }
}

// Words for an error message; meant for modes that have already failed S_ISREG.
std::string NotAFile(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "something else";
}

}  // namespace

std::filesystem::path DataFolder::Path() {
    std::filesystem::path p;
    {
        // The lock covers only the choice of path and is dropped before the disk is touched.
        std::lock_guard lock(FolderMutex());
        if (!OverridePath().empty()) {
            p = OverridePath();
        } else {
            std::string name = ApplicationName();
            // ExecutablePath() may be empty, which leaves the name empty and brings in the
            // "engine" fallback.
            if (name.empty()) name = ExecutablePath().filename().string();
            p = DefaultFolder(name.empty() ? "engine" : name);
        }
    }
    // The path is returned even when the folder cannot be made; the failure then shows when a file
    // in it is opened.
    std::error_code ec;
    std::filesystem::create_directories(p, ec);
    return p;
}

void DataFolder::Override(const std::filesystem::path& folder) {
    std::lock_guard lock(FolderMutex());
    OverridePath() = folder;
}

void DataFolder::SetApplicationName(const std::string& name) {
    std::lock_guard lock(FolderMutex());
    ApplicationName() = name;
}

std::filesystem::path ExecutablePath() {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : p;
}

// Order matters here: resolve and check the target, write the temporary, flush it, then rename.
// Until the rename, readers see the old file, so each earlier failure only has to remove the
// temporary.
bool WriteFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* error) {
    std::optional<std::filesystem::path> resolved = WriteTarget(path, error);
    if (!resolved) return false;
    const std::filesystem::path& target = *resolved;
    struct stat old {};
    const bool replacing = ::stat(target.c_str(), &old) == 0;
    // A folder, pipe or device (or a link to one) is not a file to put a save in place of.
    if (replacing && !S_ISREG(old.st_mode)) {
        if (error)
            *error = target.string() + " is " + NotAFile(old.st_mode) + ", not a regular file";
        return false;
    }
    // The result is not checked, because a missing folder makes the open below fail with a usable
    // message.
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    RemoveStaleTemporaries(target);
    std::filesystem::path tmp = target;
    // The temporary sits in the target's own folder because rename is atomic only within one file
    // system.
    tmp += std::string(kTempInfix) + std::to_string(::getpid());
    // O_NOFOLLOW makes the open fail if the temporary's name is a symbolic link, instead of
    // writing through it.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        SetError(error, "cannot create " + tmp.string());
        return false;
    }
    // The error text is taken first, since close and unlink may overwrite errno.
    auto fail = [&](const std::string& what) {
        SetError(error, what);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    // The replacement is what the old file was to its readers: same permissions, same owner.
    if (replacing) {
        // fchmod ignores the umask, unlike the mode given to open, and 07777 strips the file type
        // bits. It runs before the first byte is written, so the contents of a 0600 file are not
        // exposed under 0644.
        if (::fchmod(fd, old.st_mode & 07777) != 0)
            return fail("cannot set the permissions of " + tmp.string());
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
            (void)!::fchown(fd, old.st_uid, old.st_gid);  // only root may; others keep theirs
    }
    size_t done = 0;
    // write may take less than asked: if 4096 of 10000 bytes go out, the next round sends the
    // remaining 5904 from offset 4096. An interrupted call is simply repeated.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail("cannot write " + tmp.string());
        }
        done += static_cast<size_t>(n);
    }
    // Without this flush, a power cut after the rename could leave the new name on a file whose
    // data never reached the disk.
    if (::fsync(fd) != 0) return fail("cannot flush " + tmp.string());
    ::close(fd);
    if (::rename(tmp.c_str(), target.c_str()) != 0) {
        SetError(error, "cannot replace " + target.string());
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable.
    int dir = ::open(target.has_parent_path() ? target.parent_path().c_str() : ".",
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the new file is in place, so failing to open or flush the folder does not turn the
    // result into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, std::string_view text, std::string* error) {
    return WriteFileAtomic(
        path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
        error);
}

// Opens first and checks the descriptor rather than the path, so the file that was checked is the
// file that is read. An empty file gives an empty vector, not nullopt.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::filesystem::path& path,
                                                  size_t maxBytes, std::string* error) {
    // Without O_NONBLOCK, opening a pipe waits for a writer that may never come.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, "cannot open " + path.string());
        return std::nullopt;
    }
    auto refuse = [&](const std::string& why) {
        if (error) *error = why;
        ::close(fd);
        return std::nullopt;
    };
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        SetError(error, "cannot look at " + path.string());
        ::close(fd);
        return std::nullopt;
    }
    if (!S_ISREG(st.st_mode))
        return refuse(path.string() + " is " + NotAFile(st.st_mode) + ", not a regular file");
    if (static_cast<uint64_t>(st.st_size) > maxBytes)
        return refuse(path.string() + " is too large (" + std::to_string(st.st_size) +
                      " bytes; at most " + std::to_string(maxBytes) + ")");
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The reported size is only a first guess; the loop below reads until end of file, whatever
    // fstat said.
    std::vector<uint8_t> data(static_cast<size_t>(st.st_size));
    size_t done = 0;
    for (;;) {
        // The file may have grown since fstat; read one byte past the bound to notice.
        if (done == data.size()) {
            // With maxBytes 100 and a file that grew from 60 bytes, the buffer goes from 60 to
            // min(101, 4096) = 101. Filling byte 101 proves the file too large and ends the loop.
            if (data.size() > maxBytes) break;
            data.resize(std::min(maxBytes + 1, std::max<size_t>(data.size() * 2, 4096)));
        }
        ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "cannot read " + path.string());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    if (done > maxBytes) {
        if (error)
            *error =
                path.string() + " is too large (at most " + std::to_string(maxBytes) + " bytes)";
        return std::nullopt;
    }
    // Cuts the spare room: a 10-byte file grows the buffer to 4096 to look for more, then shrinks
    // back to 10.
    data.resize(done);
    return data;
}

// Does not wait: a taken lock is reported at once. The lock belongs to the open descriptor, so the
// returned object must be kept for as long as the lock is needed.
std::optional<FileLock> FileLock::TryTake(const std::filesystem::path& file, std::string* error,
                                          bool* heldByOther, long* holder) {
    if (heldByOther) *heldByOther = false;
    if (holder) *holder = 0;
    int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0) {
        SetError(error, "cannot open " + file.string());
        return std::nullopt;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved because later calls may change errno, which SetError reads.
        int why = errno;
        if (why == EWOULDBLOCK) {
            if (heldByOther) *heldByOther = true;
            // One byte less than the buffer is read, so strtol finds a terminating zero.
            char buf[32] = {};
            ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
            // The holder may have locked the file but not yet written its id; that gives 0 and the
            // message says "another process".
            long pid = n > 0 ? std::strtol(buf, nullptr, 10) : 0;
            if (holder) *holder = pid;
            if (error)
                *error = file.string() + " is held by " +
                         (pid > 0 ? "process " + std::to_string(pid) : "another process");
        } else {
            errno = why;
            SetError(error, "cannot lock " + file.string());
        }
        ::close(fd);
        return std::nullopt;
    }
    // Who holds it, for the message of the one that finds it taken.
    std::string pid = std::to_string(::getpid()) + "\n";
    // Truncating first drops a longer old id: "77\n" written over "12345\n" would leave "45\n"
    // behind. A failure here is ignored, as the lock is already held and only the message loses
    // detail.
    if (::ftruncate(fd, 0) == 0) (void)!::pwrite(fd, pid.data(), pid.size(), 0);
    return FileLock(fd);
}

// The source is left with -1, so exactly one object closes the descriptor.
FileLock::FileLock(FileLock&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        // A lock already held here is released before the other one is taken over.
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

}  // namespace engine
