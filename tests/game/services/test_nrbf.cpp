/*
 * Checks the reading and writing of .NET binary-formatter saves that hold one string-keyed
 * dictionary, and the dictionary model whose slot order, version and bucket count shape the bytes.
 * Stored vectors pin the exact output, while hand-made files probe what the reader accepts and
 * refuses. For a hand-made file a test adjusts a Shape, Build turns it into records through
 * ClassRecord and WriteValue, and Nrbf::Read yields an image or an error text. Writing goes the
 * other way: Set and Remove build up a SteamDictionary, ToImage takes its layout, and Nrbf::Write
 * produces bytes or an error.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "game/services/nrbf.h"
#include "game/services/steam_cloud_prefs.h"
#include "nrbf_test_util.h"

using game::Nrbf;
using game::SteamDictImage;
using game::SteamDictionary;
using game::SteamEntry;
using game::SteamValue;
using nrbf_test::kVectors;

namespace {

using Text = std::optional<std::string>;

// ---- an independent little encoder for hand-made files ----

struct Bytes {
    std::vector<uint8_t> b;
    // Each writer returns the object itself, so a whole record can be written as one chain in file
    // order.
    Bytes& U8(uint8_t v) {
        b.push_back(v);
        return *this;
    }
    Bytes& I32(int32_t v) {
        // Little-endian, lowest byte first. The cast to unsigned makes negative ids shift cleanly:
        // -60 comes out as C4 FF FF FF.
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
        return *this;
    }
    Bytes& Str(std::string_view s) {
        size_t n = s.size();
        // Seven bits per byte, low bits first, with the top bit set while more follow: 200 becomes
        // C8 01. The loop tests at the end so that length 0 still writes its one 00 byte. The
        // length counts bytes, not characters.
        do {
            b.push_back(static_cast<uint8_t>((n & 0x7F) | (n >= 0x80 ? 0x80 : 0)));
            n >>= 7;
        } while (n);
        b.insert(b.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Raw(std::initializer_list<uint8_t> raw) {
        b.insert(b.end(), raw);
        return *this;
    }
    Bytes& Ref(int32_t id) { return U8(9).I32(id); }
    Bytes& Null() { return U8(10); }
    Bytes& String(int32_t id, std::string_view s) { return U8(6).I32(id).Str(s); }
    // The first 8 is the record type for a boxed primitive, the second the type code of Int32.
    // Such a value has no object id, so nothing can refer to it.
    Bytes& Int(int32_t v) { return U8(8).U8(8).I32(v); }
    // Copies the bit pattern rather than converting the number, so NaN payloads and the sign of
    // zero survive.
    Bytes& Float(float v) { return U8(8).U8(11).I32(std::bit_cast<int32_t>(v)); }
};

// One member's entry in a class record; `type` decides which of the last two fields is written at
// all.
struct MemberInfo {
    std::string name;
    uint8_t type;         // 0 primitive, 1 string, 2 object, 3 system class, ...
    uint8_t primitive;    // for type 0
    std::string clsName;  // for type 3
};

// A class record with members and types; a system class when `library` is 0.
void ClassRecord(Bytes& out, int32_t id, std::string_view name,
                 const std::vector<MemberInfo>& members, int32_t library = 0) {
    // Record 5 names a library, record 4 does not. Only the layout is written here: the caller
    // must append the member values straight afterwards, in the same order as `members`.
    out.U8(library ? 5 : 4).I32(id).Str(name).I32(static_cast<int32_t>(members.size()));
    for (const auto& m : members)
        out.Str(m.name);
    // The format keeps names, type codes and extra type details in three separate runs, so these
    // loops can't be merged into one.
    for (const auto& m : members)
        out.U8(m.type);
    for (const auto& m : members) {
        // Primitives and primitive arrays need their element code, system classes their name;
        // strings and plain objects (1 and 2) add nothing.
        if (m.type == 0 || m.type == 7) out.U8(m.primitive);
        if (m.type == 3) out.Str(m.clsName);
    }
    if (library) out.I32(library);
}

// Spells the generic type names with assembly-qualified arguments. They are all derived from
// `corlib`, so changing that one field gives the names another runtime version would write.
struct Names {
    std::string corlib =
        "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
    // The brackets belong to the name: each generic argument is "[type, assembly]", and the whole
    // list gets a further pair of brackets around it.
    std::string Arg(const std::string& t) const { return "[" + t + ", " + corlib + "]"; }
    std::string Dict() const {
        return "System.Collections.Generic.Dictionary`2[" + Arg("System.String") + "," +
               Arg("System.Object") + "]";
    }
    std::string Pair() const {
        return "System.Collections.Generic.KeyValuePair`2[" + Arg("System.String") + "," +
               Arg("System.Object") + "]";
    }
    std::string Comparer() const {
        return "System.Collections.Generic.GenericEqualityComparer`1[" + Arg("System.String") + "]";
    }
};

// A value slot of a hand-made pair.
struct V {
    // Selects which of the fields below WriteValue looks at; the others are ignored.
    enum Kind { Int, Float, Str, Null, Double, RefTo, Raw } kind = Null;
    // The number itself for Int, but the id of the target object for RefTo.
    int32_t i = 0;
    float f = 0;
    std::string s;
    // Complete record bytes, including the record type and any id, copied out unchanged.
    std::vector<uint8_t> raw;
};
V Make(V::Kind kind) {
    V v;
    v.kind = kind;
    return v;
}
V I(int32_t i) {
    V v = Make(V::Int);
    v.i = i;
    return v;
}
V F(float f) {
    V v = Make(V::Float);
    v.f = f;
    return v;
}
V S(std::string s) {
    V v = Make(V::Str);
    v.s = std::move(s);
    return v;
}
V N() {
    return Make(V::Null);
}
// Carries no number, as WriteValue writes eight zero bytes for it. What matters is the type, which
// the reader refuses.
V Dbl() {
    return Make(V::Double);
}
V RefTo(int32_t id) {
    V v = Make(V::RefTo);
    v.i = id;
    return v;
}
V RawBytes(std::vector<uint8_t> raw) {
    V v = Make(V::Raw);
    v.raw = std::move(raw);
    return v;
}

struct Pair {
    V key;
    V value;
};

// Describes one hand-made file, faults included. The fields are written as they stand and not
// checked against each other: two pairs still go out with Version 7 unless a test says otherwise.
struct Shape {
    Names names;
    int32_t major = 1;
    std::string assembly = "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
    std::string className = "SteamCloudPrefs";
    std::string dictMember = "dict";
    // Takes precedence over dictInline: the dictionary record is then left out altogether.
    bool dictNull = false;
    bool dictInline = false;
    // Sets both the order and the presence of the dictionary's members. Build knows only these
    // four names and drops others.
    std::vector<std::string> members = {"Version", "Comparer", "HashSize", "KeyValuePairs"};
    int32_t version = 7;
    int32_t hashSize = 7;
    enum { Standard, NullComparer, BoolComparer, StringComparer } comparer = Standard;
    bool pairsNull = false;
    bool fullPairRecords = false;
    std::vector<Pair> pairs;
    // Must hold whole records, since they land just before the end record; afterEnd may be
    // arbitrary bytes.
    std::vector<uint8_t> beforeEnd;  // extra top-level records
    std::vector<uint8_t> afterEnd;
};

// Only Str draws from nextId. References and raw records bring their own ids, which must stay
// clear of the numbers handed out from 100 upwards.
void WriteValue(Bytes& out, const V& v, int32_t& nextId) {
    switch (v.kind) {
        case V::Int:
            out.Int(v.i);
            break;
        case V::Float:
            out.Float(v.f);
            break;
        case V::Str:
            out.String(nextId++, v.s);
            break;
        case V::Null:
            out.Null();
            break;
        case V::Double:
            // Type code 6 is Double, whose eight bytes are written as two zero Int32s.
            out.U8(8).U8(6).I32(0).I32(0);
            break;
        case V::RefTo:
            out.Ref(v.i);
            break;
        case V::Raw:
            out.b.insert(out.b.end(), v.raw.begin(), v.raw.end());
            break;
    }
}

// Fixed ids tie the records together: 1 the root object, 20 the library, 30 the dictionary, 40 the
// comparer, 50 the pair array, -60 and below the pairs, 100 and up the strings. A test that adds
// records has to avoid these, or reuse one on purpose to provoke a clash.
std::vector<uint8_t> Build(const Shape& s) {
    const Names& n = s.names;
    Bytes out;
    // The header: record type 0, root object id 1, header id -1, then major and minor format
    // version.
    out.U8(0).I32(1).I32(-1).I32(s.major).I32(0);
    out.U8(12).I32(20).Str(s.assembly);
    ClassRecord(out, 1, s.className, {{s.dictMember, 3, 0, n.Dict()}}, 20);

    // Built in a buffer of its own because the same bytes serve both placements below, inside the
    // root's member or after a reference to it.
    Bytes dict;
    std::vector<MemberInfo> members;
    for (const auto& m : s.members) {
        if (m == "Version" || m == "HashSize") members.push_back({m, 0, 8, ""});
        if (m == "Comparer") members.push_back({m, 3, 0, n.Comparer()});
        if (m == "KeyValuePairs") members.push_back({m, 3, 0, n.Pair() + "[]"});
    }
    ClassRecord(dict, 30, n.Dict(), members);
    // Values follow in the same order as the layout just written. This loop has to accept the same
    // names as the one above, or the reader would take one member's bytes for another's.
    for (const auto& m : s.members) {
        if (m == "Version") dict.I32(s.version);
        if (m == "HashSize") dict.I32(s.hashSize);
        // Every kind but NullComparer points at id 40, and the object itself is written further
        // down, so the reader meets the reference before its target.
        if (m == "Comparer") s.comparer == Shape::NullComparer ? dict.Null() : dict.Ref(40);
        if (m == "KeyValuePairs") s.pairsNull ? dict.Null() : dict.Ref(50);
    }

    if (s.dictNull) {
        out.Null();
    } else if (s.dictInline) {
        out.b.insert(out.b.end(), dict.b.begin(), dict.b.end());
    } else {
        // The reference fills the root's only member slot, which makes the dictionary that follows
        // a top-level record instead of an inline value.
        out.Ref(30);
        out.b.insert(out.b.end(), dict.b.begin(), dict.b.end());
    }

    // At most one record with id 40 is written. The standard comparer has no members, so its
    // layout is the entire record.
    if (s.comparer == Shape::Standard) ClassRecord(out, 40, n.Comparer(), {});
    if (s.comparer == Shape::BoolComparer) {
        // Primitive code 1 is Boolean; the single byte after the layout is the member's value.
        ClassRecord(out, 40, "System.OrdinalComparer", {{"_ignoreCase", 0, 1, ""}});
        out.U8(1);
    }
    // Gives id 40 to a string, so the Comparer reference resolves but to the wrong kind of object.
    if (s.comparer == Shape::StringComparer) out.String(40, "not a comparer");

    // A binary array record: id 50, single-dimensional, rank 1, its length, then the element type.
    // It is written even when nothing refers to it, as with pairsNull or when KeyValuePairs is
    // left out.
    out.U8(7).I32(50).U8(0).I32(1).I32(static_cast<int32_t>(s.pairs.size())).U8(3).Str(n.Pair());
    int32_t nextId = 100;
    for (size_t i = 0; i < s.pairs.size(); ++i) {
        if (i == 0 || s.fullPairRecords) {
            // The first pair carries the full class layout under id -60 for the later ones to
            // borrow. With fullPairRecords every pair repeats the layout and takes a positive id
            // of its own.
            ClassRecord(out, s.fullPairRecords ? nextId++ : -60, n.Pair(),
                        {{"key", 1, 0, ""}, {"value", 2, 0, ""}});
        } else {
            // The short form: own id, then the id whose layout applies. The second pair (i = 1)
            // gets -62, so these never collide with -60.
            out.U8(1).I32(-61 - static_cast<int32_t>(i)).I32(-60);
        }
        // Key before value, matching the member order in the pair's layout; string ids are handed
        // out in that order too.
        WriteValue(out, s.pairs[i].key, nextId);
        WriteValue(out, s.pairs[i].value, nextId);
    }
    out.b.insert(out.b.end(), s.beforeEnd.begin(), s.beforeEnd.end());
    out.U8(11);
    out.b.insert(out.b.end(), s.afterEnd.begin(), s.afterEnd.end());
    return out.b;
}

// The baseline that the rejection cases start from, with an Int32 and a string among its values.
Shape TwoPairs() {
    Shape s;
    s.pairs = {{S("a"), I(5)}, {S("b"), S("hi")}};
    return s;
}

// Gives the braced list a type, which a comparison macro could not deduce by itself.
std::vector<SteamEntry> Entries(std::initializer_list<SteamEntry> list) {
    return list;
}

// Replays the listed entries through Set in file order. The order matters, because it fixes the
// slots and therefore the bytes written.
SteamDictionary FromInsertions(const std::string& name) {
    SteamDictionary dict;
    for (const SteamEntry& e : nrbf_test::ParseLines(nrbf_test::ReadText(kVectors + "/" + name)))
        dict.Set(e.key, e.value);
    return dict;
}

}  // namespace

// ---- the vectors ----

TEST(Nrbf, ReadsEveryVectorToItsEntries) {
    for (const char* name : {"empty", "five", "thousand"}) {
        SCOPED_TRACE(name);
        auto read = Nrbf::Read(nrbf_test::ReadBytes(kVectors + "/" + name + ".sav"));
        ASSERT_TRUE(read.image) << read.error;
        auto expected = nrbf_test::ParseLines(nrbf_test::ReadText(kVectors + "/" + name + ".txt"));
        // Slot order differs from key order in general, so the entries are sorted first; the .txt
        // file must list them by key.
        EXPECT_EQ(nrbf_test::SortedByKey(read.image->entries), expected);
    }
}

TEST(Nrbf, WritesTheVectorsByteForByteFromTheirInsertions) {
    for (const char* name : {"empty", "five", "thousand"}) {
        SCOPED_TRACE(name);
        auto expected = nrbf_test::ReadBytes(kVectors + "/" + name + ".sav");
        auto written = Nrbf::Write(FromInsertions(std::string(name) + ".input").ToImage());
        ASSERT_EQ(written.error, "");
        EXPECT_EQ(written.bytes, expected);

        // A file read back and written again is the runtime's file again.
        auto read = Nrbf::Read(expected);
        ASSERT_TRUE(read.image);
        // Goes through a SteamDictionary rather than writing the image directly, so FromImage must
        // restore everything ToImage needs: slot order, version and bucket count.
        EXPECT_EQ(Nrbf::Write(SteamDictionary::FromImage(*read.image).ToImage()).bytes, expected);
    }
}

TEST(Nrbf, FiveVectorCarriesTheRuntimesNumbers) {
    auto read = Nrbf::Read(nrbf_test::ReadBytes(kVectors + "/five.sav"));
    ASSERT_TRUE(read.image);
    EXPECT_EQ(read.image->version, 5);
    // Consistent with growth by insertion: 3 buckets are full after three entries, and the fourth
    // moves to 7.
    EXPECT_EQ(read.image->hashSize, 7);
    std::vector<std::string> order;
    for (const auto& e : read.image->entries)
        order.push_back(e.key);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c", "d", "coins"}));
}

// ---- the dictionary's bookkeeping ----

TEST(Nrbf, FreedSlotsAreReusedLastFreedFirst) {
    SteamDictionary dict;
    for (const char* k : {"a", "b", "c", "d"})
        dict.Set(k, 1);
    dict.Remove("b");
    dict.Remove("d");
    // The free slots now chain as 0 (a), 3 (d), 1 (b), newest first.
    dict.Remove("a");
    dict.Remove("absent");  // changes nothing, not even the version
    // e takes slot 0, f slot 3 and g slot 1; with none left free, h is appended as slot 4. Read by
    // slot with c still in 2, that gives e, g, c, f, h.
    for (const char* k : {"e", "f", "g", "h"})
        dict.Set(k, 2);
    dict.Set("c", 3);  // an overwrite keeps its slot
    SteamDictImage image = dict.ToImage();
    std::vector<std::string> order;
    for (const auto& e : image.entries)
        order.push_back(e.key);
    EXPECT_EQ(order, (std::vector<std::string>{"e", "g", "c", "f", "h"}));
    // Four insertions, three removals that hit, four more insertions and one overwrite: 12. An
    // overwrite counts although no slot changes.
    EXPECT_EQ(image.version, 4 + 3 + 4 + 1);
    EXPECT_EQ(image.hashSize, 7);
}

TEST(Nrbf, BucketCountsFollowTheRuntime) {
    // Seen on the runtime: the count after each growth, and its size for a requested capacity.
    SteamDictionary dict;
    std::vector<int32_t> sizes;
    for (int i = 0; i < 2000; ++i) {
        // Appended: GCC 12 at -O3 falsely warns (-Wrestrict) on "k" + std::to_string().
        dict.Set(std::string("k").append(std::to_string(i)), i);
        int32_t size = dict.ToImage().hashSize;
        // Keeps only the changes, so the list shows each growth step once.
        if (sizes.empty() || sizes.back() != size) sizes.push_back(size);
    }
    // Each step is the first listed prime at or above twice the old count: 7 doubles to 14 and
    // gives 17, 17 doubles to 34 and gives 37.
    EXPECT_EQ(sizes, (std::vector<int32_t>{3, 7, 17, 37, 89, 197, 431, 919, 1931, 4049}));
    EXPECT_EQ(SteamDictionary::BucketCountFor(8), 11);
    EXPECT_EQ(SteamDictionary::BucketCountFor(7199369), 7199369);
    EXPECT_EQ(SteamDictionary::BucketCountFor(7199370), 7199371);
    // The next prime, 8000009, is passed over: .NET's search skips primes where one less is a
    // multiple of 101, and 8000008 is 101 times 79208.
    EXPECT_EQ(SteamDictionary::BucketCountFor(8000000), 8000017);
    EXPECT_EQ(SteamDictionary::BucketCountFor(11998942), 11998949);
    // A request that already is a suitable prime comes back unchanged.
    EXPECT_EQ(SteamDictionary::BucketCountFor(9999991), 9999991);
}

TEST(Nrbf, ClearedDictionaryKeepsItsBucketsAndAnEmptyPairArray) {
    SteamDictionary dict;
    dict.Set("a", 1);
    dict.Clear();
    SteamDictImage image = dict.ToImage();
    EXPECT_EQ(image.hashSize, 3);
    // One for the insertion and one for Clear, which does not reset the count.
    EXPECT_EQ(image.version, 2);
    auto written = Nrbf::Write(image);
    auto read = Nrbf::Read(written.bytes);
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_TRUE(read.image->entries.empty());
    EXPECT_EQ(read.image->hashSize, 3);
    // The never-filled form is 948 bytes with no array; this one carries a zero-length array.
    EXPECT_GT(written.bytes.size(), nrbf_test::ReadBytes(kVectors + "/empty.sav").size());
}

// ---- values and strings ----

TEST(Nrbf, RoundTripsEdgeValuesAndStringLengths) {
    const float nanPayload = std::bit_cast<float>(0x7FA00001u);  // signalling, with a payload
    const float negativeNan = std::bit_cast<float>(0xFFC00123u);
    SteamDictionary dict;
    dict.Set("int min", std::numeric_limits<int32_t>::min());
    dict.Set("int max", std::numeric_limits<int32_t>::max());
    // Equal to plain zero under ==, so only a comparison of bits would notice a lost sign.
    dict.Set("minus zero", -0.0f);
    dict.Set("nan", nanPayload);
    dict.Set("negative nan", negativeNan);
    dict.Set("inf", std::numeric_limits<float>::infinity());
    dict.Set("-inf", -std::numeric_limits<float>::infinity());
    dict.Set("denormal", std::numeric_limits<float>::denorm_min());
    // An empty string and the null on the next line are different values and must stay so after a
    // round trip.
    dict.Set("", Text(""));
    dict.Set("none", Text());
    // The explicit length keeps the embedded NUL: six bytes for the two characters, three control
    // characters, the NUL and the x make 11.
    dict.Set("金币", Text(std::string("金币\t\n\r\0x", 11)));
    // Lengths on both sides of the points where the prefix grows, from one byte to two at 128 and
    // from two to three at 16384.
    for (size_t length : {127u, 128u, 16383u, 16384u, 20000u})
        dict.Set(std::string(length, 'k'), Text(std::string(length, 'v')));
    std::string gold;
    // 50 characters would fit a one-byte prefix but 150 bytes need two, so a count of characters
    // would show up here.
    for (int i = 0; i < 50; ++i)
        gold += "金";  // 150 bytes
    dict.Set(gold, 1);

    auto written = Nrbf::Write(dict.ToImage());
    ASSERT_EQ(written.error, "");
    auto read = Nrbf::Read(written.bytes);
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_EQ(read.image->entries, dict.ToImage().entries);  // floats bit for bit, same order
    EXPECT_TRUE(SteamDictionary::FromImage(*read.image) == dict);
}

TEST(Nrbf, LengthPrefixesAreTheShortestSevenBitForm) {
    // For 20000 the low seven bits are 0x20, giving A0 with the continuation bit; the next seven
    // are 0x1C, giving 9C; the remaining 1 ends it.
    for (auto [length, prefix] :
         std::vector<std::pair<size_t, std::vector<uint8_t>>>{{0, {0x00}},
                                                              {127, {0x7F}},
                                                              {128, {0x80, 0x01}},
                                                              {16383, {0xFF, 0x7F}},
                                                              {16384, {0x80, 0x80, 0x01}},
                                                              {20000, {0xA0, 0x9C, 0x01}}}) {
        SteamDictionary dict;
        dict.Set(std::string(length, 'q'), 1);
        auto bytes = Nrbf::Write(dict.ToImage()).bytes;
        // The key follows its string record: 06, the id 7, then the prefix.
        const std::vector<uint8_t> head = {6, 7, 0, 0, 0};
        auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
        ASSERT_NE(at, bytes.end());
        // The prefix starts five bytes in, after the record type and the four-byte id.
        EXPECT_TRUE(std::equal(prefix.begin(), prefix.end(), at + 5)) << length;
    }
}

TEST(Nrbf, EmptyStringIsOneSharedObjectAsInTheRuntime) {
    // The runtime's bytes for: "k1"="", ""="", "k2"=1, "k3"="", "k4"="x", "k5"="x".
    SteamDictionary dict;
    dict.Set("k1", Text(""));
    dict.Set("", Text(""));
    dict.Set("k2", 1);
    dict.Set("k3", Text(""));
    dict.Set("k4", Text("x"));
    dict.Set("k5", Text("x"));
    auto bytes = Nrbf::Write(dict.ToImage()).bytes;
    Bytes tail;
    // The value of "k1" is the first empty string written, so it defines object 8 and each later
    // "" refers back to it, whether key or value.
    tail.String(7, "k1").String(8, "");
    tail.U8(1).I32(-9).I32(-6).Ref(8).Ref(8);
    tail.U8(1).I32(-10).I32(-6).String(11, "k2").Int(1);
    tail.U8(1).I32(-12).I32(-6).String(13, "k3").Ref(8);  // id 14 goes unused
    tail.U8(1).I32(-15).I32(-6).String(16, "k4").String(17, "x");
    // Equal but non-empty strings are not shared: both "x" values are written in full, as objects
    // 17 and 20.
    tail.U8(1).I32(-18).I32(-6).String(19, "k5").String(20, "x");
    tail.U8(11);
    ASSERT_GE(bytes.size(), tail.b.size());
    // Compares only the end of the file, from the first pair's key to the end record; the layouts
    // before it are not part of this check.
    EXPECT_TRUE(std::equal(tail.b.begin(), tail.b.end(), bytes.end() - tail.b.size()));
    auto read = Nrbf::Read(bytes);
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_EQ(read.image->entries, dict.ToImage().entries);
}

TEST(Nrbf, WriterRefusesWhatNoReaderCouldTakeBack) {
    SteamDictImage image;
    image.hashSize = 3;
    image.entries = {{"\xFF", 1}};
    EXPECT_NE(Nrbf::Write(image).error, "");
    image.entries = {{"ok", Text("\xC0\x80")}};  // overlong NUL
    EXPECT_NE(Nrbf::Write(image).error, "");
    image.entries = {{"twice", 1}, {"twice", 2}};
    EXPECT_NE(Nrbf::Write(image).error, "");
    image.entries = {{"a", 1}};
    // Entries without any buckets to hold them are refused as well, and the failed write hands
    // back no partial bytes.
    image.hashSize = 0;
    EXPECT_NE(Nrbf::Write(image).error, "");
    EXPECT_TRUE(Nrbf::Write(image).bytes.empty());
}

TEST(Nrbf, Utf8IsCheckedStrictly) {
    using Views = std::vector<std::string_view>;
    // Mostly edges of the valid ranges: U+0080 is the first two-byte character, U+D7FF the last
    // before the surrogates, U+10000 the first of four bytes and U+10FFFF the last of all. A NUL
    // counts as valid.
    for (std::string_view good :
         Views{"", "abc", "\xC2\x80", "\xE2\x82\xAC", "\xED\x9F\xBF", "\xF0\x90\x80\x80",
               "\xF4\x8F\xBF\xBF", std::string_view("\0", 1)})
        EXPECT_TRUE(Nrbf::IsValidUtf8(good)) << good;
    // Covers a stray continuation byte, overlong forms, the surrogate U+D800, values above
    // U+10FFFF, sequences cut short and the byte FF, which UTF-8 never uses.
    for (std::string_view bad :
         Views{"\x80", "\xC0\xAF", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF0\x80\x80\xAF",
               "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xC2", "\xE2\x82", "\xFF"})
        EXPECT_FALSE(Nrbf::IsValidUtf8(bad)) << bad;
}

// ---- what the reader takes from other writers ----

TEST(Nrbf, ReadsTheVariationsTheRuntimeAccepts) {
    // Dictionary inline, members reordered, 2.0 names, a comparer with a member of its own,
    // full pair records with positive ids, references to strings defined before and after,
    // an over-long length prefix, bytes after the end.
    Shape s;
    s.names.corlib = "mscorlib, Version=2.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";
    s.dictInline = true;
    s.members = {"KeyValuePairs", "HashSize", "Comparer", "Version"};
    s.comparer = Shape::BoolComparer;
    s.fullPairRecords = true;
    // 81 00 decodes to length 1 with a needless second byte: the reader takes it although the
    // writer always uses the shortest form.
    V longPrefix = RawBytes({6, 0x10, 0x27, 0, 0, 0x81, 0x00, 'z'});  // id 10000, "z"
    s.pairs = {{S("a"), F(1.5f)}, {longPrefix, RefTo(900)}, {RefTo(901), RefTo(10000)}};
    Bytes later;
    // These strings come after the pair array that refers to them, so the reader cannot settle
    // references until it has seen the later records.
    later.String(900, "late").String(901, "k");
    s.beforeEnd = later.b;
    s.afterEnd = {0xDE, 0xAD};
    auto read = Nrbf::Read(Build(s));
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_EQ(read.image->entries, Entries({{"a", 1.5f}, {"z", Text("late")}, {"k", Text("z")}}));
    EXPECT_EQ(read.image->version, 7);

    // A bare mscorlib and a null comparer; the never-filled dictionary without KeyValuePairs.
    Shape bare;
    bare.names.corlib = "mscorlib";
    bare.comparer = Shape::NullComparer;
    bare.members = {"Version", "Comparer", "HashSize"};
    bare.hashSize = 0;
    read = Nrbf::Read(Build(bare));
    ASSERT_TRUE(read.image) << read.error;
    EXPECT_TRUE(read.image->entries.empty());
}

TEST(Nrbf, RejectsShapesThisClassCannotHave) {
    struct Case {
        const char* what;
        std::function<void(Shape&)> tweak;
        // Matching the text as well as the failure makes sure the file was refused for the
        // intended reason.
        const char* message;  // part of the error
    };
    const std::vector<Case> cases = {
        {"format version 2", [](Shape& s) { s.major = 2; }, "format version 2"},
        {"another class", [](Shape& s) { s.className = "Other"; }, "not a SteamCloudPrefs"},
        {"another assembly", [](Shape& s) { s.assembly = "Game"; }, "not a SteamCloudPrefs"},
        {"no dict member", [](Shape& s) { s.dictMember = "dikt"; }, "has no dict"},
        {"null dict", [](Shape& s) { s.dictNull = true; }, "dict is null"},
        {"no Version",
         [](Shape& s) {
             s.members = {"Comparer", "HashSize", "KeyValuePairs"};
         },
         "no Version"},
        {"no Comparer",
         [](Shape& s) {
             s.members = {"Version", "HashSize", "KeyValuePairs"};
         },
         "no Comparer"},
        {"string comparer", [](Shape& s) { s.comparer = Shape::StringComparer; },
         "Comparer is not an object"},
        {"negative HashSize", [](Shape& s) { s.hashSize = -1; }, "negative"},
        {"pairs with HashSize 0", [](Shape& s) { s.hashSize = 0; }, "HashSize 0"},
        {"buckets without pairs", [](Shape& s) { s.pairsNull = true; }, "no KeyValuePairs"},
        {"null key", [](Shape& s) { s.pairs[0].key = N(); }, "null key"},
        {"int key", [](Shape& s) { s.pairs[0].key = I(1); }, "key is not a string"},
        {"duplicate key", [](Shape& s) { s.pairs[1].key = S("a"); }, "appears twice"},
        {"Double value", [](Shape& s) { s.pairs[0].value = Dbl(); }, "Double"},
        {"value is the comparer", [](Shape& s) { s.pairs[0].value = RefTo(40); },
         "not a number or a string"},
        {"dangling reference", [](Shape& s) { s.pairs[0].value = RefTo(555); },
         "reference to object 555"},
        {"bad UTF-8", [](Shape& s) { s.pairs[0].key = S("\xC3"); }, "not valid UTF-8"},
        {"object id 0", [](Shape& s) { s.beforeEnd = Bytes().String(0, "x").b; }, "object id 0"},
        {"id defined twice", [](Shape& s) { s.beforeEnd = Bytes().String(40, "x").b; },
         "defined twice"},
        {"primitive at top level", [](Shape& s) { s.beforeEnd = Bytes().Int(1).b; },
         "unexpected record type 8"},
        {"null run record",
         [](Shape& s) {
             // Record 13 stands for a run of nulls, with 2 as its count, placed where a single
             // member value belongs.
             s.pairs[0].value = RawBytes({13, 2});
         },
         "unexpected record type 13"},
    };
    // Proves the untouched baseline is readable; otherwise every case below could fail for a
    // reason unrelated to its tweak.
    ASSERT_TRUE(Nrbf::Read(Build(TwoPairs())).image) << Nrbf::Read(Build(TwoPairs())).error;
    for (const Case& c : cases) {
        Shape s = TwoPairs();
        c.tweak(s);
        auto read = Nrbf::Read(Build(s));
        EXPECT_FALSE(read.image) << c.what;
        EXPECT_NE(read.error.find(c.message), std::string::npos)
            << c.what << ": got \"" << read.error << "\"";
    }
}

TEST(Nrbf, RejectsOversizedCountsBeforeAllocating) {
    auto five = nrbf_test::ReadBytes(kVectors + "/five.sav");
    // Overwrites bytes in a copy without changing its size. The offsets below are tied to the
    // exact layout of five.sav, so replacing that vector means finding them again.
    auto patched = [&](size_t offset, std::vector<uint8_t> with) {
        auto b = five;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<long>(offset));
        return Nrbf::Read(b);
    };
    // The pair array's length, then the first key's length prefix, then the dictionary's
    // member count.
    auto read = patched(0x4B9, {0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_FALSE(read.image);
    EXPECT_NE(read.error.find("array length 2147483647"), std::string::npos) << read.error;
    read = patched(0x4B9, {0xFF, 0xFF, 0xFF, 0xFF});
    EXPECT_NE(read.error.find("array length -1"), std::string::npos) << read.error;
    // Four groups of seven bits plus four more make 32 one-bits, the largest unsigned 32-bit
    // length.
    read = patched(0x6A4, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
    EXPECT_NE(read.error.find("string length 4294967295"), std::string::npos) << read.error;
    // 28 one-bits are 268435455: an acceptable length in itself, but far more than the file has
    // left.
    read = patched(0x6A4, {0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_NE(read.error.find("runs past the end"), std::string::npos) << read.error;
    // All five bytes have the continuation bit set, so the prefix does not end where it must.
    read = patched(0x6A4, {0x81, 0x81, 0x81, 0x81, 0x81});
    EXPECT_NE(read.error.find("longer than 5 bytes"), std::string::npos) << read.error;
    read = patched(0x252, {0xFF, 0xFF, 0xFF, 0x7F});
    EXPECT_NE(read.error.find("declares 2147483647 members"), std::string::npos) << read.error;
}

TEST(Nrbf, RejectsDeepNesting) {
    // Records inline in records, far deeper than this class goes.
    Names n;
    Bytes b;
    b.U8(0).I32(1).I32(-1).I32(1).I32(0);
    b.U8(12).I32(2).Str("Assembly-CSharp");
    // Each record's only member is the record after it, and the last has no value at all. The
    // depth limit therefore has to stop the reader before it runs out of input.
    for (int i = 0; i < 1000; ++i)
        ClassRecord(b, i + 1, "SteamCloudPrefs", {{"dict", 2, 0, ""}}, 2);
    auto read = Nrbf::Read(b.b);
    EXPECT_FALSE(read.image);
    EXPECT_NE(read.error.find("nested too deeply"), std::string::npos) << read.error;
}

TEST(Nrbf, SurvivesEveryTruncationAndByteFlipOfTheVectors) {
    for (const char* name : {"empty", "five"}) {
        auto bytes = nrbf_test::ReadBytes(kVectors + "/" + name + ".sav");
        // Stops one short of the full size, so even a file lacking only its end record must be
        // refused with a message.
        for (size_t length = 0; length < bytes.size(); ++length) {
            auto read = Nrbf::Read(std::span(bytes.data(), length));
            ASSERT_FALSE(read.image) << name << " cut at " << length;
            ASSERT_FALSE(read.error.empty());
        }
        for (size_t i = 0; i < bytes.size(); ++i) {
            // These are XOR masks, not replacement values: 00 leaves the file intact, 01 and 80
            // flip one bit, 7F flips the lower seven and FF all eight.
            for (uint8_t with : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
                auto b = bytes;
                b[i] ^= with;
                auto read = Nrbf::Read(b);
                // A flip may still give a readable file, for instance with another number in it,
                // so either outcome passes as long as a failure explains itself.
                EXPECT_TRUE(read.image || !read.error.empty());
            }
        }
    }
}
