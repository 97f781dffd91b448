// Round trips between our reader and writer and the runtime's own BinaryFormatter (Mono), when
// mcs and mono are installed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "game/services/nrbf.h"
#include "game/services/steam_cloud_prefs.h"
#include "nrbf_test_util.h"
#include "shell.h"

using game::Nrbf;
using game::SteamDictionary;
using game::SteamEntry;
using game::SteamValue;
using Text = std::optional<std::string>;

namespace {

using shell::Quoted;

// Two lowercase digits per byte, so keys and texts holding tabs, newlines or bytes above 0x7F
// still fit in one field of a tab-separated line. Reading the bytes as unsigned char keeps the
// table index in range: 0xE9 gives c >> 4 = 14 and c & 15 = 9, so "e9".
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Writes the bit pattern, not the number, so that -0.0f ("80000000") stays apart from 0.0f and NaN
// payloads can be compared exactly.
std::string FloatBits(float f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", std::bit_cast<uint32_t>(f));
    return buf;
}

// The store's calls, replayed in C# by the interop program and here on a SteamDictionary.
struct Op {
    enum Kind { Set, Delete, Clear } kind;
    std::string key;
    // Read for Set alone; Delete and Clear carry a 0 here as filler.
    SteamValue value;
};

// One line of the script that the interop program replays: the call or value kind, the key in hex,
// then the value. {Set, "a", 1} becomes "int", "61" and "1" with tabs between them. A null text
// has no third field, which keeps it apart from an empty text, whose third field is there but
// empty.
std::string OpLine(const Op& op) {
    switch (op.kind) {
        case Op::Clear:
            return "clear";
        case Op::Delete:
            return "delete\t" + Hex(op.key);
        case Op::Set:
            break;
    }
    const std::string key = Hex(op.key);
    if (const int32_t* i = std::get_if<int32_t>(&op.value))
        return "int\t" + key + "\t" + std::to_string(*i);
    if (const float* f = std::get_if<float>(&op.value))
        return "float\t" + key + "\t" + FloatBits(*f);
    const auto& text = std::get<Text>(op.value);
    return text ? "string\t" + key + "\t" + Hex(*text) : "null\t" + key;
}

// Replays the calls in their given order. The order matters beyond the final contents, since
// RoundTrip compares the saved bytes with those the runtime produces for the same sequence.
SteamDictionary Apply(const std::vector<Op>& ops) {
    SteamDictionary dict;
    for (const Op& op : ops) {
        if (op.kind == Op::Set) dict.Set(op.key, op.value);
        if (op.kind == Op::Delete) dict.Remove(op.key);
        if (op.kind == Op::Clear) dict.Clear();
    }
    return dict;
}

// What the interop program prints for a store: hex lines sorted by key bytes.
std::string Listing(const SteamDictionary& dict) {
    // The entries come in the store's own order, so they are sorted here to match the program's
    // output.
    auto entries = nrbf_test::SortedByKey(dict.ToImage().entries);
    std::string out;
    for (const SteamEntry& e : entries) {
        const std::string key = Hex(e.key);
        if (const int32_t* i = std::get_if<int32_t>(&e.value)) {
            out += "int\t" + key + "\t" + std::to_string(*i) + "\n";
        } else if (const float* f = std::get_if<float>(&e.value)) {
            out += "float\t" + key + "\t" + FloatBits(*f) + "\n";
        } else if (const auto& text = std::get<Text>(e.value); text) {
            out += "string\t" + key + "\t" + Hex(*text) + "\n";
        } else {
            // Unlike the script line from OpLine, a null is listed with a trailing tab; the
            // comparison is on the whole text, so this must match what the program prints.
            out += "null\t" + key + "\t\n";
        }
    }
    return out;
}

// Test data from its own generator.
engine::RandomSource& Rng() {
    // One generator shared by the helpers below. Its state carries over from call to call, so
    // adding or reordering a draw changes the data that follows it.
    static engine::RandomSource rng;
    return rng;
}

// Gives 0 to below - 1. A below of 0 would divide by zero, so callers check that a list has
// elements before drawing an index from it.
uint32_t Draw(uint32_t below) {
    return static_cast<uint32_t>(Rng().NextU64() % below);
}

std::string RandomText(bool mayBeLong) {
    // Whole characters only, so any sequence of them is valid UTF-8. The tab and the newline show
    // why the line formats need hex.
    static const char* pieces[] = {"a", "Z", "0", " ", "\t", "金", "币", "é", "😀", "\n", "_"};
    size_t length = Draw(12);
    // One text in twelve grows to at least 130 bytes and one in forty to at least 16390, past the
    // points where the length prefix takes a second byte (128) and a third (16384).
    if (mayBeLong && Draw(12) == 0) length = 130 + Draw(40);
    if (mayBeLong && Draw(40) == 0) length = 16390 + Draw(100);
    std::string s;
    // The length is a minimum in bytes, not characters: with 11 of 12 bytes filled, a four-byte
    // emoji still goes in whole and the text ends at 15.
    while (s.size() < length)
        s += pieces[Draw(std::size(pieces))];
    return s;
}

SteamValue RandomValue() {
    // Values that a conversion through decimal text or arithmetic could alter: negative zero,
    // infinities, NaNs with different payloads, denormals and the largest finite float.
    static const float unusual[] = {-0.0f,
                                    std::numeric_limits<float>::infinity(),
                                    -std::numeric_limits<float>::infinity(),
                                    std::bit_cast<float>(0x7FC00000u),
                                    std::bit_cast<float>(0x7F800001u),  // signalling NaN
                                    std::bit_cast<float>(0xFFD0BEEFu),
                                    std::numeric_limits<float>::denorm_min(),
                                    std::bit_cast<float>(0x807FFFFFu),
                                    std::numeric_limits<float>::max()};
    switch (Draw(6)) {
        case 0:
            // The full 32-bit range by way of uint32_t; the next case stays within -100 to 99.
            return static_cast<int32_t>(static_cast<uint32_t>(Rng().NextU64()));
        case 1:
            return static_cast<int32_t>(Draw(200)) - 100;
        case 2:
            return std::bit_cast<float>(static_cast<uint32_t>(Rng().NextU64()));
        case 3:
            return unusual[Draw(std::size(unusual))];
        case 4:
            return Text(RandomText(true));
        default:
            // The default-constructed optional is the null text, which is different from an empty
            // one.
            return Text();
    }
}

std::vector<Op> RandomOps() {
    std::vector<Op> ops;
    std::vector<std::string> keys;
    const int count = 5 + static_cast<int>(Draw(60));
    for (int i = 0; i < count; ++i) {
        uint32_t roll = Draw(100);
        // Out of 100 rolls, 20 delete a key used earlier, 3 delete a fresh text, 2 clear, 15 set
        // an earlier key again and 60 add a new one. While no key has been used, the first group
        // falls into the fresh-text delete and the fourth into the new-key branch.
        if (roll < 20 && !keys.empty()) {
            // Keys stay in the list after a Delete or a Clear, so this may name a key the store no
            // longer holds, and a later Set may bring one back.
            ops.push_back({Op::Delete, keys[Draw(keys.size())], 0});
        } else if (roll < 23) {
            ops.push_back({Op::Delete, RandomText(false), 0});
        } else if (roll < 25) {
            ops.push_back({Op::Clear, "", 0});
        } else if (roll < 40 && !keys.empty()) {
            ops.push_back({Op::Set, keys[Draw(keys.size())], RandomValue()});
        } else {
            keys.push_back(RandomText(true));
            ops.push_back({Op::Set, keys.back(), RandomValue()});
        }
    }
    return ops;
}

// Every value kind and string length that matters, with slot reuse and a clear.
std::vector<Op> EdgeOps() {
    std::vector<Op> ops;
    ops.push_back({Op::Set, "gone", 1});
    ops.push_back({Op::Clear, "", 0});
    // The lengths on both sides of a change in prefix size. The prefix holds seven bits of length
    // per byte, so 127 takes one byte, 128 and 16383 take two, and 16384 takes three.
    for (size_t length : {0u, 1u, 127u, 128u, 16383u, 16384u, 20000u})
        ops.push_back({Op::Set, std::string(length, 'k'), Text(std::string(length, 'v'))});
    std::string gold;
    // 50 characters but 150 bytes of UTF-8: a prefix that counted characters would fit in one
    // byte, while the right one needs two.
    for (int i = 0; i < 50; ++i)
        gold += "金";
    ops.push_back({Op::Set, gold, Text(gold)});
    ops.push_back({Op::Set, "min", std::numeric_limits<int32_t>::min()});
    ops.push_back({Op::Set, "max", std::numeric_limits<int32_t>::max()});
    ops.push_back({Op::Set, "-0", -0.0f});
    ops.push_back({Op::Set, "nan payload", std::bit_cast<float>(0x7FA00001u)});
    ops.push_back({Op::Set, "signalling", std::bit_cast<float>(0xFF800123u)});
    ops.push_back({Op::Set, "denormal", std::numeric_limits<float>::denorm_min()});
    ops.push_back({Op::Set, "inf", std::numeric_limits<float>::infinity()});
    ops.push_back({Op::Set, "none", Text()});
    ops.push_back({Op::Set, "empty", Text("")});
    ops.push_back({Op::Delete, "min", 0});
    // "k" is the one-letter key from the loop above. It is freed after "min", so the next
    // insertion takes its slot first; swapping the two deletes would change which slot is reused.
    ops.push_back({Op::Delete, "k", 0});
    ops.push_back({Op::Set, "reuses k's slot", 5});
    ops.push_back({Op::Set, "max", Text("now a text")});
    return ops;
}

// The interop program is compiled once for the suite and its path and state are kept in static
// members. Each test then skips if the tools are missing, or fails with the compiler's log if the
// build failed.
class NrbfInteropTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (shell::Run("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1") != 0) {
            skip_ = "mcs and mono are not on PATH (Debian: mono-mcs, mono-runtime)";
            return;
        }
        // The process id keeps test processes running side by side out of each other's folder.
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("pairlane_interop_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        // The save file names the assembly "Assembly-CSharp", so the program must carry that name.
        exe_ = (dir_ / "Assembly-CSharp.exe").string();
        std::string log;
        const std::string source = PAIRLANE_SOURCE_DIR "/tests/interop/SaveInterop.cs";
        built_ = shell::Run("mcs -out:" + Quoted(exe_) + " " + Quoted(source) + " 2>&1", &log) == 0;
        buildLog_ = log;
    }
    static void TearDownTestSuite() {
        // The path is still empty when the suite was skipped, and then there is nothing to remove.
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }
    void SetUp() override {
        if (!skip_.empty()) GTEST_SKIP() << skip_;
        ASSERT_TRUE(built_) << buildLog_;
    }

    static std::string Path(const std::string& name) { return (dir_ / name).string(); }

    static int Mono(const std::string& args, std::string* out = nullptr) {
        // Error output is merged into out, so a failing run explains itself; anything the runtime
        // prints there also ends up in a listing. The arguments go to the shell as given, so
        // callers quote their paths.
        return shell::Run("mono " + Quoted(exe_) + " " + args + " 2>&1", out);
    }

    static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // another process opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    // Both directions for one sequence of calls.
    static void RoundTrip(const std::vector<Op>& ops, const std::string& name) {
        SteamDictionary dict = Apply(ops);
        auto ours = Nrbf::Write(dict.ToImage());
        ASSERT_EQ(ours.error, "");

        // Ours, read by the runtime.
        const std::string ourFile = Path(name + ".ours.sav");
        WriteFile(ourFile, ours.bytes);
        std::string listing;
        ASSERT_EQ(Mono("readhex " + Quoted(ourFile), &listing), 0) << listing;
        EXPECT_EQ(listing, Listing(dict));

        // The runtime's, for the same calls: the same bytes, read by us to the same entries.
        std::string lines;
        for (const Op& op : ops)
            lines += OpLine(op) + "\n";
        const std::string opsFile = Path(name + ".ops");
        std::ofstream(opsFile, std::ios::binary) << lines;
        const std::string theirFile = Path(name + ".mono.sav");
        std::string out;
        ASSERT_EQ(Mono("writehex " + Quoted(opsFile) + " " + Quoted(theirFile), &out), 0) << out;
        auto theirs = nrbf_test::ReadBytes(theirFile);
        // Stricter than comparing entries: the layout and the order of the records must agree as
        // well.
        EXPECT_EQ(theirs, ours.bytes);
        auto read = Nrbf::Read(theirs);
        ASSERT_TRUE(read.image) << read.error;
        EXPECT_EQ(read.image->entries, dict.ToImage().entries);

        // With equal strings made one object, the runtime writes references; same entries.
        const std::string internedFile = Path(name + ".interned.sav");
        ASSERT_EQ(
            Mono("writehex " + Quoted(opsFile) + " " + Quoted(internedFile) + " intern", &out), 0)
            << out;
        // Only the entries are compared this time, because a file with references has different
        // bytes from ours.
        read = Nrbf::Read(nrbf_test::ReadBytes(internedFile));
        ASSERT_TRUE(read.image) << read.error;
        EXPECT_EQ(read.image->entries, dict.ToImage().entries);
    }

    static inline std::string skip_;
    static inline std::filesystem::path dir_;
    static inline std::string exe_;
    static inline bool built_ = false;
    static inline std::string buildLog_;
};

TEST_F(NrbfInteropTest, VectorsComeOutOfTheRuntimeAsCommitted) {
    for (const char* name : {"empty", "five", "thousand"}) {
        SCOPED_TRACE(name);
        const std::string out = Path(std::string(name) + ".sav");
        std::string log;
        ASSERT_EQ(
            Mono("write " + Quoted(nrbf_test::kVectors + "/" + name + ".input") + " " + Quoted(out),
                 &log),
            0)
            << log;
        EXPECT_EQ(nrbf_test::ReadBytes(out),
                  nrbf_test::ReadBytes(nrbf_test::kVectors + "/" + name + ".sav"));
    }
}

TEST_F(NrbfInteropTest, EdgeValuesRoundTripBothWays) {
    RoundTrip(EdgeOps(), "edge");
    // This store and the two after it end without entries but get there differently: no call at
    // all, an insertion undone by a delete, and a clear repeated on a store already empty.
    RoundTrip({}, "never-filled");
    RoundTrip({{Op::Set, "a", 1}, {Op::Delete, "a", 0}}, "emptied");
    RoundTrip({{Op::Set, "a", 1}, {Op::Clear, "", 0}, {Op::Clear, "", 0}}, "cleared");
}

TEST_F(NrbfInteropTest, RandomStoresRoundTripBothWays) {
    // A fixed seed makes the same 24 stores on each run, so the store number in a failure's trace
    // is enough to reproduce it.
    Rng().InitState(20240611);
    for (int i = 0; i < 24; ++i) {
        SCOPED_TRACE("store " + std::to_string(i));
        RoundTrip(RandomOps(), "random" + std::to_string(i));
        // A failed ASSERT inside RoundTrip returns from that function alone, so the loop has to
        // stop itself.
        if (HasFatalFailure()) return;
    }
}

TEST_F(NrbfInteropTest, RuntimeRejectsWhatOurReaderRejectsForTheSameReason) {
    // Invalid UTF-8 in a key: both refuse the whole file.
    SteamDictionary dict;
    dict.Set("k", 1);
    auto bytes = Nrbf::Write(dict.ToImage()).bytes;
    // The key's string record: type byte 6, the id 7 as four little-endian bytes, the length 1,
    // then the text. Searching for the whole record avoids hitting some other 'k' in the stream.
    const std::vector<uint8_t> key = {6, 7, 0, 0, 0, 1, 'k'};
    auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end());
    // Index 6 is the letter itself. 0xFF cannot occur in UTF-8, and as one byte replaces one byte
    // the length stays right, so the text is the only thing wrong with the file.
    at[6] = 0xFF;
    const std::string file = Path("bad-utf8.sav");
    WriteFile(file, bytes);
    EXPECT_NE(Mono("readhex " + Quoted(file)), 0);
    EXPECT_FALSE(Nrbf::Read(bytes).image);
}

}  // namespace
