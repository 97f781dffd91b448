#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace game {

// A value of the key-value store: a 32-bit integer, a 32-bit float, or a text that may be none.
using SteamValue = std::variant<int32_t, float, std::optional<std::string>>;

struct SteamEntry {
    std::string key;
    SteamValue value;
    bool operator==(const SteamEntry& other) const;
};

// What the save file carries of the store's .NET Dictionary<string, object>: the pairs in the
// order of the dictionary's entries array, and the two numbers the runtime writes beside them.
struct SteamDictImage {
    int32_t version = 0;
    int32_t hashSize = 0;  // the bucket count; 0 while the buckets were never allocated
    std::vector<SteamEntry> entries;
};

// MS-NRBF for exactly one shape: a SteamCloudPrefs object (assembly "Assembly-CSharp") whose
// member `dict` is a Dictionary<string, object> of Int32, Single, String or null values.
//
// Write emits the records the Mono/.NET Framework BinaryFormatter emits for that object, ids
// included, so a file is byte-identical to the runtime's whenever every string is its own object.
//
// Read takes untrusted bytes. It accepts what the runtime writes and the variations it reads
// (forward references, inline records, any id numbering, members in any order, any comparer,
// 2.0 or 4.0 mscorlib names, bytes after the end record) and rejects anything else with a
// message. Every count and length is checked against the bytes left before anything is
// allocated, so memory stays within about ten times the input size.
class Nrbf {
public:
    struct WriteResult {
        std::vector<uint8_t> bytes;
        std::string error;  // empty on success
    };
    struct ReadResult {
        std::optional<SteamDictImage> image;
        std::string error;  // set when image is empty
    };

    // Fails (no bytes) when a key or text is not valid UTF-8 or a key is repeated: the runtime
    // would refuse to read such a file, and with it every other entry.
    static WriteResult Write(const SteamDictImage& image);
    static ReadResult Read(std::span<const uint8_t> bytes);

    // Strict UTF-8, as the runtime's decoder checks it (no overlongs, surrogates or code points
    // past U+10FFFF).
    static bool IsValidUtf8(std::string_view text);
};

}  // namespace game
