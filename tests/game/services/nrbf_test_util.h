#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/services/nrbf.h"

namespace nrbf_test {

inline const std::string kVectors = PAIRLANE_TEST_DATA_DIR "/nrbf";

// A fixture that cannot be opened ends the test with its path; an empty buffer would only
// surface later as a confusing mismatch, or as an index past the end.
inline std::ifstream OpenFixture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("test fixture missing or unreadable: " + path);
    return in;
}

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in = OpenFixture(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in = OpenFixture(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// "TYPE<TAB>KEY<TAB>VALUE" lines, as the vectors' insertion lists and listings carry them.
inline std::vector<game::SteamEntry> ParseLines(const std::string& text) {
    std::vector<game::SteamEntry> entries;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        size_t tab1 = line.find('\t');
        size_t tab2 = line.find('\t', tab1 + 1);
        std::string type = line.substr(0, tab1);
        std::string key = line.substr(tab1 + 1, tab2 - tab1 - 1);
        std::string value = line.substr(tab2 + 1);
        game::SteamEntry e{key, std::optional<std::string>()};
        if (type == "int") {
            e.value = std::stoi(value);
        } else if (type == "float") {
            float f = 0;
            std::from_chars(value.data(), value.data() + value.size(), f);
            e.value = f;
        } else if (type == "string") {
            e.value = std::optional<std::string>(value);
        }
        entries.push_back(e);
    }
    return entries;
}

inline std::vector<game::SteamEntry> SortedByKey(std::vector<game::SteamEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.key < b.key; });
    return entries;
}

}  // namespace nrbf_test
