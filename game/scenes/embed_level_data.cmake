# Writes the compiled-in copy of the level data: the data file's bytes as a raw string literal.
# cmake -DINPUT=levels.json -DOUTPUT=level_data_builtin.cpp -P embed_level_data.cmake
file(READ "${INPUT}" text)
set(delimiter "levels")
string(FIND "${text}" ")${delimiter}\"" clash)
if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${INPUT} holds the sequence )${delimiter}\" that ends the literal")
endif()
file(WRITE "${OUTPUT}.tmp"
"// Made at build time from game/data/levels.json by game/scenes/embed_level_data.cmake.
#include \"game/scenes/level_data.h\"

namespace game {

// The data file's text, so the game starts even when the file is missing or refused.
std::string_view BuiltinLevelDataJson() {
    static constexpr std::string_view kText = R\"${delimiter}(${text})${delimiter}\";
    return kText;
}

}  // namespace game
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
