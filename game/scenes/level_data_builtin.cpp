/*
 * Supplies the level data as JSON text inside the program, for use when no level file can be
 * loaded. BuiltinLevelData runs the text through the same parser as a file on disk, so an edit
 * here must keep all the parser's rules. A mistake shows up when the text is first parsed, not
 * when it is compiled.
 */
#include "game/scenes/level_data.h"

namespace game {

// The same text as game/data/levels.json (a test keeps the two equal), so the game starts even
// when the data file is missing or refused.
std::string_view BuiltinLevelDataJson() {
    // All six mode objects must be present under these names, each with its own GameModeName, and
    // one refused board rejects the whole text. Each mode lists 15 boards, level 1 first. Custom
    // boards carry their own size fields, which the presets must not have. The first board is 8
    // columns by 4 rows at 101 units: with the lane it takes 10 * 101 = 1010 by 6 * 101 = 606,
    // inside 1920 by 910. Its 32 tiles make 16 pairs, enough for 8 pictures. Fields left out, such
    // as the explosion counts on classic boards, take the parser's defaults.
    static constexpr std::string_view kText = R"levels(
{
  "format": 1,
  "modes": {
    "_ClassicEasy": {
      "GameModeName": "Classic Easy",
      "Message": "Join two matching tiles with a line of at most three straight segments.",
      "isTimeChallenge": false,
      "Hint": 9,
      "Swap": 15,
      "levels": [
        {"Mode": "ClassicEasy", "matrixSize": "Custom", "rowItems": 4, "columnItem": 8, "sizeOfItem": 101, "maxTypeOfItems": 8, "timer": 240, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Custom", "rowItems": 5, "columnItem": 8, "sizeOfItem": 101, "maxTypeOfItems": 10, "timer": 240, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Custom", "rowItems": 5, "columnItem": 10, "sizeOfItem": 101, "maxTypeOfItems": 12, "timer": 270, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Custom", "rowItems": 6, "columnItem": 10, "sizeOfItem": 101, "maxTypeOfItems": 14, "timer": 300, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 14, "timer": 360, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 16, "timer": 360, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 17, "timer": 350, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 18, "timer": 340, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 19, "timer": 330, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 20, "timer": 320, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 21, "timer": 320, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 22, "timer": 310, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 23, "timer": 300, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 24, "timer": 300, "timeb4Search": 8, "isAutoSearch": true},
        {"Mode": "ClassicEasy", "matrixSize": "Small", "maxTypeOfItems": 25, "timer": 290, "timeb4Search": 8, "isAutoSearch": true}
      ]
    },
    "_ClassicMedium": {
      "GameModeName": "Classic Medium",
      "Message": "Bigger boards and more pictures. Keep your combo going!",
      "isTimeChallenge": false,
      "Hint": 7,
      "Swap": 10,
      "levels": [
        {"Mode": "ClassicMedium", "matrixSize": "Small", "maxTypeOfItems": 20, "timer": 300, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Small", "maxTypeOfItems": 22, "timer": 300, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 20, "timer": 380, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 22, "timer": 375, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 23, "timer": 370, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 24, "timer": 365, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 25, "timer": 360, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 26, "timer": 350, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 26, "timer": 340, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 27, "timer": 330, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 28, "timer": 320, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 28, "timer": 315, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 29, "timer": 310, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 30, "timer": 305, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "ClassicMedium", "matrixSize": "Medium", "maxTypeOfItems": 30, "timer": 300, "timeb4Search": 10, "isAutoSearch": true}
      ]
    },
    "_ClassicHard": {
      "GameModeName": "Classic Hard",
      "Message": "The largest boards with thirty pictures. Watch the clock.",
      "isTimeChallenge": false,
      "Hint": 5,
      "Swap": 6,
      "levels": [
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 420, "timeb4Search": 15, "isAutoSearch": true},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 410, "timeb4Search": 15, "isAutoSearch": true},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 400, "timeb4Search": 15, "isAutoSearch": true},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 395, "timeb4Search": 15, "isAutoSearch": true},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 390, "timeb4Search": 15, "isAutoSearch": true},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 385, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 380, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 370, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 365, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 360, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 355, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 350, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 345, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 340, "timeb4Search": 15, "isAutoSearch": false},
        {"Mode": "ClassicHard", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 330, "timeb4Search": 15, "isAutoSearch": false}
      ]
    },
    "ArcadeNoMistake": {
      "GameModeName": "No Mistake",
      "Message": "One wrong pair ends the level. Look before you tap!",
      "isTimeChallenge": false,
      "Hint": 7,
      "Swap": 10,
      "levels": [
        {"Mode": "NoMistake", "matrixSize": "Custom", "rowItems": 5, "columnItem": 10, "sizeOfItem": 101, "maxTypeOfItems": 10, "timer": 300, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Custom", "rowItems": 6, "columnItem": 10, "sizeOfItem": 101, "maxTypeOfItems": 12, "timer": 300, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Small", "maxTypeOfItems": 14, "timer": 360, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Small", "maxTypeOfItems": 15, "timer": 355, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Small", "maxTypeOfItems": 16, "timer": 350, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Small", "maxTypeOfItems": 17, "timer": 345, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Small", "maxTypeOfItems": 18, "timer": 340, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Small", "maxTypeOfItems": 20, "timer": 330, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Medium", "maxTypeOfItems": 20, "timer": 380, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Medium", "maxTypeOfItems": 21, "timer": 375, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Medium", "maxTypeOfItems": 22, "timer": 370, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Medium", "maxTypeOfItems": 23, "timer": 360, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Medium", "maxTypeOfItems": 24, "timer": 355, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Medium", "maxTypeOfItems": 25, "timer": 350, "timeb4Search": 10, "isAutoSearch": true},
        {"Mode": "NoMistake", "matrixSize": "Medium", "maxTypeOfItems": 26, "timer": 340, "timeb4Search": 10, "isAutoSearch": true}
      ]
    },
    "ArcadeExplosion": {
      "GameModeName": "Explosion",
      "Message": "A bomb sweeps away every tile of its picture. A locked tile needs two links: free it before the last twin of its picture is gone.",
      "isTimeChallenge": false,
      "Hint": 7,
      "Swap": 10,
      "levels": [
        {"Mode": "Explosion", "matrixSize": "Small", "maxTypeOfItems": 16, "timer": 360, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 1, "ArcadeExplosionItemsLockedCouple": 1},
        {"Mode": "Explosion", "matrixSize": "Small", "maxTypeOfItems": 18, "timer": 360, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 1, "ArcadeExplosionItemsLockedCouple": 1},
        {"Mode": "Explosion", "matrixSize": "Small", "maxTypeOfItems": 20, "timer": 350, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 2, "ArcadeExplosionItemsLockedCouple": 1},
        {"Mode": "Explosion", "matrixSize": "Small", "maxTypeOfItems": 22, "timer": 350, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 2, "ArcadeExplosionItemsLockedCouple": 1},
        {"Mode": "Explosion", "matrixSize": "Medium", "maxTypeOfItems": 22, "timer": 420, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 2, "ArcadeExplosionItemsLockedCouple": 2},
        {"Mode": "Explosion", "matrixSize": "Medium", "maxTypeOfItems": 24, "timer": 410, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 2},
        {"Mode": "Explosion", "matrixSize": "Medium", "maxTypeOfItems": 25, "timer": 400, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 2},
        {"Mode": "Explosion", "matrixSize": "Medium", "maxTypeOfItems": 26, "timer": 390, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 2},
        {"Mode": "Explosion", "matrixSize": "Medium", "maxTypeOfItems": 27, "timer": 380, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 3},
        {"Mode": "Explosion", "matrixSize": "Medium", "maxTypeOfItems": 28, "timer": 370, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 3},
        {"Mode": "Explosion", "matrixSize": "Large", "maxTypeOfItems": 28, "timer": 480, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 3},
        {"Mode": "Explosion", "matrixSize": "Large", "maxTypeOfItems": 29, "timer": 470, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 5, "ArcadeExplosionItemsLockedCouple": 4},
        {"Mode": "Explosion", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 460, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 5, "ArcadeExplosionItemsLockedCouple": 4},
        {"Mode": "Explosion", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 450, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 6, "ArcadeExplosionItemsLockedCouple": 5},
        {"Mode": "Explosion", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 440, "timeb4Search": 10, "isAutoSearch": true, "ArcadeExplosionItems": 6, "ArcadeExplosionItemsLockedCouple": 5}
      ]
    },
    "ArcadeTimeChallenge": {
      "GameModeName": "Time Challenge",
      "Message": "The clock starts again with every pair. Be quick!",
      "isTimeChallenge": true,
      "Hint": 7,
      "Swap": 10,
      "levels": [
        {"Mode": "TimeChallenge", "matrixSize": "Small", "maxTypeOfItems": 14, "timer": 20, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 2, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Small", "maxTypeOfItems": 16, "timer": 19, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 2, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Small", "maxTypeOfItems": 18, "timer": 18, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 2, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Small", "maxTypeOfItems": 20, "timer": 17, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 2, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Small", "maxTypeOfItems": 22, "timer": 16, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Small", "maxTypeOfItems": 24, "timer": 15, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Medium", "maxTypeOfItems": 22, "timer": 15, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Medium", "maxTypeOfItems": 24, "timer": 14, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Medium", "maxTypeOfItems": 26, "timer": 13, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 3, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Medium", "maxTypeOfItems": 28, "timer": 12, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Medium", "maxTypeOfItems": 30, "timer": 11, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Large", "maxTypeOfItems": 28, "timer": 11, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 10, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 9, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 0},
        {"Mode": "TimeChallenge", "matrixSize": "Large", "maxTypeOfItems": 30, "timer": 8, "timeb4Search": 6, "isAutoSearch": true, "ArcadeExplosionItems": 4, "ArcadeExplosionItemsLockedCouple": 0}
      ]
    }
  }
}
)levels";
    // The view refers to the literal itself, which lives as long as the program, so callers may
    // keep it without copying the text. The literal opens with a line break before the first
    // brace, which the JSON parser skips as white space.
    return kText;
}

}  // namespace game
