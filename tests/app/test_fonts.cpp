#include <gtest/gtest.h>

#include <filesystem>

#include "app/font_finder.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace frontend {
namespace {

TEST(Fonts, TheTextFaceCoversTheChineseCaptions) {
    engine::Engine engine;  // whose log the capture listens to
    engine::LogCapture log;
    auto font = FindUiFont();
    ASSERT_TRUE(font);  // the set-up script installs a face that covers them
    EXPECT_TRUE(std::filesystem::exists(font->path));
    EXPECT_TRUE(FontCoversText(*font, kChineseSample));
    EXPECT_TRUE(FontCoversText(*font, "关卡: 7 加载中... Level 12"));
    EXPECT_FALSE(log.ContainsSubstring("no installed font covers Chinese"));
}

TEST(Fonts, ALatinFaceIsNotTakenForChinese) {
    auto dejavu = FindFontFamily("DejaVu Sans");
    ASSERT_TRUE(dejavu);
    EXPECT_FALSE(FontSupportsLang(*dejavu, "zh-cn"));
    EXPECT_FALSE(FontCoversText(*dejavu, kChineseSample));
    EXPECT_TRUE(FontCoversText(*dejavu, "Level 12"));
    EXPECT_TRUE(FontSupportsLang(*dejavu, "en"));
}

TEST(Fonts, MissingFilesAndFamiliesCoverNothing) {
    FontFile none{"/nonexistent/font.ttf", 0, "None"};
    EXPECT_FALSE(FontSupportsLang(none, "en"));
    EXPECT_FALSE(FontCoversText(none, "a"));
    // fontconfig answers every family with its nearest face; that face is not the one asked for.
    EXPECT_FALSE(FindFontFamily("No Such Family Anywhere"));
}

TEST(Fonts, TheColourEmojiFaceIsFound) {
    auto emoji = FindColorEmojiFont();
    ASSERT_TRUE(emoji);  // fonts-noto-color-emoji is installed by the set-up script
    EXPECT_EQ(emoji->family, "Noto Color Emoji");
    EXPECT_TRUE(FontCoversText(*emoji, "\U0001F436\U0001F34E"));
}

}  // namespace
}  // namespace frontend
