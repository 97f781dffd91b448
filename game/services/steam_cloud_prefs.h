#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/nrbf.h"

namespace game {

// Reading a key with the getter of another type than the one stored; there is no conversion.
class SteamTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The store's map. It keeps its entries the way the runtime's Dictionary<string, object> does:
// a slot array whose freed slots are reused last-freed first, a bucket count that only grows, a
// version bumped by every change. So the file lists the pairs in the order, and with the
// numbers, that the runtime would have written after the same calls.
class SteamDictionary {
public:
    // Adds `key`, or replaces its value in place.
    void Set(std::string_view key, SteamValue value);
    const SteamValue* Find(std::string_view key) const;
    bool Contains(std::string_view key) const { return Find(key) != nullptr; }
    bool Remove(std::string_view key);
    void Clear();
    size_t Count() const { return index_.size(); }

    // The entries in slot order with the version and bucket count: what the file carries.
    SteamDictImage ToImage() const;
    // Rebuilt as the runtime rebuilds a dictionary it reads: buckets for the stored size, the
    // pairs added in file order, then the stored version.
    static SteamDictionary FromImage(const SteamDictImage& image);

    // Same keys with the same values (floats bit for bit), in any order.
    bool operator==(const SteamDictionary& other) const;

    // The runtime's bucket count for a requested size: the smallest prime of its table that is
    // at least `min`, beyond the table the next prime p with (p - 1) % 101 != 0.
    static int32_t BucketCountFor(int64_t min);

private:
    void Add(std::string_view key, SteamValue value);

    std::vector<std::optional<SteamEntry>> slots_;
    std::vector<size_t> freeSlots_;  // last freed on top
    std::map<std::string, size_t, std::less<>> index_;
    uint32_t version_ = 0;  // wraps like the runtime's Int32
    int32_t bucketCount_ = 0;
};

// A small string-keyed store of integers, floats and texts that writes itself to its file
// (SaveLoadFile) after every change. Nothing loads the file into it at start.
//
// The getters throw SteamTypeError when the key holds another type (an int read as a float, a
// number read as text, ...). A key or text that is not valid UTF-8 is refused with a log line:
// the file could not hold it.
class SteamCloudPrefs {
public:
    SteamDictionary dict;

    // All on the process-wide store, SteamStorage().
    static void SetInt(std::string_view key, int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::optional<std::string> value);
    static int32_t GetInt(std::string_view key, int32_t defaultValue);
    static int32_t GetInt(std::string_view key);
    static float GetFloat(std::string_view key, float defaultValue);
    static float GetFloat(std::string_view key);
    // The stored text, which may be none; `defaultValue` only when the key is absent.
    static std::optional<std::string> GetString(std::string_view key,
                                                std::optional<std::string> defaultValue);
    static std::optional<std::string> GetString(std::string_view key);
    static bool HasKey(std::string_view key);
    // Writes the file also when nothing was removed.
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static void Save();
    static void Save2();
};

// The one store of the process, empty until something sets a key.
SteamCloudPrefs& SteamStorage();

}  // namespace game
