/*
 * Converts a SteamDictImage to and from an MS-NRBF stream whose root is a SteamCloudPrefs object
 * holding one Dictionary<string, object>. Writing checks the image first, then emits the records
 * in a fixed order while counting object ids, since later records refer to earlier ones by id.
 * Reading takes two passes: the Reader walks the records once into flat tables of layouts, objects
 * and values, and only then resolves ids and picks out the dictionary, because a reference may
 * come before its object. Problems leave both directions as an error text in the result; inside
 * the reader they travel as ParseError.
 */
#include "game/services/nrbf.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace game {

bool SteamEntry::operator==(const SteamEntry& other) const {
    // The index test comes first so that std::get<float> on the other value below cannot throw:
    // both sides hold the same alternative by then.
    if (key != other.key || value.index() != other.value.index()) return false;
    // Floats compare by their bits: the file keeps -0 and NaN payloads, so must a round trip.
    if (const float* f = std::get_if<float>(&value))
        return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(other.value));
    // Covers Int32 and text. Text is an optional, so a null string and an empty string are
    // different values.
    return value == other.value;
}

namespace {

// Record types.
constexpr uint8_t kHeader = 0;
// An object that borrows the member layout of an earlier object, named by id, instead of spelling
// it out again.
constexpr uint8_t kClassWithId = 1;
constexpr uint8_t kSystemClassWithMembersAndTypes = 4;
constexpr uint8_t kClassWithMembersAndTypes = 5;
constexpr uint8_t kObjectString = 6;
constexpr uint8_t kBinaryArray = 7;
// A primitive standing where the declared type is not primitive, such as an object slot; its type
// byte precedes the value.
constexpr uint8_t kMemberPrimitiveTyped = 8;
constexpr uint8_t kMemberReference = 9;
constexpr uint8_t kObjectNull = 10;
constexpr uint8_t kMessageEnd = 11;
constexpr uint8_t kLibrary = 12;

// Member types.
constexpr uint8_t kTypePrimitive = 0;
constexpr uint8_t kTypeString = 1;
constexpr uint8_t kTypeObject = 2;
constexpr uint8_t kTypeSystemClass = 3;
constexpr uint8_t kTypeClass = 4;
// The highest member type ReadLayout accepts. The values between this and kTypeClass pass too, and
// carry no extra type information.
constexpr uint8_t kTypePrimitiveArray = 7;

// Primitive types.
constexpr uint8_t kBoolean = 1;
constexpr uint8_t kByte = 2;
constexpr uint8_t kChar = 3;
constexpr uint8_t kDecimal = 5;
constexpr uint8_t kDouble = 6;
constexpr uint8_t kInt16 = 7;
constexpr uint8_t kInt32 = 8;
constexpr uint8_t kInt64 = 9;
constexpr uint8_t kSByte = 10;
constexpr uint8_t kSingle = 11;
constexpr uint8_t kTimeSpan = 12;
constexpr uint8_t kDateTime = 13;
constexpr uint8_t kUInt16 = 14;
constexpr uint8_t kUInt32 = 15;
constexpr uint8_t kUInt64 = 16;

constexpr uint8_t kArraySingle = 0;

// The exact qualifier matters for writing only; reading compares just the part before the first
// comma.
constexpr std::string_view kMscorlib =
    "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
constexpr std::string_view kAssembly =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view kAssemblyName = "Assembly-CSharp";
constexpr std::string_view kClassName = "SteamCloudPrefs";
constexpr std::string_view kDictionaryType = "System.Collections.Generic.Dictionary`2";
constexpr std::string_view kComparerType = "System.Collections.Generic.GenericEqualityComparer`1";
constexpr std::string_view kPairType = "System.Collections.Generic.KeyValuePair`2";
constexpr std::string_view kStringType = "System.String";
constexpr std::string_view kObjectType = "System.Object";

// Our shapes have at most four members per class; a comparer may bring a few of its own.
constexpr int32_t kMaxMembers = 64;
// Inline records nest: root > dictionary > array > pair > string. Leaves room for comparers.
constexpr int kMaxDepth = 32;

// Wraps one type argument as "[System.String, mscorlib, Version=...]". The brackets are needed
// because the qualified name contains commas itself.
std::string TypeArgument(std::string_view type) {
    // Appended: GCC 12 at -O3 falsely warns (-Wrestrict) on "[" + std::string().
    return std::string("[").append(type).append(", ").append(kMscorlib).append("]");
}
// The result has double brackets, one pair around the argument list and one around each argument:
// "Dictionary`2[[System.String, ...],[System.Object, ...]]". IsGenericOf takes this form apart
// again.
std::string DictionaryTypeName() {
    return std::string(kDictionaryType) + "[" + TypeArgument(kStringType) + "," +
           TypeArgument(kObjectType) + "]";
}
std::string ComparerTypeName() {
    return std::string(kComparerType) + "[" + TypeArgument(kStringType) + "]";
}
std::string PairTypeName() {
    return std::string(kPairType) + "[" + TypeArgument(kStringType) + "," +
           TypeArgument(kObjectType) + "]";
}

// Strips spaces only, no tabs or line ends. The result is a view into the same storage, so it
// lives no longer than its argument.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// The assembly's simple name: what comes before the version and culture.
std::string_view SimpleName(std::string_view assembly) {
    // Without a comma, find gives npos and substr keeps the whole text, so a bare "mscorlib" works
    // as well as a fully qualified one.
    return Trim(assembly.substr(0, assembly.find(',')));
}

// Whether `name` is `generic` closed over `arguments`, each optionally qualified with mscorlib of
// any version. Files from other runtimes differ in the qualifier, so whole names are not compared.
bool IsGenericOf(std::string_view name, std::string_view generic,
                 std::initializer_list<std::string_view> arguments) {
    // The character after the prefix must be '[', checked below, so a longer generic name that
    // merely begins the same way does not pass.
    if (!name.starts_with(generic)) return false;
    name.remove_prefix(generic.size());
    if (!name.starts_with('[') || !name.ends_with(']')) return false;
    // Both bracket tests passed, so there are at least two characters and the subtraction cannot
    // wrap.
    name = name.substr(1, name.size() - 2);
    bool first = true;
    for (std::string_view argument : arguments) {
        if (!first) {
            if (!name.starts_with(',')) return false;
            name.remove_prefix(1);
        }
        first = false;
        if (!name.starts_with('[')) return false;
        // The first ']' is taken as the end of this argument. That holds only for arguments that
        // are not generic themselves, hence the refusal of an inner '[' below.
        size_t close = name.find(']');
        if (close == std::string_view::npos) return false;
        std::string_view inner = name.substr(1, close - 1);
        name.remove_prefix(close + 1);
        if (inner.find('[') != std::string_view::npos) return false;
        size_t comma = inner.find(',');
        if (Trim(inner.substr(0, comma)) != argument) return false;
        if (comma != std::string_view::npos && SimpleName(inner.substr(comma + 1)) != "mscorlib")
            return false;
    }
    // Anything left over is a mismatch: a further argument, or the "[]" of an array type, which
    // leaves "][" here. A pair array is therefore not mistaken for a pair.
    return name.empty();
}

bool IsDictionaryType(std::string_view name) {
    return IsGenericOf(name, kDictionaryType, {kStringType, kObjectType});
}
bool IsPairType(std::string_view name) {
    return IsGenericOf(name, kPairType, {kStringType, kObjectType});
}

// A short, printable form of a key for messages: keys may be very long.
std::string Quote(std::string_view text) {
    constexpr size_t kMax = 60;
    std::string out = "\"";
    if (text.size() <= kMax) {
        out += text;
    } else {
        // Steps back from byte 60 while it is a UTF-8 continuation byte, so no character is split.
        // A three-byte character starting at byte 59 has a continuation at 60, so the cut moves to
        // 59 and drops it whole. The text may be invalid UTF-8, so the loop also stops at 0.
        size_t cut = kMax;
        while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
            --cut;
        out += text.substr(0, cut);
        out += "...";
    }
    return out + "\"";
}

std::string Hex(size_t offset) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%zX", offset);
    return buf;
}

// The nullptr result doubles as the validity test in CheckPrimitive. A type named here is thereby
// accepted in layouts and typed members, so ReadPrimitive must know its size too.
const char* PrimitiveName(uint8_t type) {
    switch (type) {
        case kBoolean:
            return "Boolean";
        case kByte:
            return "Byte";
        case kChar:
            return "Char";
        case kDecimal:
            return "Decimal";
        case kDouble:
            return "Double";
        case kInt16:
            return "Int16";
        case kInt32:
            return "Int32";
        case kInt64:
            return "Int64";
        case kSByte:
            return "SByte";
        case kSingle:
            return "Single";
        case kTimeSpan:
            return "TimeSpan";
        case kDateTime:
            return "DateTime";
        case kUInt16:
            return "UInt16";
        case kUInt32:
            return "UInt32";
        case kUInt64:
            return "UInt64";
        default:
            return nullptr;
    }
}

// ---- writing ----

class Out {
public:
    void U8(uint8_t v) { bytes.push_back(v); }
    // Lowest byte first whatever the host's byte order; -1 becomes FF FF FF FF. The shifts work on
    // the unsigned form so that negative values bring in no sign bits.
    void I32(int32_t v) {
        auto u = static_cast<uint32_t>(v);
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
    }
    // Length in UTF-8 bytes, 7 bits a byte, lowest group first; the shortest form.
    void Str(std::string_view s) {
        // CheckWritable keeps keys and texts within Int32, so the narrowing loses nothing.
        auto n = static_cast<uint32_t>(s.size());
        // Each byte but the last has its top bit set. For 300 the low seven bits are 0x2C, giving
        // AC, and 300 >> 7 is 2, giving 02: the prefix is AC 02. A length of 0 still writes one
        // byte.
        while (n >= 0x80) {
            U8(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        U8(static_cast<uint8_t>(n));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<uint8_t> bytes;
};

// The runtime's id counter as the strings of the pairs see it. Every non-empty string is taken
// as its own object. The empty string is one shared object in the runtime: written once, then
// referenced; a reference costs an id unless the string just before was that same object.
struct StringIds {
    // Ids 1 to 5 belong to the fixed records that Write emits before the first pair. Write also
    // draws the pair ids from this counter.
    int32_t nextId = 6;
    // Id of the empty string once written; 0 means not yet, as no object has id 0.
    int32_t emptyId = 0;
    // Only strings change this. Pair records and numbers between two empty strings do not, so the
    // flag carries over from one pair to the next.
    bool lastWasEmpty = false;

    // Suppose the first pair takes 6 and its key is empty: the string gets id 7 and the counter
    // moves to 8. An empty value right after it is written as a reference to 7 and costs nothing.
    // Had another string come between, the same reference would still say 7 but move the counter
    // on by one.
    void Write(Out& o, std::string_view s) {
        if (s.empty() && emptyId != 0) {
            if (!lastWasEmpty) ++nextId;
            o.U8(kMemberReference);
            o.I32(emptyId);
        } else {
            if (s.empty()) emptyId = nextId;
            o.U8(kObjectString);
            o.I32(nextId++);
            o.Str(s);
        }
        lastWasEmpty = s.empty();
    }
};

// Returns the reason the image cannot be written, or an empty string if it can. Write relies on it
// for all its narrowing casts and emits nothing before it has passed.
std::string CheckWritable(const SteamDictImage& image) {
    constexpr size_t kMaxString = std::numeric_limits<int32_t>::max();
    // Ids run up to 5 + 3 per pair and must stay within Int32.
    if (image.entries.size() > (static_cast<size_t>(std::numeric_limits<int32_t>::max()) - 6) / 3)
        return "too many entries";
    if (image.hashSize < 0) return "negative hash size";
    // The runtime reads pairs beside a zero hash size as an empty dictionary.
    if (image.hashSize == 0 && !image.entries.empty()) return "entries without buckets";
    // Holds views into the entries' own keys, which stay put for the whole loop.
    std::unordered_set<std::string_view> seen;
    for (const SteamEntry& e : image.entries) {
        // Size is tested before the UTF-8 scan, so an oversized key is refused without being
        // walked.
        if (e.key.size() > kMaxString || !Nrbf::IsValidUtf8(e.key))
            return "key " + Quote(e.key) + " is not valid UTF-8";
        // Reader refuses repeated keys as well, so an image that passes here does not fail on that
        // when read back.
        if (!seen.insert(e.key).second) return "key " + Quote(e.key) + " appears twice";
        // A null text skips both tests; it is written as a null record and has no bytes to check.
        if (const auto* text = std::get_if<std::optional<std::string>>(&e.value);
            text && *text && ((*text)->size() > kMaxString || !Nrbf::IsValidUtf8(**text)))
            return "the text of key " + Quote(e.key) + " is not valid UTF-8";
    }
    return {};
}

// ---- reading ----

struct ParseError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Texts are kept as places in the input, which outlives the reader.
struct TextRef {
    // 32 bits are enough because Run refuses inputs whose size exceeds them.
    uint32_t offset = 0;
    uint32_t length = 0;
};

// One member or element slot after parsing. Objects written inline and objects merely referenced
// both end up as kRef with an id, so the later pass need not tell them apart.
struct Value {
    enum Kind : uint8_t { kNull, kPrimitive, kRef };
    Kind kind = kNull;
    // Meaningful for kPrimitive only.
    uint8_t primitive = 0;
    // Stays 0 for primitives other than Int32 and Single: their bytes are skipped and just the
    // type is remembered.
    int32_t bits = 0;  // Int32 or Single bits, or the referenced object's id
};

// A declared member. The primitive type is filled in only for primitives and primitive arrays; the
// other types leave it at 0.
struct Member {
    TextRef name;
    uint8_t type = 0;
    uint8_t primitive = 0;
};

// The shape of a class, shared by every object that names it. Members sit in one run of members_,
// and the library id counts only when the class is not a system one.
struct Layout {
    TextRef className;
    bool system = false;
    int32_t libraryId = 0;
    uint32_t firstMember = 0;  // in members_
    uint32_t memberCount = 0;
};

// One parsed object. Its fields are indexes rather than pointers because the tables keep growing
// while records are read. For a string, first and count together form a TextRef into the input.
struct Object {
    enum Kind : uint8_t { kClass, kString, kArray };
    Kind kind = kClass;
    uint32_t layout = 0;  // class: index into layouts_
    uint32_t first = 0;   // class and array: first value in values_; string: its offset
    uint32_t count = 0;   // values, or the string's length
};

// Files have one or two libraries; a few more are tolerated.
constexpr size_t kMaxLibraries = 64;

// Serves for one Run. The record methods consume bytes and fill the tables; Interpret and its
// helpers only look things up, apart from sorting ids_ first.
class Reader {
public:
    // The bytes are not copied, so the caller's buffer must stay alive and unchanged until Run
    // returns.
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    SteamDictImage Run() {
        if (bytes_.empty()) throw ParseError("the file is empty");
        if (bytes_.size() > std::numeric_limits<uint32_t>::max())
            throw ParseError("the file is too large");
        if (U8() != kHeader) throw ParseError("not an MS-NRBF stream (no header record)");
        // Kept for Interpret: the root's record has yet to come, so it cannot be looked up here.
        rootId_ = I32();
        I32();  // header id: unused
        int32_t major = I32();
        I32();  // minor version: not checked by the runtime either
        if (major != 1) Fail("unsupported format version " + std::to_string(major));
        for (;;) {
            // Taken before the type byte, so a message about an unexpected record points at the
            // record's start.
            size_t at = pos_;
            uint8_t type = U8();
            // This is the only way out of the loop short of an error. Input that stops without an
            // end record fails in Need.
            if (type == kMessageEnd) break;  // anything after it is not ours
            switch (type) {
                case kLibrary:
                    ReadLibrary();
                    break;
                case kClassWithId:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes:
                    // The returned id is dropped at the top level; AddObject has registered the
                    // object, and only the root id decides what it is for.
                    ReadClass(type, 0);
                    break;
                case kObjectString:
                    ReadString();
                    break;
                case kBinaryArray:
                    ReadArray(0);
                    break;
                default:
                    FailAt(at, "unexpected record type " + std::to_string(type));
            }
        }
        return Interpret();
    }

private:
    // ---- bytes ----

    size_t Left() const { return bytes_.size() - pos_; }

    [[noreturn]] void FailAt(size_t offset, const std::string& what) const {
        throw ParseError("offset " + Hex(offset) + ": " + what);
    }
    [[noreturn]] void Fail(const std::string& what) const { FailAt(pos_, what); }

    // Must come before any access or move of pos_; comparing with what is left also avoids
    // overflow in a sum such as pos_ + n.
    void Need(size_t n) const {
        if (Left() < n)
            Fail("the file ends early (needs " + std::to_string(n) + " more bytes, has " +
                 std::to_string(Left()) + ")");
    }
    uint8_t U8() {
        Need(1);
        return bytes_[pos_++];
    }
    // Assembles the value from single bytes, lowest first, so neither host byte order nor
    // alignment matters. Mirrors Out::I32.
    int32_t I32() {
        Need(4);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(bytes_[pos_ + i]) << (8 * i);
        pos_ += 4;
        return static_cast<int32_t>(u);
    }
    void Skip(size_t n) {
        Need(n);
        pos_ += n;
    }

    // Reads a length prefix and then that many bytes, returning their place rather than a copy.
    // The prefix AC 02 gives 44 + (2 << 7) = 300. An empty string is valid and consumes just its
    // prefix.
    TextRef Str() {
        size_t at = pos_;
        // Five groups of seven bits make up to 35 bits, more than 32 can hold; the range check
        // follows once all are in.
        uint64_t length = 0;
        for (int i = 0;; ++i) {
            // Up to five groups of seven bits; a longer prefix than needed is fine.
            if (i == 5) FailAt(at, "string length prefix is longer than 5 bytes");
            uint8_t b = U8();
            length |= static_cast<uint64_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) break;
        }
        if (length > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            FailAt(at, "string length " + std::to_string(length) + " is out of range");
        // Has to precede View, which does no bounds check of its own.
        if (length > Left())
            FailAt(at, "string of " + std::to_string(length) + " bytes runs past the end (" +
                           std::to_string(Left()) + " bytes left)");
        TextRef text{static_cast<uint32_t>(pos_), static_cast<uint32_t>(length)};
        if (!Nrbf::IsValidUtf8(View(text))) FailAt(at, "string is not valid UTF-8");
        pos_ += static_cast<size_t>(length);
        return text;
    }

    // The view points into the input, so it stays valid however much the tables grow.
    std::string_view View(TextRef text) const {
        return {reinterpret_cast<const char*>(bytes_.data()) + text.offset, text.length};
    }

    // ---- records ----

    void ReadLibrary() {
        size_t at = pos_;
        int32_t id = I32();
        TextRef name = Str();
        // The cap bounds the table; a new id and a repeated one are both refused once it is full.
        if (libraries_.size() >= kMaxLibraries) FailAt(at, "too many libraries");
        if (!libraries_.emplace(id, name).second)
            FailAt(at, "library id " + std::to_string(id) + " is defined twice");
    }

    void CheckPrimitive(uint8_t type, size_t at) const {
        if (!PrimitiveName(type)) FailAt(at, "invalid primitive type " + std::to_string(type));
    }

    // Every type must consume exactly its encoded size, even where the value is not needed, or all
    // later records would be read from the wrong place. The type is kept so that ValueOf can name
    // an unsupported one.
    Value ReadPrimitive(uint8_t type) {
        size_t at = pos_;
        Value v{Value::kPrimitive, type, 0};
        switch (type) {
            case kInt32:
            case kSingle:
                v.bits = I32();
                break;
            case kBoolean:
            case kByte:
            case kSByte:
                Skip(1);
                break;
            case kInt16:
            case kUInt16:
                Skip(2);
                break;
            case kUInt32:
                Skip(4);
                break;
            case kDouble:
            case kInt64:
            case kUInt64:
            case kTimeSpan:
            case kDateTime:
                Skip(8);
                break;
            case kDecimal:
                Str();
                break;  // written as text
            case kChar: {
                uint8_t lead = U8();
                // The lead byte gives the length: 0x41 means one byte, 0xE2 three. A stray
                // continuation byte such as 0x80 counts as two here and is then turned down by the
                // UTF-8 check.
                size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
                Need(length - 1);
                std::string_view c(reinterpret_cast<const char*>(bytes_.data() + at), length);
                if (!Nrbf::IsValidUtf8(c)) FailAt(at, "Char is not valid UTF-8");
                // Only the lead byte has been consumed so far; this steps over the rest of the
                // character.
                pos_ = at + length;
                break;
            }
            default:
                FailAt(at, "invalid primitive type " + std::to_string(type));
        }
        return v;
    }

    // Stores the object and its id, and hands the id back for use in a kRef value. Repeated ids
    // are not noticed here; Interpret finds them after sorting. Negative ids are fine, as pairs
    // use them.
    int32_t AddObject(int32_t id, Object object, size_t at) {
        if (id == 0) FailAt(at, "object id 0");
        ids_.emplace_back(id, static_cast<uint32_t>(objects_.size()));
        objects_.push_back(object);
        return id;
    }

    int32_t ReadString() {
        size_t at = pos_;
        int32_t id = I32();
        TextRef text = Str();
        return AddObject(id, {Object::kString, 0, text.offset, text.length}, at);
    }

    int32_t ReadClass(uint8_t type, int depth) {
        size_t at = pos_;
        int32_t id = I32();
        uint32_t layout = 0;
        // The id may name any earlier object that brought its own layout. An object that borrowed
        // one is not in layoutById_, so it cannot be named in turn.
        if (type == kClassWithId) {
            int32_t metadataId = I32();
            auto it = layoutById_.find(metadataId);
            if (it == layoutById_.end())
                FailAt(at, "record reuses the layout of object " + std::to_string(metadataId) +
                               ", which has not come yet");
            layout = it->second;
        } else {
            layout = ReadLayout(type == kSystemClassWithMembersAndTypes);
            // Registered before the member values are read, so a record nested inside this object
            // may already reuse its layout.
            if (!layoutById_.emplace(id, layout).second)
                FailAt(at, "object id " + std::to_string(id) + " is defined twice");
        }
        // Nested records add to members_, so members are looked up by index each time.
        const uint32_t firstMember = layouts_[layout].firstMember;
        const uint32_t count = layouts_[layout].memberCount;
        // Collected locally because nested records append their own values to values_ in the
        // meantime. Appending all at once at the end keeps this object's values in one run, as
        // first and count require.
        std::vector<Value> values;
        values.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            const Member m = members_[firstMember + i];
            values.push_back(m.type == kTypePrimitive ? ReadPrimitive(m.primitive)
                                                      : ReadValue(depth));
        }
        return AddObject(id, {Object::kClass, layout, Append(values), count}, at);
    }

    // The stream stores a layout by columns: all names, then all types, then the extra information
    // of those types that have any, then the library id of a non-system class. Hence three loops
    // over the same members, which cannot be merged.
    uint32_t ReadLayout(bool system) {
        Layout layout;
        layout.system = system;
        layout.className = Str();
        size_t at = pos_;
        int32_t count = I32();
        // Checked before the resize, as the count is just a claim. The limit also keeps the
        // pairwise name comparison small.
        if (count < 0 || count > kMaxMembers)
            FailAt(at, "class " + Quote(View(layout.className)) + " declares " +
                           std::to_string(count) + " members");
        layout.firstMember = static_cast<uint32_t>(members_.size());
        layout.memberCount = static_cast<uint32_t>(count);
        members_.resize(members_.size() + static_cast<size_t>(count));
        // Stays valid through the loops below because nothing called from them adds to members_.
        const std::span<Member> members = std::span(members_).subspan(layout.firstMember);
        for (Member& m : members) {
            size_t nameAt = pos_;
            m.name = Str();
            for (const Member& other : members) {
                // Looks at earlier members only; later ones have no name yet and would compare as
                // empty.
                if (&other == &m) break;
                if (View(other.name) == View(m.name))
                    FailAt(nameAt, "member " + Quote(View(m.name)) + " is declared twice");
            }
        }
        for (Member& m : members) {
            size_t typeAt = pos_;
            m.type = U8();
            if (m.type > kTypePrimitiveArray)
                FailAt(typeAt, "unknown member type " + std::to_string(m.type));
        }
        for (Member& m : members) {
            size_t infoAt = pos_;
            switch (m.type) {
                case kTypePrimitive:
                case kTypePrimitiveArray:
                    m.primitive = U8();
                    CheckPrimitive(m.primitive, infoAt);
                    break;
                case kTypeSystemClass:
                    // The declared class name is read only to get past it. What a slot really
                    // holds is judged from its record later.
                    Str();
                    break;
                case kTypeClass:
                    Str();
                    I32();
                    break;
                // Strings, objects and the remaining array types have no extra information, so no
                // byte may be consumed for them.
                default:
                    break;
            }
        }
        if (!system) {
            size_t libAt = pos_;
            layout.libraryId = I32();
            // Guarantees that the library lookup for the root in Interpret finds its entry.
            if (!libraries_.contains(layout.libraryId))
                FailAt(libAt, "class " + Quote(View(layout.className)) + " names library " +
                                  std::to_string(layout.libraryId) + ", which has not come yet");
        }
        layouts_.push_back(layout);
        return static_cast<uint32_t>(layouts_.size() - 1);
    }

    // Only the one array this class can hold: a vector of KeyValuePair<string, object>.
    int32_t ReadArray(int depth) {
        size_t at = pos_;
        int32_t id = I32();
        uint8_t arrayType = U8();
        if (arrayType != kArraySingle)
            FailAt(at, "array kind " + std::to_string(arrayType) + " is not a plain vector");
        // A plain vector is still written with an explicit rank, which must be 1; one length
        // follows.
        int32_t rank = I32();
        if (rank != 1) FailAt(at, "array of rank " + std::to_string(rank));
        size_t lengthAt = pos_;
        int32_t length = I32();
        // Every element takes at least one byte.
        if (length < 0 || static_cast<size_t>(length) > Left())
            FailAt(lengthAt, "array length " + std::to_string(length) + " does not fit the " +
                                 std::to_string(Left()) + " bytes left");
        uint8_t elementType = U8();
        if (elementType != kTypeSystemClass)
            FailAt(at, "array elements of member type " + std::to_string(elementType));
        std::string_view elementName = View(Str());
        // The element type's name is compared in full here, and each element's own class is
        // checked once more in Interpret.
        if (!IsPairType(elementName))
            FailAt(at, "array of " + Quote(elementName) + " is not a KeyValuePair array");
        std::vector<Value> elements;
        // No reserve: `length` is the file's claim; growing as elements parse keeps memory
        // bounded by the input.
        for (int32_t i = 0; i < length; ++i) {
            // NOLINTNEXTLINE(performance-inefficient-vector-operation)
            elements.push_back(ReadValue(depth));
        }
        // Nested pairs were added while the elements were read, so the array comes after them in
        // objects_. Nothing depends on that order.
        return AddObject(
            id, {Object::kArray, 0, Append(elements), static_cast<uint32_t>(elements.size())}, at);
    }

    // A member or element whose type is not a primitive: one record, maybe after libraries.
    Value ReadValue(int depth) {
        // Depth grows by one with each nested class or array, so this bounds the recursion among
        // ReadValue, ReadClass and ReadArray, and with it the stack used by hostile nesting.
        if (depth >= kMaxDepth) Fail("records nested too deeply");
        for (;;) {
            size_t at = pos_;
            uint8_t type = U8();
            switch (type) {
                case kLibrary:
                    ReadLibrary();
                    // Continues the outer loop, not the switch: a library record fills no slot, so
                    // the value itself is still to come.
                    continue;
                case kObjectNull:
                    return {};
                case kMemberReference: {
                    int32_t id = I32();
                    // The target may lie further on, as when the root refers to its dictionary, so
                    // it is noted here and checked once everything has been read.
                    references_.push_back(id);
                    return {Value::kRef, 0, id};
                }
                case kMemberPrimitiveTyped: {
                    uint8_t primitive = U8();
                    CheckPrimitive(primitive, at);
                    return ReadPrimitive(primitive);
                }
                case kObjectString:
                    return {Value::kRef, 0, ReadString()};
                case kClassWithId:
                case kSystemClassWithMembersAndTypes:
                case kClassWithMembersAndTypes:
                    return {Value::kRef, 0, ReadClass(type, depth + 1)};
                case kBinaryArray:
                    return {Value::kRef, 0, ReadArray(depth + 1)};
                default:
                    FailAt(at, "unexpected record type " + std::to_string(type));
            }
        }
    }

    // Returns the index of the first value added. For an empty list that is the current end, which
    // is harmless as the object's count is then 0. Indexes fit 32 bits because each value took at
    // least one byte of the input.
    uint32_t Append(const std::vector<Value>& values) {
        auto first = static_cast<uint32_t>(values_.size());
        values_.insert(values_.end(), values.begin(), values.end());
        return first;
    }

    // ---- the object graph ----

    const Object* Find(int32_t id) const {
        // Binary search, so ids_ must be sorted already; call this from Interpret onwards only.
        // Index 0 is the lowest possible partner, so the search lands on the entry with this id if
        // there is one.
        auto it = std::lower_bound(ids_.begin(), ids_.end(), std::make_pair(id, uint32_t{0}));
        if (it == ids_.end() || it->first != id) return nullptr;
        return &objects_[it->second];
    }

    // Finds a member by name, since files may order them differently. Position i in the layout
    // matches position i in the object's values. The object must be a class; nullptr means the
    // member is not declared, which differs from one that holds null.
    const Value* MemberOf(const Object& object, std::string_view name) const {
        const Layout& layout = layouts_[object.layout];
        for (uint32_t i = 0; i < layout.memberCount; ++i)
            if (View(members_[layout.firstMember + i].name) == name)
                return &values_[object.first + i];
        return nullptr;
    }

    // Gives nullptr for null, for primitives, and for references to strings or arrays, so callers
    // need a single test.
    const Object* ClassOf(const Value& value) const {
        if (value.kind != Value::kRef) return nullptr;
        const Object* object = Find(value.bits);
        return object && object->kind == Object::kClass ? object : nullptr;
    }

    // Whether `object` is a class of mscorlib whose name passes `is`.
    bool IsSystemClass(const Object* object, bool (*is)(std::string_view)) const {
        // Accepts a null object, so a ClassOf result can be passed straight in. Strings and arrays
        // must not be, as their layout index means nothing.
        return object && layouts_[object->layout].system &&
               is(View(layouts_[object->layout].className));
    }

    int32_t Int32Member(const Object& object, std::string_view name) const {
        const Value* v = MemberOf(object, name);
        if (!v) throw ParseError("the dictionary has no " + std::string(name));
        if (v->kind != Value::kPrimitive || v->primitive != kInt32)
            throw ParseError("the dictionary's " + std::string(name) + " is not an Int32");
        return v->bits;
    }

    SteamDictImage Interpret() {
        // Has to come first: the duplicate check needs equal ids side by side and Find needs the
        // order.
        std::sort(ids_.begin(), ids_.end());
        for (size_t i = 1; i < ids_.size(); ++i)
            if (ids_[i].first == ids_[i - 1].first)
                throw ParseError("object id " + std::to_string(ids_[i].first) +
                                 " is defined twice");
        // Applies to every reference in the stream, including those in parts that are not used
        // further, such as the members of a comparer.
        for (int32_t id : references_)
            if (!Find(id))
                throw ParseError("reference to object " + std::to_string(id) +
                                 ", which is not in the file");

        const Object* root = Find(rootId_);
        if (!root || root->kind != Object::kClass)
            throw ParseError("the root object is not a class record");
        const Layout& rootLayout = layouts_[root->layout];
        // A system class has no library id in the stream, so a name is supplied for the comparison
        // and the message.
        std::string_view library =
            rootLayout.system ? "mscorlib" : View(libraries_.at(rootLayout.libraryId));
        if (View(rootLayout.className) != kClassName || SimpleName(library) != kAssemblyName)
            throw ParseError("the root object is a " + Quote(View(rootLayout.className)) + " of " +
                             Quote(library) + ", not a SteamCloudPrefs");

        const Value* dictValue = MemberOf(*root, "dict");
        if (!dictValue) throw ParseError("SteamCloudPrefs has no dict");
        if (dictValue->kind == Value::kNull) throw ParseError("dict is null");
        const Object* dict = ClassOf(*dictValue);
        if (!IsSystemClass(dict, IsDictionaryType))
            throw ParseError("dict is not a Dictionary<string, object>");

        SteamDictImage image;
        image.version = Int32Member(*dict, "Version");
        image.hashSize = Int32Member(*dict, "HashSize");
        if (image.hashSize < 0) throw ParseError("the dictionary's HashSize is negative");
        // The member has to exist and be null or some class object. Its type and contents are not
        // looked at, and the image does not record them.
        const Value* comparer = MemberOf(*dict, "Comparer");
        if (!comparer) throw ParseError("the dictionary has no Comparer");
        if (comparer->kind != Value::kNull && !ClassOf(*comparer))
            throw ParseError("the dictionary's Comparer is not an object");

        // May be absent or null, which leaves pairs at nullptr; the two checks after this block
        // decide whether that agrees with HashSize.
        const Value* pairsValue = MemberOf(*dict, "KeyValuePairs");
        const Object* pairs = nullptr;
        if (pairsValue && pairsValue->kind != Value::kNull) {
            if (pairsValue->kind == Value::kRef) pairs = Find(pairsValue->bits);
            if (!pairs || pairs->kind != Object::kArray)
                throw ParseError("the dictionary's KeyValuePairs is not an array");
        }
        if (image.hashSize != 0 && !pairs)
            throw ParseError("the dictionary has buckets but no KeyValuePairs");
        // The runtime would read these pairs as an empty dictionary without a word.
        if (image.hashSize == 0 && pairs && pairs->count > 0)
            throw ParseError("the dictionary has " + std::to_string(pairs->count) +
                             " pairs but HashSize 0");

        if (!pairs) return image;
        // The count is that of elements really parsed, so the reservation is bounded by the
        // input's size.
        image.entries.reserve(pairs->count);
        // Views into the input, so they survive the growth and moves of image.entries.
        std::unordered_set<std::string_view> keys;
        for (uint32_t i = 0; i < pairs->count; ++i) {
            std::string where = "pair " + std::to_string(i);
            const Object* pair = ClassOf(values_[pairs->first + i]);
            if (!IsSystemClass(pair, IsPairType))
                throw ParseError(where + " is not a KeyValuePair<string, object>");
            // Looked up by name for each pair, as pairs need not share one layout.
            const Value* key = MemberOf(*pair, "key");
            const Value* value = MemberOf(*pair, "value");
            if (!key || !value) throw ParseError(where + " lacks its key or value");
            std::optional<std::string_view> keyText = StringOf(*key);
            if (!keyText)
                throw ParseError(where + (key->kind == Value::kNull ? " has a null key"
                                                                    : "'s key is not a string"));
            if (!keys.insert(*keyText).second)
                throw ParseError("key " + Quote(*keyText) + " appears twice");
            // Here the texts are copied at last, so the image no longer depends on the input
            // buffer. Entries keep the order of the array.
            image.entries.push_back({std::string(*keyText), ValueOf(*value, *keyText)});
        }
        return image;
    }

    // Gives nullopt for null, for primitives, and for references to anything but a string. An
    // empty string yields an engaged, empty view.
    std::optional<std::string_view> StringOf(const Value& value) const {
        if (value.kind != Value::kRef) return std::nullopt;
        const Object* object = Find(value.bits);
        if (!object || object->kind != Object::kString) return std::nullopt;
        return View({object->first, object->count});
    }

    SteamValue ValueOf(const Value& value, std::string_view key) const {
        switch (value.kind) {
            case Value::kNull:
                // An empty optional stands for a null reference and stays distinct from an empty
                // string, so writing it again gives a null record.
                return std::optional<std::string>();
            case Value::kPrimitive:
                if (value.primitive == kInt32) return value.bits;
                if (value.primitive == kSingle) return std::bit_cast<float>(value.bits);
                // PrimitiveName cannot return nullptr here: the type was checked when the layout
                // or the typed member was read.
                throw ParseError("the value of key " + Quote(key) + " is a " +
                                 PrimitiveName(value.primitive) +
                                 "; only Int32, Single and String are stored");
            case Value::kRef:
                if (auto text = StringOf(value)) return std::optional<std::string>(*text);
                // A reference to a class or an array drops out to the common error below.
                break;
        }
        throw ParseError("the value of key " + Quote(key) + " is not a number or a string");
    }

    std::span<const uint8_t> bytes_;
    // Next unread byte; never beyond the end of bytes_.
    size_t pos_ = 0;
    int32_t rootId_ = 0;
    std::unordered_map<int32_t, TextRef> libraries_;
    // Id of an object that spelled out its layout -> index into layouts_.
    std::unordered_map<int32_t, uint32_t> layoutById_;
    std::vector<Layout> layouts_;
    std::vector<Member> members_;
    std::vector<Object> objects_;
    std::vector<std::pair<int32_t, uint32_t>> ids_;  // object id -> index into objects_
    // Values of all classes and arrays, each object's in one unbroken run.
    std::vector<Value> values_;
    // Ids named by reference records, checked against ids_ once it is sorted.
    std::vector<int32_t> references_;
};

}  // namespace

// Either error is set and bytes is empty, or error is empty and bytes holds the whole stream. The
// order of the calls below is the file format itself: each one appends the next field, so none can
// be moved on its own.
Nrbf::WriteResult Nrbf::Write(const SteamDictImage& image) {
    WriteResult result;
    result.error = CheckWritable(image);
    if (!result.error.empty()) return result;

    const std::string dictionaryName = DictionaryTypeName();
    const std::string comparerName = ComparerTypeName();
    const std::string pairName = PairTypeName();
    // Decides four things that must agree: the member count, the names, the types with their extra
    // information, and the values. Changing one without the others makes the stream unreadable.
    const bool hasBuckets = image.hashSize != 0;

    // Ids as the runtime hands them out: 1 the root, 2 the library, 3 the dictionary,
    // 4 the comparer, 5 the array, then one per pair (negative: a struct) and one per string.
    Out o;
    // Header: root id 1, header id -1, format version 1.0.
    o.U8(kHeader);
    o.I32(1);
    o.I32(-1);
    o.I32(1);
    o.I32(0);

    o.U8(kLibrary);
    o.I32(2);
    o.Str(kAssembly);

    o.U8(kClassWithMembersAndTypes);
    o.I32(1);
    o.Str(kClassName);
    o.I32(1);
    o.Str("dict");
    o.U8(kTypeSystemClass);
    o.Str(dictionaryName);
    // The library id closes the layout of a non-system class; member values start after it.
    o.I32(2);
    // Refers forward to the dictionary, which follows as a record of its own.
    o.U8(kMemberReference);
    o.I32(3);

    // A dictionary whose buckets were never allocated leaves KeyValuePairs out.
    o.U8(kSystemClassWithMembersAndTypes);
    o.I32(3);
    o.Str(dictionaryName);
    o.I32(hasBuckets ? 4 : 3);
    o.Str("Version");
    o.Str("Comparer");
    o.Str("HashSize");
    if (hasBuckets) o.Str("KeyValuePairs");
    // Types go in the order of the names above, then the extra information in that same order,
    // then the values.
    o.U8(kTypePrimitive);
    o.U8(kTypeSystemClass);
    o.U8(kTypePrimitive);
    if (hasBuckets) o.U8(kTypeSystemClass);
    o.U8(kInt32);
    o.Str(comparerName);
    o.U8(kInt32);
    if (hasBuckets) o.Str(pairName + "[]");
    o.I32(image.version);
    o.U8(kMemberReference);
    o.I32(4);
    o.I32(image.hashSize);
    if (hasBuckets) {
        o.U8(kMemberReference);
        o.I32(5);
    }

    // A comparer without members: its record ends at the count 0, and a system class has no
    // library id to follow.
    o.U8(kSystemClassWithMembersAndTypes);
    o.I32(4);
    o.Str(comparerName);
    o.I32(0);

    if (hasBuckets) {
        o.U8(kBinaryArray);
        o.I32(5);
        o.U8(kArraySingle);
        o.I32(1);
        // Must equal the number of pair records written below, since a reader counts elements and
        // sees no end mark.
        o.I32(static_cast<int32_t>(image.entries.size()));
        o.U8(kTypeSystemClass);
        o.Str(pairName);
        StringIds strings;
        // Zero means that no pair has been written yet; pair ids are negative, so the two cannot
        // be confused.
        int32_t layoutId = 0;
        for (const SteamEntry& e : image.entries) {
            // The first pair gets -6 and its non-empty key 7. With a number as value the next pair
            // is -8; with a non-empty text, which takes 8, it is -9.
            int32_t pairId = -(strings.nextId++);
            // The first pair spells out its layout and the others point back to it by id, negative
            // sign included.
            if (layoutId == 0) {
                o.U8(kSystemClassWithMembersAndTypes);
                o.I32(pairId);
                o.Str(pairName);
                o.I32(2);
                o.Str("key");
                o.Str("value");
                o.U8(kTypeString);
                // The value slot is declared as object, which is why the numbers below carry a
                // type byte of their own.
                o.U8(kTypeObject);
                layoutId = pairId;
            } else {
                o.U8(kClassWithId);
                o.I32(pairId);
                o.I32(layoutId);
            }
            // Key before value, matching the declared order of the members. The order also matters
            // to the ids, since both draw on the same counter.
            strings.Write(o, e.key);
            if (const int32_t* i = std::get_if<int32_t>(&e.value)) {
                o.U8(kMemberPrimitiveTyped);
                o.U8(kInt32);
                o.I32(*i);
            } else if (const float* f = std::get_if<float>(&e.value)) {
                o.U8(kMemberPrimitiveTyped);
                o.U8(kSingle);
                // Written by its bits, so -0 and NaN payloads come through unchanged.
                o.I32(std::bit_cast<int32_t>(*f));
            } else if (const auto& text = std::get<std::optional<std::string>>(e.value); text) {
                strings.Write(o, *text);
            } else {
                o.U8(kObjectNull);
            }
        }
    }
    o.U8(kMessageEnd);
    result.bytes = std::move(o.bytes);
    return result;
}

// Turns a ParseError into the result's error and leaves the image as it was constructed. Other
// exceptions, such as a failed allocation, pass through to the caller.
Nrbf::ReadResult Nrbf::Read(std::span<const uint8_t> bytes) {
    ReadResult result;
    try {
        result.image = Reader(bytes).Run();
    } catch (const ParseError& e) {
        result.error = e.what();
    }
    return result;
}

// Decodes each character to check it. E2 82 AC starts with 2, becomes 0x82 and then 0x20AC, which
// is above the three-byte minimum of 0x800 and so valid. Empty text is valid too. Both writing and
// reading depend on this test.
bool Nrbf::IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<uint8_t>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t cp = 0;
        uint32_t min = 0;
        if ((c & 0xE0) == 0xC0) {
            // The minimum is the smallest code point that needs this length. It catches overlong
            // forms: C0 80 decodes to 0, below 0x80.
            length = 2, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07, min = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte from F8 upwards, cannot start a
            // character.
            return false;
        }
        // Keeps the loop below from reading past the end when the last character is cut short.
        if (text.size() - i < length) return false;
        for (size_t k = 1; k < length; ++k) {
            auto d = static_cast<uint8_t>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Also refuses surrogates and anything above 0x10FFFF, which the bit patterns alone would
        // let through.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

}  // namespace game
