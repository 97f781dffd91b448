/*
 * Holds typed values under text keys in memory and writes the whole store to its file after each
 * set or delete call that is accepted. Setters check the text, change the dictionary of the
 * process-wide store and then call Save2; getters read memory only. The dictionary pairs an index
 * from key to slot with a slot array, so lookups go by key while the file follows slot order. Its
 * version and bucket count play no part in lookups; they are kept for the saved image.
 */
#include "game/services/steam_cloud_prefs.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <utility>
#include <variant>

#include "engine/core/log.h"
#include "game/services/save_load_file.h"

namespace game {
namespace {

// The runtime's table of bucket counts.
constexpr std::array<int32_t, 72> kPrimes = {
    3,       7,       11,      17,      23,      29,      37,      47,      59,
    71,      89,      107,     131,     163,     197,     239,     293,     353,
    431,     521,     631,     761,     919,     1103,    1327,    1597,    1931,
    2333,    2801,    3371,    4049,    4861,    5839,    7013,    8419,    10103,
    12143,   14591,   17519,   21023,   25229,   30293,   36353,   43627,   52361,
    62851,   75431,   90523,   108631,  130363,  156437,  187751,  225307,  270371,
    324449,  389357,  467237,  560689,  672827,  807403,  968897,  1162687, 1395263,
    1674319, 2009191, 2411033, 2893249, 3471899, 4166287, 4999559, 5999471, 7199369};
constexpr int64_t kMaxPrimeArrayLength = 0x7FEFFFFD;
constexpr int64_t kHashPrime = 101;

// Trial division by odd numbers up to the square root. The 64-bit type keeps divisor * divisor
// from overflowing for candidates near the int32 limit. The value 1 would pass as prime, but the
// caller starts beyond the prime table.
bool IsPrime(int64_t candidate) {
    if ((candidate & 1) == 0) return candidate == 2;
    for (int64_t divisor = 3; divisor * divisor <= candidate; divisor += 2)
        if (candidate % divisor == 0) return false;
    return true;
}

// Doubles the size and rounds up to a bucket count: 3 becomes 6 and then 7, and 7 becomes 14 and
// then 17. If doubling passes the cap while the old size is still below it, the cap itself is
// used.
int32_t ExpandedBucketCount(int64_t oldSize) {
    int64_t newSize = 2 * oldSize;
    if (newSize > kMaxPrimeArrayLength && kMaxPrimeArrayLength > oldSize)
        return static_cast<int32_t>(kMaxPrimeArrayLength);
    return SteamDictionary::BucketCountFor(newSize);
}

bool SameValue(const SteamValue& a, const SteamValue& b) {
    return SteamEntry{{}, a} == SteamEntry{{}, b};
}

// Relies on the order of the alternatives in SteamValue; a change to that order must be repeated
// here.
const char* TypeName(const SteamValue& value) {
    switch (value.index()) {
        case 0:
            return "an int";
        case 1:
            return "a float";
        default:
            return "a string";
    }
}

// The result points into the slot array, which a later Set or Clear can invalidate, so it must be
// used at once.
const SteamValue* Stored(std::string_view key) {
    return SteamStorage().dict.Find(key);
}

// Being noreturn lets the getters end with this call and no return statement.
[[noreturn]] void TypeMismatch(std::string_view key, const SteamValue& stored, const char* wanted) {
    throw SteamTypeError("SteamCloudPrefs: key \"" + std::string(key) + "\" holds " +
                         TypeName(stored) + ", not " + wanted);
}

// A null `text` means there is no text to check, and an empty optional is a stored "none"; both
// pass.
bool Storable(std::string_view key, const std::optional<std::string>* text = nullptr) {
    if (!Nrbf::IsValidUtf8(key)) {
        engine::Log::Error("SteamCloudPrefs: key is not valid UTF-8; nothing stored.");
        return false;
    }
    if (text && *text && !Nrbf::IsValidUtf8(**text)) {
        engine::Log::Error("SteamCloudPrefs: text of key \"" + std::string(key) +
                           "\" is not valid UTF-8; nothing stored.");
        return false;
    }
    return true;
}

}  // namespace

// The table is tried first: 0 gives 3 and 100 gives 107. Beyond it, `min | 1` makes the start odd
// and steps of 2 keep it odd. If no prime is found, `min` itself is returned, limited to the int32
// range.
int32_t SteamDictionary::BucketCountFor(int64_t min) {
    for (int32_t prime : kPrimes)
        if (prime >= min) return prime;
    for (int64_t i = min | 1; i < std::numeric_limits<int32_t>::max(); i += 2)
        if (IsPrime(i) && (i - 1) % kHashPrime != 0) return static_cast<int32_t>(i);
    return static_cast<int32_t>(std::min<int64_t>(min, std::numeric_limits<int32_t>::max()));
}

// A known key keeps its slot and so its place in the file. The version rises even if the new value
// equals the old one.
void SteamDictionary::Set(std::string_view key, SteamValue value) {
    if (auto it = index_.find(key); it != index_.end()) {
        slots_[it->second]->value = std::move(value);
        ++version_;
        return;
    }
    Add(key, std::move(value));
}

// The key must be absent, which Set has checked: emplace would not replace an existing index
// entry, and the new slot would be unreachable by key.
void SteamDictionary::Add(std::string_view key, SteamValue value) {
    if (bucketCount_ == 0) bucketCount_ = BucketCountFor(0);
    size_t slot = 0;
    // After adding A, B and C and removing A and then B, a new D takes B's slot, so the file lists
    // D before C. The bucket count grows only when no slot is free: a fourth key raises it from 3
    // to 7.
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        if (slots_.size() >= static_cast<size_t>(bucketCount_))
            bucketCount_ = ExpandedBucketCount(static_cast<int64_t>(slots_.size()));
        slot = slots_.size();
        slots_.emplace_back();
    }
    slots_[slot] = SteamEntry{std::string(key), std::move(value)};
    index_.emplace(std::string(key), slot);
    ++version_;
}

const SteamValue* SteamDictionary::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &slots_[it->second]->value;
}

bool SteamDictionary::Remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    // The slot is emptied but stays in the array, because the index stores positions and erasing
    // would shift the later ones. The position is read from the iterator before the index entry
    // goes.
    slots_[it->second].reset();
    freeSlots_.push_back(it->second);
    index_.erase(it);
    ++version_;
    return true;
}

void SteamDictionary::Clear() {
    // The buckets stay; the runtime bumps the version even when there was nothing to clear.
    slots_.clear();
    // Positions left here would point past the end of the emptied slot array at the next Add.
    freeSlots_.clear();
    index_.clear();
    ++version_;
}

// Gaps are skipped and do not survive a save: entries in slots 0 and 2 are read back into slots 0
// and 1.
SteamDictImage SteamDictionary::ToImage() const {
    SteamDictImage image;
    image.version = static_cast<int32_t>(version_);
    image.hashSize = bucketCount_;
    image.entries.reserve(index_.size());
    for (const auto& slot : slots_)
        if (slot) image.entries.push_back(*slot);
    return image;
}

SteamDictionary SteamDictionary::FromImage(const SteamDictImage& image) {
    SteamDictionary dict;
    // For a stored size of zero or less the count stays 0, and the first Add chooses 3.
    if (image.hashSize > 0) dict.bucketCount_ = BucketCountFor(image.hashSize);
    // Set instead of Add lets a key repeated in the image overwrite its earlier value and keep a
    // single slot.
    for (const SteamEntry& e : image.entries)
        dict.Set(e.key, e.value);
    // Comes last because each Set above has raised the version.
    dict.version_ = static_cast<uint32_t>(image.version);
    return dict;
}

// With equal counts, finding each key of this side in the other is enough; the other cannot hold
// extra ones. Slot order, version and bucket count are ignored.
bool SteamDictionary::operator==(const SteamDictionary& other) const {
    if (Count() != other.Count()) return false;
    for (const auto& [key, slot] : index_) {
        const SteamValue* theirs = other.Find(key);
        if (!theirs || !SameValue(slots_[slot]->value, *theirs)) return false;
    }
    return true;
}

void SteamCloudPrefs::SetInt(std::string_view key, int32_t value) {
    if (!Storable(key)) return;
    SteamStorage().dict.Set(key, value);
    Save2();
}

void SteamCloudPrefs::SetFloat(std::string_view key, float value) {
    if (!Storable(key)) return;
    SteamStorage().dict.Set(key, value);
    Save2();
}

void SteamCloudPrefs::SetString(std::string_view key, std::optional<std::string> value) {
    if (!Storable(key, &value)) return;
    SteamStorage().dict.Set(key, std::move(value));
    Save2();
}

int32_t SteamCloudPrefs::GetInt(std::string_view key, int32_t defaultValue) {
    const SteamValue* v = Stored(key);
    if (!v) return defaultValue;
    if (const int32_t* i = std::get_if<int32_t>(v)) return *i;
    TypeMismatch(key, *v, "an int");
}

int32_t SteamCloudPrefs::GetInt(std::string_view key) {
    return GetInt(key, 0);
}

float SteamCloudPrefs::GetFloat(std::string_view key, float defaultValue) {
    const SteamValue* v = Stored(key);
    if (!v) return defaultValue;
    if (const float* f = std::get_if<float>(v)) return *f;
    TypeMismatch(key, *v, "a float");
}

float SteamCloudPrefs::GetFloat(std::string_view key) {
    return GetFloat(key, 0.0f);
}

std::optional<std::string> SteamCloudPrefs::GetString(std::string_view key,
                                                      std::optional<std::string> defaultValue) {
    const SteamValue* v = Stored(key);
    if (!v) return defaultValue;
    if (const auto* text = std::get_if<std::optional<std::string>>(v)) return *text;
    TypeMismatch(key, *v, "a string");
}

// An absent key gives an empty text, while a key stored as none gives none, so a caller can tell
// them apart.
std::optional<std::string> SteamCloudPrefs::GetString(std::string_view key) {
    return GetString(key, std::string());
}

bool SteamCloudPrefs::HasKey(std::string_view key) {
    return Stored(key) != nullptr;
}

void SteamCloudPrefs::DeleteKey(std::string_view key) {
    SteamStorage().dict.Remove(key);
    Save2();
}

void SteamCloudPrefs::DeleteAll() {
    SteamStorage().dict.Clear();
    Save2();
}

// Has nothing to do, since the setters and deletes write the file through Save2.
void SteamCloudPrefs::Save() {}

// The result of the write is dropped: after a failure the change stays in memory, and the next
// change writes the whole store again.
void SteamCloudPrefs::Save2() {
    SaveLoadFile::Save(SteamStorage());
}

SteamCloudPrefs& SteamStorage() {
    static SteamCloudPrefs store;
    return store;
}

}  // namespace game
