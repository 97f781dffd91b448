/*
 * Checks the painted sprites and tile pictures by looking at their pixels. Sprites are drawn by
 * name at a chosen size and tested for coverage, distinct looks, corner shape and clean edges when
 * scaled. Tile pictures are tested along both paths, with an emoji font and with the drawn
 * fallbacks. Where log messages matter, an engine is built first and a capture second, and only
 * then the TilePictures, so that what its constructor logs is caught.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/sprite_painter.h"
#include "app/tile_pictures.h"
#include "app_test_support.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/common/sprites.h"

namespace frontend {
namespace {

using testing::Alpha;
using testing::MaskDifference;
namespace sp = game::sprites;

// Collects the names that the drawing test walks through: the listed interface sprites and the
// backgrounds numbered 0 to 2. A sprite left out of this list is not checked for a drawing of its
// own.
std::vector<std::string> UiSpriteNames() {
    std::vector<std::string> names;
    for (const engine::Sprite* s :
         {&sp::kWhite,      &sp::kRound,       &sp::kCircle,   &sp::kRing,      &sp::kTile,
          &sp::kTilePicked, &sp::kPlaceholder, &sp::kGlow,     &sp::kSpark,     &sp::kLock,
          &sp::kBomb,       &sp::kPanel,       &sp::kButton,   &sp::kStar,      &sp::kCoin,
          &sp::kBar,        &sp::kIconPause,   &sp::kIconHint, &sp::kIconSwap,  &sp::kIconTime,
          &sp::kIconHome,   &sp::kIconRestart, &sp::kIconNext, &sp::kIconClose, &sp::kIconVideo,
          &sp::kSoundOn,    &sp::kSoundOff,    &sp::kMusicOn,  &sp::kMusicOff})
        names.push_back(s->name);
    for (int n = 0; n < 3; ++n)
        names.push_back(sp::Background(n).name);
    return names;
}

TEST(Sprites, EveryGameSpriteHasItsOwnDrawing) {
    // Holds the whole pixel content of each picture painted so far. All are painted at the same
    // size, so an insert that fails means two names gave identical pictures. A difference in
    // colour alone is enough to count as distinct here.
    std::set<std::vector<uint32_t>> seen;
    for (const std::string& name : UiSpriteNames()) {
        SpriteInfo info = DescribeSprite(name);
        EXPECT_TRUE(info.known) << name;
        Pixmap p = PaintSprite(name, 96, 64);
        ASSERT_EQ(p.width, 96);
        int covered = 0;
        for (uint32_t px : p.pixels)
            covered += Alpha(px) > 0;
        // At least a fiftieth of the area must be touched: 96 * 64 / 50 is 122 pixels, and faint
        // ones count too, since any alpha above 0 is covered.
        EXPECT_GT(covered, 96 * 64 / 50) << name << " draws (almost) nothing";
        EXPECT_TRUE(seen.insert(p.pixels).second) << name << " looks like another sprite";
    }
}

TEST(Sprites, UnknownNamesAreRoundedRectanglesToTint) {
    // An unknown name is reported as such but still gets a picture, so a missing sprite shows up
    // as a plain shape.
    EXPECT_FALSE(DescribeSprite("ui/no_such_sprite").known);
    Pixmap p = PaintSprite("ui/no_such_sprite", 80, 40);
    EXPECT_EQ(p.At(40, 20), 0xFFFFFFFFu);  // opaque white middle takes the tint
    EXPECT_EQ(Alpha(p.At(0, 0)), 0);       // rounded corners
    EXPECT_EQ(Alpha(p.At(79, 39)), 0);
    EXPECT_EQ(Alpha(p.At(40, 0)), 255);  // straight edges reach the border
    // An image with no picture at all is a plain rectangle.
    Pixmap plain = PaintSprite("", 10, 10);
    for (uint32_t px : plain.pixels)
        EXPECT_EQ(px, 0xFFFFFFFFu);
}

TEST(Sprites, CornerRadiiAreCappedInCanvasUnits) {
    // A big card painted at 1 pixel per canvas unit keeps small corners: the pixel 20 in from
    // the corner along the diagonal is inside.
    Pixmap card = PaintSprite(sp::kRound.name, 800, 500, 1.0f);
    // For a round corner of radius r, this pixel is inside only while (r - 12) * 1.414 < r, which
    // holds up to a radius of about 41. A radius that grew with the card's 500 pixel height would
    // soon fail.
    EXPECT_EQ(Alpha(card.At(12, 12)), 255);
    Pixmap button = PaintSprite(sp::kRound.name, 80, 50, 1.0f);
    // The other bound: a small button must still be visibly rounded. For pixel (2, 2) to be quite
    // clear, the radius has to be about 10 or more.
    EXPECT_EQ(Alpha(button.At(2, 2)), 0);
}

TEST(Sprites, FallbackPicturesDifferInShapeNotOnlyColour) {
    std::vector<Pixmap> pics;
    for (int n = 0; n < kFallbackPictureCount; ++n)
        pics.push_back(PaintFallbackPicture(n, 64));
    // Compares each pair once. The limit is a difference of 0.01, so that players who can't rely
    // on colour still have a shape to go by.
    for (size_t a = 0; a < pics.size(); ++a)
        for (size_t b = a + 1; b < pics.size(); ++b)
            EXPECT_GT(MaskDifference(pics[a], pics[b]), 0.01) << a << " and " << b;
}

TEST(Sprites, TilePicturesWithoutAnEmojiFontAreTheDrawnOnes) {
    engine::Engine engine;  // whose log the capture listens to
    engine::LogCapture log;
    TilePictures pictures(std::nullopt);
    EXPECT_FALSE(pictures.colorEmoji());
    // Checked before anything is rendered, so the message has to come from the constructor.
    EXPECT_TRUE(log.ContainsSubstring("no colour emoji font found"));
    Pixmap p = pictures.Render(5, 48);
    EXPECT_EQ(p.pixels, PaintFallbackPicture(5, 48).pixels);
}

TEST(Sprites, TilePicturesFromTheEmojiFontAreFortyDistinctColourPictures) {
    // Declared first so that it is destroyed last, after the pictures that use the font.
    testing::SoftwareTarget ttf(8, 8);  // SDL_ttf up
    engine::Engine engine;              // whose log the capture listens to
    engine::LogCapture log;
    TilePictures pictures(FindColorEmojiFont());
    ASSERT_TRUE(pictures.colorEmoji());
    std::vector<Pixmap> pics;
    int inColour = 0;
    for (int n = 0; n < TilePictures::kCount; ++n) {
        Pixmap p = pictures.Render(n, 72);
        ASSERT_EQ(p.width, 72);
        ASSERT_EQ(p.height, 72);
        int covered = 0, coloured = 0;
        for (uint32_t px : p.pixels) {
            int r = testing::Red(px), g = testing::Green(px), b = testing::Blue(px);
            // Only nearly opaque pixels count, which leaves out soft edges. A pixel is coloured
            // when red and green, or green and blue, are more than 40 apart: (200, 150, 150)
            // counts, while (120, 90, 60) does not, as its neighbouring channels differ by just
            // 30.
            covered += Alpha(px) > 200;
            coloured += Alpha(px) > 200 && (std::abs(r - g) > 40 || std::abs(g - b) > 40);
        }
        EXPECT_GT(covered, 72 * 72 / 5) << "picture " << n << " is nearly empty";
        // A picture is in colour when more than a twentieth of it is, that is over 259 of its 5184
        // pixels.
        inColour += coloured > 72 * 72 / 20;
        pics.push_back(std::move(p));
    }
    // A few animals are black and white (panda, koala); the rest are in colour.
    EXPECT_GE(inColour, 34);
    for (size_t a = 0; a < pics.size(); ++a)
        for (size_t b = a + 1; b < pics.size(); ++b)
            EXPECT_NE(pics[a].pixels, pics[b].pixels) << a << " and " << b;
    // Asked after every picture has been rendered, so a glyph missing from the font at any number
    // would have been logged by now.
    EXPECT_FALSE(log.ContainsSubstring("has no picture"));
}

TEST(Pixmap, ScalingKeepsEdgesFreeOfDarkFringes) {
    // A white disc on transparent: premultiplied scaling keeps every visible pixel white.
    Pixmap disc = PaintSprite(sp::kCircle.name, 136, 136);
    Pixmap small = ScaleForDisplay(disc, 30, 30);
    ASSERT_EQ(small.width, 30);
    // Averaging an opaque white pixel with a clear black one channel by channel would give red
    // 127, a grey rim. Weighted by alpha, the colour stays 255 and only the alpha halves. Nearly
    // clear pixels are skipped.
    for (uint32_t px : small.pixels)
        if (Alpha(px) > 16) {
            EXPECT_GT(testing::Red(px), 240);
        }
    EXPECT_EQ(Downscale2x(disc).width, 68);
}

}  // namespace
}  // namespace frontend
