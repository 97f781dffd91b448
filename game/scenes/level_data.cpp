/*
 * Reads the level file, checks it completely and keeps one loaded copy for the game.
 * CurrentLevelData loads on first use through LoadLevelData, which picks a file and passes its
 * text to ParseLevelData. Parsing goes down from the root object to modes and boards, and the
 * first broken rule throws a DataError that carries its place in the file. ParseLevelData turns
 * that into an error text, and LoadLevelData then falls back to the built-in levels, which pass
 * through the same parser. The path and the cached data are shared state behind one mutex.
 */
#include "game/scenes/level_data.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <limits>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/platform/files.h"

namespace game {
namespace {

using nlohmann::json;

// Thrown inside the parser only; ParseLevelData turns it into the result's message.
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Where a value sits in the file, for the message.
struct Where {
    std::string mode;  // object name, empty at the top
    int board = 0;     // 1-based, 0 when not in a board

    // Builds the place from the parts that are set. Mode "_ClassicEasy", board 3 and field "timer"
    // give: level data: mode "_ClassicEasy", board 3, field "timer". At the top level the mode is
    // empty, so "format" gives: level data: field "format".
    std::string Text(std::string_view field) const {
        std::string s = "level data";
        if (!mode.empty()) s += ": mode \"" + mode + "\"";
        if (board > 0) s += ", board " + std::to_string(board);
        if (!field.empty())
            s += (mode.empty() ? ": field \"" : ", field \"") + std::string(field) + "\"";
        return s;
    }
    // Never returns, so the code after a failed check may rely on the checked condition.
    [[noreturn]] void Fail(std::string_view field, const std::string& why) const {
        throw DataError(Text(field) + ": " + why);
    }
};

const char* TypeName(const json& v) {
    return v.type_name();
}

// Refuses unknown names so that a misspelt optional field, say "Hints" for "Hint", is reported
// instead of quietly leaving the default in force.
void CheckKeys(const json& obj, const std::set<std::string>& allowed, const Where& at) {
    for (auto it = obj.begin(); it != obj.end(); ++it)
        if (!allowed.count(it.key())) at.Fail(it.key(), "is not a known field");
}

// Returns a pointer into obj, valid only while that document lives. Null means an optional field
// is absent; a field written as JSON null is present, and the type checks of the callers refuse
// it.
const json* Field(const json& obj, const char* name, bool required, const Where& at) {
    auto it = obj.find(name);
    if (it == obj.end()) {
        if (required) at.Fail(name, "is missing");
        return nullptr;
    }
    return &*it;
}

// The fallback stands in only for an absent field; a value of the wrong type or size is an error.
// A number written as 3.0 counts as a float and is refused.
int IntField(const json& obj, const char* name, bool required, int fallback, const Where& at) {
    const json* v = Field(obj, name, required, at);
    if (!v) return fallback;
    if (!v->is_number_integer())
        at.Fail(name, std::string("must be a whole number, not ") + TypeName(*v));
    // The JSON library stores non-negative whole numbers as unsigned. Comparing in 64 bits before
    // the cast means 3000000000 is refused rather than wrapped into a negative int.
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            at.Fail(name, "is too large");
        return static_cast<int>(u);
    }
    // Parsed negative numbers arrive here, and are also range-checked at 64 bits before narrowing.
    auto i = v->get<int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
        at.Fail(name, "is out of range");
    return static_cast<int>(i);
}

float FloatField(const json& obj, const char* name, bool required, float fallback,
                 const Where& at) {
    const json* v = Field(obj, name, required, at);
    if (!v) return fallback;
    if (!v->is_number()) at.Fail(name, std::string("must be a number, not ") + TypeName(*v));
    double d = v->get<double>();
    // A coarse bound of ten days in seconds, 864000 either side of zero, applied to sizes as well
    // as times. The callers check the real range of each field.
    if (!std::isfinite(d) || std::abs(d) > BoardLimits::kMaxSeconds * 10)
        at.Fail(name, "is out of range");
    return static_cast<float>(d);
}

bool BoolField(const json& obj, const char* name, bool required, bool fallback, const Where& at) {
    const json* v = Field(obj, name, required, at);
    if (!v) return fallback;
    if (!v->is_boolean()) at.Fail(name, std::string("must be true or false, not ") + TypeName(*v));
    return v->get<bool>();
}

// An optional text that is absent comes back empty, just like one written as "". Callers that need
// content must test for it, as ParseMode does for GameModeName.
std::string StringField(const json& obj, const char* name, bool required, const Where& at) {
    const json* v = Field(obj, name, required, at);
    if (!v) return {};
    if (!v->is_string()) at.Fail(name, std::string("must be a text, not ") + TypeName(*v));
    return v->get<std::string>();
}

// The name must match ToString exactly, capitals included, and a mode left out of this list is
// reported as unknown. Gravity is recognised here, but no entry of kModeObjects plays it, so
// ParseBoard refuses it as a mismatch.
std::optional<GameMode> ModeByName(const std::string& name) {
    for (GameMode m :
         {GameMode::ClassicEasy, GameMode::ClassicMedium, GameMode::ClassicHard, GameMode::Gravity,
          GameMode::Explosion, GameMode::TimeChallenge, GameMode::NoMistake})
        if (name == ToString(m)) return m;
    return std::nullopt;
}

// Checks one board in dependency order: the size settles the tile count, the tile count limits the
// bombs and locked couples, and those limit the pictures. Moving a check above the values it uses
// would test defaults instead of the file.
BoardData ParseBoard(const json& v, GameMode expected, const Where& at) {
    if (!v.is_object()) at.Fail("", std::string("must be an object, not ") + TypeName(v));
    CheckKeys(v,
              {"Mode", "matrixSize", "rowItems", "columnItem", "sizeOfItem", "maxTypeOfItems",
               "timer", "timeb4Search", "isAutoSearch", "ArcadeExplosionItems",
               "ArcadeExplosionItemsLockedCouple"},
              at);
    BoardData b;
    std::string modeName = StringField(v, "Mode", true, at);
    auto mode = ModeByName(modeName);
    if (!mode) at.Fail("Mode", "\"" + modeName + "\" is not a mode");
    // The mode is written on the board as well as implied by the mode object that holds it, and
    // the two must agree.
    if (*mode != expected)
        at.Fail("Mode", "\"" + modeName + "\" does not match its mode object, which plays " +
                            ToString(expected));
    b.Mode = *mode;

    std::string sizeName = StringField(v, "matrixSize", true, at);
    auto size = MatrixSizeByName(sizeName);
    if (!size)
        at.Fail("matrixSize", "\"" + sizeName + "\" is not one of Custom, Small, Medium, Large");
    b.matrixSize = *size;
    bool custom = b.matrixSize == MatrixSize::Custom;
    // Size fields beside a preset would have no effect on the grid, so they are refused rather
    // than ignored.
    for (const char* f : {"rowItems", "columnItem", "sizeOfItem"})
        if (!custom && v.contains(f)) at.Fail(f, "is only for a Custom board");
    if (custom) {
        b.rowItems = IntField(v, "rowItems", true, 0, at);
        b.columnItem = IntField(v, "columnItem", true, 0, at);
        b.sizeOfItem = FloatField(v, "sizeOfItem", true, 0, at);
        // These bounds come before the size sums, so adding 2 to the counts cannot overflow.
        if (b.rowItems < 1 || b.rowItems > 64) at.Fail("rowItems", "must be 1 to 64");
        if (b.columnItem < 1 || b.columnItem > 64) at.Fail("columnItem", "must be 1 to 64");
        if (!(b.sizeOfItem > 0)) at.Fail("sizeOfItem", "must be above 0");
        // The two extra cells are the lane, one on each side. At 101 units, 7 rows need 9 * 101 =
        // 909 of the 910 available and fit, while 8 rows need 1010 and are refused.
        float w = (b.columnItem + 2) * b.sizeOfItem;
        float h = (b.rowItems + 2) * b.sizeOfItem;
        if (w > BoardLimits::kPlayWidth || h > BoardLimits::kPlayHeight)
            at.Fail("sizeOfItem", "a board of " + std::to_string(b.columnItem) + " x " +
                                      std::to_string(b.rowItems) +
                                      " cells with its lane does not fit the play area");
    }
    // The count comes from Grid(), which reads matrixSize and the Custom fields, so those must be
    // set by now.
    int tiles = b.TileCount();
    // Tiles are removed in pairs, so an odd count would leave one over. The message blames
    // rowItems or matrixSize, whichever the board really has in the file.
    if (tiles < 2 || tiles % 2 != 0)
        at.Fail(custom ? "rowItems" : "matrixSize",
                "the board has " + std::to_string(tiles) +
                    " tiles; it needs an even count of 2 or more");

    b.ArcadeExplosionItems = IntField(v, "ArcadeExplosionItems", false, 2, at);
    b.ArcadeExplosionItemsLockedCouple =
        IntField(v, "ArcadeExplosionItemsLockedCouple", false, 1, at);
    if (b.ArcadeExplosionItems < 0 || b.ArcadeExplosionItems > tiles)
        at.Fail("ArcadeExplosionItems", "must be 0 to the tile count");
    // Only Explosion deals locked tiles; elsewhere the default of an absent field is never used.
    bool lockedGiven = v.contains("ArcadeExplosionItemsLockedCouple");
    // The limit is below half the tiles, which leaves at least one pair unlocked: with 40 tiles
    // there are 20 pairs, and at most 19 may be locked.
    if ((lockedGiven || b.Mode == GameMode::Explosion) &&
        (b.ArcadeExplosionItemsLockedCouple < 0 ||
         b.ArcadeExplosionItemsLockedCouple >= tiles / 2)) {
        // The default of 1 fails only on a 2-tile Explosion board, where half the count is 1. The
        // message then points at the board size, because the locked field is not there to be
        // corrected.
        if (!lockedGiven)
            at.Fail(custom ? "rowItems" : "matrixSize",
                    "the board has " + std::to_string(tiles) +
                        " tiles, too few for the default of 1 locked couple "
                        "(\"ArcadeExplosionItemsLockedCouple\" is not in the file)");
        at.Fail("ArcadeExplosionItemsLockedCouple", "must be 0 to less than half the tile count");
    }

    b.maxTypeOfItems = IntField(v, "maxTypeOfItems", true, 0, at);
    if (b.maxTypeOfItems < 1) at.Fail("maxTypeOfItems", "must be at least 1 picture");
    // Only the check uses the capped number; the board keeps the value as written. A request for
    // 100 pictures is therefore judged as 40.
    int chosen = std::min(b.maxTypeOfItems, BoardLimits::kPictures);
    int pairs = tiles / 2;
    // Locked couples are taken off the pairs that must cover the pictures. An Explosion board of
    // 40 tiles with 1 locked couple has 20 - 1 = 19 pairs left, so 19 pictures pass and 20 are
    // refused.
    if (b.Mode == GameMode::Explosion) pairs -= b.ArcadeExplosionItemsLockedCouple;
    if (chosen > pairs)
        at.Fail("maxTypeOfItems", std::to_string(b.maxTypeOfItems) + " pictures do not fit in " +
                                      std::to_string(pairs) + " pairs of tiles");

    b.timer = FloatField(v, "timer", true, 0, at);
    // Zero is refused here, whereas timeb4Search below may be zero.
    if (!(b.timer > 0) || b.timer > BoardLimits::kMaxSeconds)
        at.Fail("timer", "must be above 0 and at most a day");
    b.timeb4Search = FloatField(v, "timeb4Search", false, 10, at);
    if (b.timeb4Search < 0 || b.timeb4Search > BoardLimits::kMaxSeconds)
        at.Fail("timeb4Search", "must be 0 or more and at most a day");
    b.isAutoSearch = BoolField(v, "isAutoSearch", false, true, at);
    return b;
}

// The object name and mode come from the kModeObjects entry, not from the file, so the parsed mode
// always agrees with the table.
ModeData ParseMode(const json& v, const ModeObjectInfo& info) {
    Where at{info.objectName, 0};
    if (!v.is_object()) at.Fail("", std::string("must be an object, not ") + TypeName(v));
    CheckKeys(v, {"GameModeName", "Message", "isTimeChallenge", "Hint", "Swap", "levels"}, at);
    ModeData m;
    m.objectName = info.objectName;
    m.mode = info.mode;
    m.GameModeName = StringField(v, "GameModeName", true, at);
    if (m.GameModeName.empty() || m.GameModeName.size() > 64)
        at.Fail("GameModeName", "must be 1 to 64 characters");
    m.Message = StringField(v, "Message", false, at);
    m.isTimeChallenge = BoolField(v, "isTimeChallenge", false, false, at);
    // The fallbacks here repeat the defaults of ModeData, so a change to one belongs in the other
    // too.
    m.Hint = IntField(v, "Hint", false, 9, at);
    m.Swap = IntField(v, "Swap", false, 15, at);
    if (m.Hint < 0) at.Fail("Hint", "must be 0 or more");
    if (m.Swap < 0) at.Fail("Swap", "must be 0 or more");
    const json* levels = Field(v, "levels", true, at);
    if (!levels->is_array())
        at.Fail("levels", std::string("must be a list, not ") + TypeName(*levels));
    // An empty list is refused, so an accepted mode has at least a level 1.
    if (levels->empty() || levels->size() > static_cast<size_t>(BoardLimits::kMaxLevelsPerMode))
        at.Fail("levels",
                "must hold 1 to " + std::to_string(BoardLimits::kMaxLevelsPerMode) + " boards");
    // The list order is the level order. The message counts boards from 1, so index 0 is reported
    // as board 1.
    for (size_t k = 0; k < levels->size(); ++k)
        m.Levels.push_back(
            ParseBoard((*levels)[k], info.mode, Where{info.objectName, static_cast<int>(k + 1)}));
    return m;
}

// Returns complete data or throws; there is no partly filled result.
LevelData ParseChecked(std::string_view text) {
    Where top;
    // Tested before parsing, so an oversized text costs no parsing work. Exactly 1048576 bytes
    // still pass.
    if (text.size() > BoardLimits::kMaxFileBytes) top.Fail("", "the file is larger than 1 MiB");
    json root;
    try {
        // The library's own exception is turned into a DataError, so syntax errors read like the
        // other messages.
        root = json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        top.Fail("", std::string("not valid JSON (") + e.what() + ")");
    }
    if (!root.is_object()) top.Fail("", "the file must hold one object");
    CheckKeys(root, {"format", "modes"}, top);
    // A file without "format" is taken as format 1.
    if (root.contains("format") && IntField(root, "format", false, 1, top) != 1)
        top.Fail("format", "only format 1 is known");
    const json* modes = Field(root, "modes", true, top);
    if (!modes->is_object())
        top.Fail("modes", std::string("must be an object, not ") + TypeName(*modes));
    // This pass finds names that should not be there; the loop over kModeObjects below finds names
    // that are missing. Together they demand exactly the modes of the table.
    for (auto it = modes->begin(); it != modes->end(); ++it) {
        bool known = false;
        for (const auto& info : kModeObjects)
            known = known || it.key() == info.objectName;
        if (!known)
            top.Fail("modes", "\"" + it.key() + "\" is not a mode object of the play scene");
    }
    LevelData data;
    std::set<std::string> names;
    // Walking the table rather than the file puts the modes in table order, however the file
    // arranges them.
    for (const auto& info : kModeObjects) {
        auto it = modes->find(info.objectName);
        if (it == modes->end())
            top.Fail("modes", std::string("mode \"") + info.objectName + "\" is missing");
        ModeData m = ParseMode(*it, info);
        // insert reports false for a name already in the set. This happens before the move below,
        // while m still owns its name.
        if (!names.insert(m.GameModeName).second)
            Where{info.objectName, 0}.Fail("GameModeName",
                                           "\"" + m.GameModeName +
                                               "\" is already the name of another mode; the stored "
                                               "progress of the two would mix");
        data.modes.push_back(std::move(m));
    }
    return data;
}

// An empty data means nothing has been loaded for the present path yet.
struct Current {
    std::mutex mutex;
    std::filesystem::path path;
    std::optional<LevelData> data;
};
// A local static is built on first call, so it is ready even when that call comes early during
// start-up.
Current& CurrentState() {
    static Current c;
    return c;
}

// Beside the running program, where the install puts it (and the build tree mirrors that); never
// an absolute path fixed at build time, so a moved or copied installation reads its own copy.
std::vector<std::filesystem::path> SearchPaths() {
    std::vector<std::filesystem::path> out;
    std::filesystem::path exe = engine::ExecutablePath();
    // Without a known program path the list stays empty, and LoadLevelData goes on to the built-in
    // levels. Normalising folds "bin/../share" into "share" by text alone, without looking at the
    // disk.
    if (!exe.empty())
        out.push_back(
            (exe.parent_path() / PAIRLANE_DATA_FROM_BIN / "levels.json").lexically_normal());
    return out;
}

}  // namespace

// Computed afresh on each call, and Columns, Rows, CellSize and TileCount all go through it. The
// Custom values are passed with columns before rows, the reverse of their order in BoardData.
MatrixGeometry BoardData::Grid() const {
    // The parser admits only the enumeration's values, so a grid is always there.
    return GridOf(matrixSize, {columnItem, rowItems, sizeOfItem}).value_or(MatrixGeometry{});
}

// Matches the object name, not GameModeName. The pointer leads into modes and holds only while
// that vector is unchanged; an unknown name gives null.
const ModeData* LevelData::Find(std::string_view objectName) const {
    for (const ModeData& m : modes)
        if (m.objectName == objectName) return &m;
    return nullptr;
}

// DataError must be caught first, since it is itself a std::exception and its text already starts
// with "level data". Other failures, such as running out of memory, get that prefix added. On
// either path data stays empty, because the assignment never took place.
LevelDataResult ParseLevelData(std::string_view json) {
    LevelDataResult r;
    try {
        r.data = ParseChecked(json);
    } catch (const DataError& e) {
        r.error = e.what();
    } catch (const std::exception& e) {
        r.error = std::string("level data: ") + e.what();
    }
    return r;
}

const LevelData& BuiltinLevelData() {
    // The initialiser runs once, on first use, and the returned reference stays valid for the rest
    // of the program.
    static const LevelData data = [] {
        LevelDataResult r = ParseLevelData(BuiltinLevelDataJson());
        // The compiled-in copy is checked by the tests; a broken one is a build fault.
        if (!r) {
            Log::Error(r.error);
            // With no modes in it, Find answers null for every name.
            return LevelData{};
        }
        return std::move(*r.data);
    }();
    return data;
}

// An explicit path is the only candidate when given. The first candidate that is tried settles the
// matter: if it cannot be read or is refused, the built-in levels are returned without looking
// further.
LevelData LoadLevelData(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> candidates;
    if (!file.empty())
        candidates.push_back(file);
    else
        candidates = SearchPaths();
    for (const auto& path : candidates) {
        std::error_code ec;
        // Only searched places may be absent without an error. A missing explicit file goes on to
        // the read, so the log tells the user that the chosen path failed.
        if (file.empty() && !std::filesystem::exists(path, ec)) continue;
        std::string readError;
        auto bytes = engine::ReadFileBytes(path, BoardLimits::kMaxFileBytes + 1, &readError);
        if (!bytes) {
            Log::Error("level data: cannot read " + path.string() + " (" + readError +
                       "); using the built-in levels");
            return BuiltinLevelData();
        }
        // The view borrows from bytes, which must outlive the parse; the result holds its own
        // strings.
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        LevelDataResult r = ParseLevelData(text);
        if (!r) {
            Log::Error(r.error + " (in " + path.string() + "); using the built-in levels");
            return BuiltinLevelData();
        }
        Log::Info("level data: " + path.string());
        return std::move(*r.data);
    }
    // Reached only when the search found no existing file.
    Log::Info("level data: no levels.json found; using the built-in levels");
    return BuiltinLevelData();
}

// Nothing is loaded here; the next CurrentLevelData call reads the new path. Clearing the data
// ends the life of what earlier calls returned by reference, so set the path before other code
// holds on to levels. Setting the same path again forces a fresh read.
void SetLevelDataPath(const std::filesystem::path& file) {
    Current& c = CurrentState();
    std::lock_guard lock(c.mutex);
    c.path = file;
    c.data.reset();
}

// The lock is held during the load, so two first callers cannot both load. LoadLevelData therefore
// must not call back into this function or SetLevelDataPath, as the mutex is not recursive. The
// lock is released on return and does not cover later use of the reference.
const LevelData& CurrentLevelData() {
    Current& c = CurrentState();
    std::lock_guard lock(c.mutex);
    if (!c.data) c.data = LoadLevelData(c.path);
    return *c.data;
}

}  // namespace game
