#pragma once

#include <functional>
#include <string>

#include "game/common/types.h"

// Small builders for the flat look of the scenes. Positions and sizes are canvas units of the
// 1920 x 1080 reference canvas, relative to the parent's centre, y up.
namespace game::ui {

namespace palette {
inline constexpr Color kInk = Color::Rgb255(33, 40, 58);         // text on light cards
inline constexpr Color kPaper = Color::Rgb255(248, 249, 252);    // cards
inline constexpr Color kMuted = Color::Rgb255(120, 128, 148);    // secondary text
inline constexpr Color kShade = Color::Rgb255(14, 18, 30, 180);  // modal backdrop
inline constexpr Color kNight = Color::Rgb255(22, 28, 46);       // opaque covers
inline constexpr Color kBarBack = Color::Rgb255(0, 0, 0, 70);
inline constexpr Color kStrip = Color::Rgb255(10, 14, 26, 110);  // HUD rows
inline constexpr Color kTeal = Color::Rgb255(38, 194, 166);
// Button faces: each takes white text (blue, red, purple) or ink (teal, orange, grey, gold) at a
// WCAG contrast of 4.5 or more; OnColor picks which.
inline constexpr Color kBlue = Color::Rgb255(45, 108, 223);
inline constexpr Color kOrange = Color::Rgb255(255, 159, 28);
inline constexpr Color kRed = Color::Rgb255(214, 58, 56);
inline constexpr Color kPurple = Color::Rgb255(128, 84, 214);
inline constexpr Color kGold = Color::Rgb255(255, 200, 40);
inline constexpr Color kGrey = Color::Rgb255(150, 156, 172);
inline constexpr Color kWhite = Color::White();
}  // namespace palette

// A UI element at `pos` under `parent`.
GameObject& Node(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size);
// A node with a picture; `raycast` makes it catch taps (a panel's backdrop blocks what is under).
Image& Box(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
           const Sprite& sprite, Color color, bool raycast = false);
Text& Label(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
            const std::string& text, int fontSize, Color color = palette::kWhite, bool bold = false,
            TextAlign align = TextAlign::Center);
// The WCAG contrast ratio of two colours (their alpha ignored), from 1 to 21.
double ContrastRatio(Color a, Color b);
// The text colour that reads best on a face of this colour: white or ink.
Color OnColor(Color face);
// A rounded button with an optional caption (in the colour that reads on it); the caption object
// is "<name>Label".
Button& MakeButton(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
                   Color color, const std::string& caption, std::function<void()> onClick,
                   int fontSize = 40);
// An icon on a button (or any node); the icon object is "<name>".
Image& Icon(Engine& e, const std::string& name, Transform& parent, Vec2 pos, float size,
            const Sprite& sprite, Color color = palette::kWhite);

// A modal panel: a full-screen backdrop that swallows every tap, with a card in the middle that
// carries a title. Returns the panel root; the card is its child "Card".
struct Modal {
    GameObject* root = nullptr;
    Transform* card = nullptr;
};
Modal MakeModal(Engine& e, const std::string& name, Transform& parent, Vec2 cardSize,
                const std::string& title, Color backdrop = palette::kShade);

// A full-screen opaque cover with a spinner and the cycling loading caption.
Image& LoadingCover(Engine& e, const std::string& name, Transform& parent);

// A bar that fills from its left end: scale the returned node horizontally (0 to 1).
GameObject& FillBar(Engine& e, const std::string& name, Transform& parent, Vec2 pos, Vec2 size,
                    Color back, Color fill);

// A member call bound to a behaviour that may be gone by the time the button is pressed.
template <class T>
std::function<void()> Call(T* target, void (T::*fn)()) {
    Ref<T> ref(target);
    return [ref, fn] {
        if (T* t = ref.Get()) (t->*fn)();
    };
}

// The scene's backdrop: a canvas under everything holding the candidate backgrounds, one of
// which BG keeps at random.
void BuildBackground(Engine& e);

// The first descendant (or `root` itself) named `name`, switched on or not.
GameObject* FindChild(GameObject& root, const std::string& name);

}  // namespace game::ui
