// The settings store opening a file of arbitrary bytes (mutations of a real settings file): it
// either opens a store (moving a damaged file aside first) or refuses with a log line that says
// why; it never crashes.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"

namespace {

// SQLite's own allocations served from free lists of a few sizes. The code under test here is
// the store's; routing the library's many small allocations through the sanitizer's allocator
// and the fuzzer's malloc hooks cost more than half of every run.
#define POOL_PLAIN __attribute__((no_sanitize("address", "undefined")))

class PoolAllocator {
public:
    static void Install() {
        static sqlite3_mem_methods methods = {Malloc,  Free, Realloc,  Size,
                                              Roundup, Init, Shutdown, nullptr};
        sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
    }

private:
    static constexpr int kClasses = 24;  // 16 bytes to 128 MiB
    static constexpr size_t kHeader = 16;
    struct Node {
        Node* next;
    };
    static Node** Lists() {
        static Node* lists[kClasses] = {};
        return lists;
    }
    POOL_PLAIN static int ClassOf(size_t n) {
        size_t want = n + kHeader;
        return want <= 16 ? 0 : 64 - __builtin_clzll(want - 1) - 4;
    }
    POOL_PLAIN static void* Malloc(int n) {
        if (n <= 0) return nullptr;
        int c = ClassOf(static_cast<size_t>(n));
        if (c >= kClasses) return nullptr;
        Node*& head = Lists()[c];
        char* block;
        if (head) {
            block = reinterpret_cast<char*>(head);
            head = head->next;
        } else {
            block = static_cast<char*>(std::malloc(size_t{16} << c));
            if (!block) return nullptr;
        }
        *reinterpret_cast<int*>(block) = c;
        return block + kHeader;
    }
    POOL_PLAIN static void Free(void* p) {
        if (!p) return;
        char* block = static_cast<char*>(p) - kHeader;
        int c = *reinterpret_cast<int*>(block);
        Node* node = reinterpret_cast<Node*>(block);
        node->next = Lists()[c];
        Lists()[c] = node;
    }
    POOL_PLAIN static int Size(void* p) {
        if (!p) return 0;
        int c = *reinterpret_cast<int*>(static_cast<char*>(p) - kHeader);
        return static_cast<int>((size_t{16} << c) - kHeader);
    }
    POOL_PLAIN static void* Realloc(void* p, int n) {
        if (!p) return Malloc(n);
        if (n <= Size(p)) return p;
        void* q = Malloc(n);
        if (q) std::memcpy(q, p, static_cast<size_t>(Size(p)));
        Free(p);
        return q;
    }
    POOL_PLAIN static int Roundup(int n) {
        return static_cast<int>((size_t{16} << ClassOf(static_cast<size_t>(n))) - kHeader);
    }
    static int Init(void*) { return SQLITE_OK; }
    static void Shutdown(void*) {}
};

// The engine whose log the store writes to: one, quiet, for the whole run (never destroyed, so
// the store may log at exit).
engine::Engine& FuzzEngine() {
    static engine::Engine* const e = new engine::Engine({.echoLogToStderr = false});
    return *e;
}

// A folder in memory where the platform has one: the store syncs every write.
std::filesystem::path Scratch() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        auto d = base / ("pairlane_fuzz_settings_" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        FuzzEngine();
        PoolAllocator::Install();
        // One process, one connection at a time: file locks only cost system calls here. The
        // store's own logic (checks, moving aside, the fresh file) runs all the same.
        if (sqlite3_vfs* none = sqlite3_vfs_find("unix-none")) sqlite3_vfs_register(none, 1);
        return d;
    }();
    // Registered after the path exists, so it runs before the path is destroyed.
    static const bool cleanup = std::atexit([] {
                                    std::error_code ec;
                                    std::filesystem::remove_all(dir, ec);
                                }) == 0;
    (void)cleanup;
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path dir = Scratch();
    const std::filesystem::path file = dir / "settings.sqlite3";
    // Closing the store removes its log and shared-memory files; what stays is the copy set
    // aside. A log left by any other way must not be replayed into the next input.
    for (const char* name : {"settings.sqlite3.corrupt-1", "settings.sqlite3-wal"})
        ::unlink((dir / name).c_str());
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) std::abort();
    for (size_t done = 0; done < size;) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) std::abort();
        done += static_cast<size_t>(n);
    }
    ::close(fd);

    engine::LogCapture log(FuzzEngine().log());
    auto store = engine::OpenSqlitePrefs(file);
    if (!store) {
        if (log.Lines().empty()) std::abort();  // a refusal always says why
        return 0;
    }
    store->Get("coins");
    return 0;
}
