#include <gtest/gtest.h>

#include "app/frame_renderer.h"
#include "app_test_support.h"
#include "engine/core/engine.h"
#include "engine/render/line_renderer.h"
#include "engine/ui/ui.h"
#include "game/common/sprites.h"

namespace frontend {
namespace {

using engine::Color;
using engine::DrawItem;
using engine::Vec2;
using testing::Blue;
using testing::Green;
using testing::Red;
namespace sp = game::sprites;

constexpr int kW = 960, kH = 540;             // 50 pixels per world unit
constexpr int kPictures[] = {0, 24, 13, 30};  // dog, apple, frog, grapes: all colourful

// A scene of our own: emoji tiles, a caption, a quarter-filled ring and a line.
class RendererTest : public ::testing::Test {
protected:
    RendererTest()
        : target_(kW, kH),
          renderer_(target_.renderer(), FindUiFont(),
                    std::make_unique<TilePictures>(FindColorEmojiFont())),
          box_(kW, kH) {
        engine_.Build([&] {
            auto& canvas = engine::CreateCanvas(engine_, "Canvas");
            for (int i = 0; i < 4; ++i) {
                auto& tile = engine_.CreateUiObject("Tile" + std::to_string(i), &canvas.transform(),
                                                    {100, 100});
                tile.transform().SetLocalPosition({-300.0f + i * 150.0f, 300, 0});
                tile.AddComponent<engine::Image>().sprite = sp::kTile;
                auto& pic = engine_.CreateUiObject("Picture", &tile.transform(), {80, 80});
                pic.AddComponent<engine::Image>().sprite = sp::Picture(kPictures[i]);
            }
            auto& ring = engine_.CreateUiObject("Ring", &canvas.transform(), {200, 200});
            ring.transform().SetLocalPosition({0, -200, 0});
            auto& img = ring.AddComponent<engine::Image>();
            img.sprite = sp::kRing;
            img.color = Color{1, 0, 0, 1};
            img.type = engine::ImageType::Filled;
            img.fillAmount = 0.25f;
            ring_ = &img;
            auto& caption = engine_.CreateUiObject("Caption", &canvas.transform(), {600, 100});
            caption.transform().SetLocalPosition({0, 20, 0});
            auto& text = caption.AddComponent<engine::Text>();
            text.text = "关卡: 7";
            text.fontSize = 60;
            text_ = &text;
            auto& line = engine_.CreateObject("Line");
            auto& lr = line.AddComponent<engine::LineRenderer>();
            lr.positions = {{-5, -4.5f}, {5, -4.5f}};
            lr.startWidth = lr.endWidth = 0.2f;
            lr.startColor = lr.endColor = Color{0, 1, 0, 1};
        });
        engine_.Step(1.0 / 30);
    }

    Pixmap Frame() {
        renderer_.Draw(engine::BuildDrawList(engine_), box_);
        return ReadOutput(target_.renderer());
    }
    static uint32_t At(const Pixmap& p, Vec2 s) {
        return p.At(static_cast<int>(s.x), static_cast<int>(s.y));
    }

    testing::SoftwareTarget target_;
    engine::Engine engine_;
    FrameRenderer renderer_;
    Letterbox box_;
    engine::Image* ring_ = nullptr;
    engine::Text* text_ = nullptr;
};

TEST_F(RendererTest, DrawsPicturesTextRingAndLineWhereTheSceneHasThem) {
    Pixmap p = Frame();
    ASSERT_EQ(p.width, kW);

    // Tiles: the tile's white face around a colourful picture, for each of the four.
    for (int i = 0; i < 4; ++i) {
        Vec2 c = box_.ToScreen({-3.0f + i * 1.5f, 3.0f});
        int coloured = 0;
        for (int dy = -18; dy <= 18; dy += 3)
            for (int dx = -18; dx <= 18; dx += 3) {
                uint32_t px = At(p, {c.x + dx, c.y + dy});
                if (std::abs(Red(px) - Green(px)) > 40 || std::abs(Green(px) - Blue(px)) > 40)
                    ++coloured;
            }
        EXPECT_GT(coloured, 10) << "tile " << i << " shows no picture";
        uint32_t face = At(p, {c.x, c.y - 23});  // the tile's face, above the picture
        EXPECT_GT(Red(face), 200);
        EXPECT_GT(Blue(face), 200);
    }

    // Ring filled a quarter, from the top clockwise: only the upper right quarter is red.
    Vec2 rc = box_.ToScreen({0, -2});
    float r = 46;  // inside the ring's band (outer radius 50 px)
    uint32_t upperRight = At(p, {rc.x + r * 0.7071f, rc.y - r * 0.7071f});
    EXPECT_GT(Red(upperRight), 200);
    EXPECT_LT(Green(upperRight), 60);
    for (Vec2 off : {Vec2{-r * 0.7071f, -r * 0.7071f}, Vec2{r * 0.7071f, r * 0.7071f},
                     Vec2{-r * 0.7071f, r * 0.7071f}}) {
        uint32_t px = At(p, rc + off);
        EXPECT_LT(Red(px), 60) << off.x << "," << off.y;
    }

    // Line at y = -4.5: green on the path, background a little beside it.
    Vec2 lc = box_.ToScreen({0, -4.5f});
    EXPECT_GT(Green(At(p, lc)), 200);
    EXPECT_LT(Green(At(p, {lc.x, lc.y + 12})), 60);
    EXPECT_LT(Green(At(p, box_.ToScreen({6, -4.5f}))), 60);  // beyond its end

    // Caption: light pixels in its box.
    Vec2 tc = box_.ToScreen({0, 0.2f});
    int light = 0;
    for (int dy = -25; dy <= 25; ++dy)
        for (int dx = -150; dx <= 150; ++dx)
            light += Red(At(p, {tc.x + dx, tc.y + dy})) > 180;
    EXPECT_GT(light, 100);
}

TEST_F(RendererTest, UnchangedFramesMakeNoNewTextures) {
    // What stays put gets its own texture at its exact size after a few frames; then nothing
    // new is made.
    for (int i = 0; i < 4; ++i)
        Frame();
    uint64_t sprites = renderer_.sprites().created();
    uint64_t texts = renderer_.texts().created();
    EXPECT_GT(sprites, 0u);
    EXPECT_GE(texts, 1u);
    EXPECT_LE(texts, 2u);  // a size step while it settled, then its exact size
    for (int i = 0; i < 5; ++i)
        Frame();
    EXPECT_EQ(renderer_.sprites().created(), sprites);
    EXPECT_EQ(renderer_.texts().created(), texts);

    // A fading, recoloured caption and a ring that fills up are the same textures, tinted.
    for (int i = 0; i < 10; ++i) {
        text_->color =
            Color{1, 0.5f, 0.1f * static_cast<float>(i), 1 - 0.09f * static_cast<float>(i)};
        ring_->fillAmount = 0.1f * static_cast<float>(i);
        Frame();
    }
    EXPECT_EQ(renderer_.sprites().created(), sprites);
    EXPECT_EQ(renderer_.texts().created(), texts);
}

TEST_F(RendererTest, AGrowingPictureSharesTexturesAcrossSizeSteps) {
    auto items = engine::BuildDrawList(engine_);
    renderer_.Draw(items, box_);
    uint64_t before = renderer_.sprites().created();
    // Thirty frames of a show-up animation from 70% to 100%: far fewer new textures than frames.
    for (int f = 0; f < 30; ++f) {
        auto scaled = items;
        for (DrawItem& d : scaled)
            d.size = d.size * (0.7f + 0.01f * static_cast<float>(f));
        renderer_.Draw(scaled, box_);
    }
    uint64_t made = renderer_.sprites().created() - before;
    size_t images = 0;
    for (const DrawItem& d : items)
        images += d.kind == DrawItem::Kind::Image;
    EXPECT_LE(made, images * 6);
}

TEST_F(RendererTest, ATintPaintedInLooksLikeATintAppliedWhenDrawn) {
    // A translucent green tile and caption: drawn tinted on the first frame, painted in once at
    // rest; the pixels agree within rounding.
    auto items = engine::BuildDrawList(engine_);
    for (DrawItem& d : items) {
        d.color = Color{0.3f, 0.9f, 0.5f, 0.6f};
        if (d.kind == DrawItem::Kind::Image) d.filled = false;
    }
    renderer_.Draw(items, box_);
    Pixmap applied = ReadOutput(target_.renderer());
    for (int i = 0; i < 4; ++i)
        renderer_.Draw(items, box_);
    Pixmap painted = ReadOutput(target_.renderer());
    size_t differing = 0;
    for (size_t i = 0; i < applied.pixels.size(); ++i) {
        uint32_t a = applied.pixels[i], b = painted.pixels[i];
        int d = std::max({std::abs(Red(a) - Red(b)), std::abs(Green(a) - Green(b)),
                          std::abs(Blue(a) - Blue(b))});
        differing += d > 3;
    }
    // Sizes settle from a size step to the exact size too: edges may move by a pixel.
    EXPECT_LT(static_cast<double>(differing) / static_cast<double>(applied.pixels.size()), 0.01);
}

TEST_F(RendererTest, TexturesNoFrameUsesAreLetGo) {
    Frame();
    ASSERT_GT(renderer_.sprites().size(), 0u);
    for (uint64_t f = 0; f < FrameRenderer::kEvictAfterFrames + 120; ++f)
        renderer_.Draw({}, box_);
    EXPECT_EQ(renderer_.sprites().size(), 0u);
    EXPECT_EQ(renderer_.texts().size(), 0u);
    EXPECT_EQ(renderer_.sprites().bytes(), 0u);
}

TEST_F(RendererTest, ASceneChangeKeepsOnlyTheTexturesTheNewSceneDraws) {
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_GT(renderer_.sprites().size(), 1u);
    ASSERT_GT(renderer_.texts().size(), 0u);
    // The new scene shows the first tile's picture alone, where it was.
    std::vector<DrawItem> next;
    for (const DrawItem& d : engine::BuildDrawList(engine_))
        if (d.kind == DrawItem::Kind::Image && d.sprite == sp::Picture(kPictures[0]).name) {
            next.push_back(d);
            break;
        }
    ASSERT_EQ(next.size(), 1u);
    renderer_.SceneChanged();
    renderer_.Draw(next, box_);
    EXPECT_EQ(renderer_.sprites().size(), 1u);
    EXPECT_EQ(renderer_.texts().size(), 0u);
    EXPECT_EQ(renderer_.texts().sources(), 0u);
}

TEST_F(RendererTest, TexturesMadeAgainDrawTheSamePicture) {
    for (int i = 0; i < 4; ++i)
        Frame();
    Pixmap before = Frame();
    renderer_.SceneChanged();
    renderer_.Draw({}, box_);  // a scene that draws nothing: every texture goes
    ASSERT_EQ(renderer_.sprites().size() + renderer_.texts().size(), 0u);
    for (int i = 0; i < 4; ++i)
        Frame();
    Pixmap after = Frame();
    EXPECT_TRUE(before.pixels == after.pixels);
}

TEST(TextureCacheTest, StaysWithinItsBudgetLettingTheLeastRecentlyUsedGo) {
    testing::SoftwareTarget target(64, 64);
    Pixmap square(16, 16);  // 1 KiB each
    const size_t kSquare = 16 * 16 * 4;
    TextureCache cache(target.renderer(), 3 * kSquare);
    auto key = [&](uint64_t n) { return TextureKey{cache.SourceId(std::to_string(n), n), 16}; };
    for (uint64_t frame = 1; frame <= 20; ++frame) {
        ASSERT_NE(cache.Add(key(frame), square, frame), nullptr);
        EXPECT_LE(cache.bytes(), cache.budget()) << frame;
        // The first stays in use all along: the oldest of the others goes instead.
        EXPECT_NE(cache.Find(key(1), frame), nullptr) << frame;
    }
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_NE(cache.Find(key(20), 20), nullptr);
    EXPECT_NE(cache.Find(key(19), 20), nullptr);
    EXPECT_EQ(cache.Find(key(18), 20), nullptr);
}

TEST_F(RendererTest, BarsBesideTheCanvasStayBlack) {
    Letterbox wide(kW, kH / 2);  // canvas 480 wide, bars of 240 on each side
    auto items = engine::BuildDrawList(engine_);
    DrawItem longLine;
    longLine.kind = DrawItem::Kind::Line;
    longLine.points = {{-15, -4}, {15, -4}};  // wider than the canvas
    longLine.startWidth = longLine.endWidth = 0.3f;
    longLine.color = longLine.endColor = Color{1, 1, 1, 1};
    items.push_back(longLine);
    renderer_.Draw(items, wide);
    Pixmap p = ReadOutput(target_.renderer());
    int y = static_cast<int>(wide.ToScreen({0, -4}).y);
    EXPECT_GT(Red(p.At(kW / 2, y)), 200);
    EXPECT_EQ(p.At(100, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(p.At(kW - 100, y) & 0xFFFFFF, 0u);
    EXPECT_EQ(p.At(static_cast<int>(wide.viewX()) - 2, y) & 0xFFFFFF, 0u);
}

TEST(FrameRendererSteps, SizeStepsRoundUpByLessThanATenth) {
    for (float px = 1; px < 1500; px *= 1.07f) {
        int s = FrameRenderer::SizeStep(px);
        EXPECT_GE(s, px);
        if (px > 32) {
            EXPECT_LE(s, px * 1.1f + 1) << px;
        }
    }
    EXPECT_EQ(FrameRenderer::SizeStep(64), 64);
    EXPECT_EQ(FrameRenderer::SizeStep(100), FrameRenderer::SizeStep(99.5f));
}

}  // namespace
}  // namespace frontend
