// pairlane-sav: looks into and edits the key-value store's save file.
//
//   pairlane-sav dump FILE                  one "TYPE<TAB>KEY<TAB>VALUE" line per entry, by key
//   pairlane-sav set FILE TYPE KEY [VALUE]  TYPE int, float, string, or null (VALUE ignored)
//   pairlane-sav delete FILE KEY
//
// set and delete create FILE when it is absent and replace it atomically. They change the
// dictionary the way the store does (a new key takes the slot freed last), so the file stays
// what the store itself would have written after the same calls.
//
// A VALUE or KEY that begins with '-' and is not a number goes after "--" (set F float k -- -inf).
// Exit status: 0 on success, 1 when FILE cannot be read, parsed or written, 2 for bad arguments.
// Keys and texts are printed as they are, tabs and line breaks included.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/platform/files.h"
#include "game/services/nrbf.h"
#include "game/services/save_load_file.h"
#include "game/services/steam_cloud_prefs.h"
#include "game/version.h"

namespace {

constexpr int kFileError = 1;
constexpr int kUsageError = 2;

struct Failure {
    int code;
    std::string message;
};

// The store in FILE; an empty one when FILE does not exist and `mayBeAbsent`.
game::SteamDictionary Load(const std::string& file, bool mayBeAbsent) {
    std::error_code ec;
    if (std::filesystem::status(file, ec).type() == std::filesystem::file_type::not_found) {
        if (mayBeAbsent) return {};
        throw Failure{kFileError, "cannot read " + file + ": no such file"};
    }
    std::string error;
    auto bytes = engine::ReadFileBytes(file, game::SaveLoadFile::kMaxFileBytes, &error);
    if (!bytes) throw Failure{kFileError, "cannot read " + file + ": " + error};
    game::Nrbf::ReadResult read = game::Nrbf::Read(*bytes);
    if (!read.image) throw Failure{kFileError, "cannot read " + file + ": " + read.error};
    return game::SteamDictionary::FromImage(*read.image);
}

void Store(const std::string& file, const game::SteamDictionary& dict) {
    game::Nrbf::WriteResult written = game::Nrbf::Write(dict.ToImage());
    if (!written.error.empty())
        throw Failure{kFileError, "cannot write " + file + ": " + written.error};
    std::string error;
    if (!engine::WriteFileAtomic(file, written.bytes, &error))
        throw Failure{kFileError, "cannot write " + file + ": " + error};
}

void Print(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void Dump(const std::string& file) {
    game::SteamDictImage image = Load(file, false).ToImage();
    std::sort(image.entries.begin(), image.entries.end(),
              [](const game::SteamEntry& a, const game::SteamEntry& b) { return a.key < b.key; });
    for (const game::SteamEntry& e : image.entries) {
        std::string type;
        std::string value;
        if (const int32_t* i = std::get_if<int32_t>(&e.value)) {
            type = "int";
            value = std::to_string(*i);
        } else if (const float* f = std::get_if<float>(&e.value)) {
            type = "float";
            char buf[64];
            // The shortest text that reads back to the same float.
            auto end = std::to_chars(buf, buf + sizeof buf, *f).ptr;
            value.assign(buf, end);
        } else if (const auto& text = std::get<std::optional<std::string>>(e.value); text) {
            type = "string";
            value = *text;
        } else {
            type = "null";
        }
        Print(type);
        Print("\t");
        Print(e.key);
        Print("\t");
        Print(value);
        Print("\n");
    }
}

game::SteamValue ParseValue(const std::string& type, const std::optional<std::string>& text) {
    if (type == "null") return std::optional<std::string>();
    if (!text) throw Failure{kUsageError, "a " + type + " needs a VALUE"};
    const char* begin = text->data();
    const char* end = begin + text->size();
    if (type == "int") {
        int32_t i = 0;
        auto [ptr, ec] = std::from_chars(begin, end, i);
        if (ec != std::errc() || ptr != end || text->empty())
            throw Failure{kUsageError, "not a 32-bit integer: " + *text};
        return i;
    }
    if (type == "float") {
        float f = 0;
        auto [ptr, ec] = std::from_chars(begin, end, f);
        if (ec != std::errc() || ptr != end || text->empty())
            throw Failure{kUsageError, "not a 32-bit float: " + *text};
        return f;
    }
    if (type == "string") {
        if (!game::Nrbf::IsValidUtf8(*text))
            throw Failure{kUsageError, "the text is not valid UTF-8"};
        return std::optional<std::string>(*text);
    }
    throw Failure{kUsageError, "TYPE must be int, float, string or null, not " + type};
}

}  // namespace

int Run(int argc, char** argv) {
    CLI::App app{"Looks into and edits the key-value store's save file.", "pairlane-sav"};
    app.set_version_flag("--version", std::string("pairlane-sav ") + game::kVersion);
    app.footer(
        "set and delete create FILE when it is absent and replace it atomically. A VALUE or KEY "
        "that begins with '-' and is not a number goes after \"--\". Exit status: 0 on "
        "success, 1 when FILE cannot be read, parsed or written, 2 for bad arguments.");
    app.require_subcommand(1);

    std::string file;
    std::string type;
    std::string key;
    std::optional<std::string> value;

    CLI::App* dump = app.add_subcommand("dump",
                                        "Print the entries, one TYPE<TAB>KEY<TAB>VALUE line each, "
                                        "sorted by key");
    dump->add_option("FILE", file, "the save file")->required();

    CLI::App* set = app.add_subcommand("set", "Store VALUE under KEY, creating FILE if needed");
    set->add_option("FILE", file, "the save file")->required();
    set->add_option("TYPE", type, "int, float, string or null")->required();
    set->add_option("KEY", key, "the key")->required();
    set->add_option("VALUE", value, "the value (not given for null)");

    CLI::App* erase = app.add_subcommand("delete", "Remove KEY, creating FILE if needed");
    erase->add_option("FILE", file, "the save file")->required();
    erase->add_option("KEY", key, "the key")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        int code = app.exit(e);
        return code == 0 ? 0 : kUsageError;
    }

    try {
        if (dump->parsed()) {
            Dump(file);
        } else if (set->parsed()) {
            if (!game::Nrbf::IsValidUtf8(key))
                throw Failure{kUsageError, "the key is not valid UTF-8"};
            game::SteamValue parsed = ParseValue(type, value);
            game::SteamDictionary dict = Load(file, true);
            dict.Set(key, std::move(parsed));
            Store(file, dict);
        } else if (erase->parsed()) {
            game::SteamDictionary dict = Load(file, true);
            dict.Remove(key);
            Store(file, dict);
        }
    } catch (const Failure& f) {
        std::fprintf(stderr, "pairlane-sav: %s\n", f.message.c_str());
        return f.code;
    }
    std::fflush(stdout);
    return 0;
}

int main(int argc, char** argv) {
    // Whatever else goes wrong (memory, the file system) ends with one line, not an abort.
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pairlane-sav: %s\n", e.what());
        return kFileError;
    }
}
