/*
 * Shows one modal message box at a time, built from UI objects on its own canvas, and routes a
 * tap, a back request or a press by label to the same closing code. Show closes the current box,
 * stores the new message and buttons in one shared state, sizes a panel from rough text
 * measurements and builds the objects. The open or closed state is read from the root object, not
 * kept as a flag. A button's handler runs only after its box has been closed, so it can show
 * another one.
 */
#include "engine/platform/dialog.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

// Canvas units.
constexpr int kSortingOrder = 30000;  // above every canvas of the game
constexpr int kMessageFontSize = 44;
constexpr float kLineHeight = kMessageFontSize * 1.35f;
constexpr int kLabelFontSize = 40;
constexpr Vec2 kButtonSize{340, 110};
constexpr Color kButtonColor = Color::Rgb255(40, 96, 200);  // white labels read on it
constexpr float kButtonGap = 40;
constexpr float kPadding = 70;
constexpr float kMessageToButtons = 50;
constexpr float kMinPanelWidth = 760;
constexpr float kMaxPanelWidth = kReferenceWidth - 120;

struct State {
    Ref<GameObject> root;
    std::string message;
    std::vector<DialogButton> buttons;
    bool closeOnBack = false;
    uint64_t generation = 0;  // tells a button of this box from one of a replaced box
};

// The single instance, constructed on the first call and shared by the builder, the button
// listeners and the queries.
State& S() {
    static State s;
    return s;
}

// Rough width of a line: wide (CJK) characters take a full em, others a little over half.
float LineWidth(std::string_view line, float fontSize) {
    float w = 0;
    for (size_t i = 0; i < line.size();) {
        auto b = static_cast<unsigned char>(line[i]);
        // Character length from the UTF-8 lead byte, so a character counts once however many bytes
        // it has. At size 44, "Hi" measures 2 * 24.2 = 48.4 and one three-byte character 44.
        size_t len = b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4;
        w += len >= 3 ? fontSize : fontSize * 0.55f;
        i += len;
    }
    return w;
}

// Splits at newlines into views of the caller's text, which must outlive them. Empty text gives
// one empty line, and a trailing newline adds one.
std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> out;
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string_view::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    out.push_back(text.substr(start));
    return out;
}

// Does no harm when nothing is open. The generation stays as it is; only Show advances it.
void CloseBox() {
    State& s = S();
    if (GameObject* root = s.root.Get()) {
        // Switched off at once so it neither draws nor takes taps for the rest of the frame.
        root->SetActive(false);
        root->engine().Destroy(*root);
    }
    s.root.Reset();
    s.message.clear();
    s.buttons.clear();
    s.closeOnBack = false;
}

void PressIndex(size_t i) {
    State& s = S();
    // Copied out because CloseBox clears the button list that owns it.
    auto handler = s.buttons[i].onClick;
    CloseBox();
    if (handler) handler();  // may open another box
}

GameObject& AddText(Engine& eng, const std::string& name, Transform& parent, Vec2 size,
                    const std::string& text, int fontSize, Color color) {
    GameObject& go = eng.CreateUiObject(name, &parent, size);
    Text& t = go.AddComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = TextAlign::Center;
    return go;
}

}  // namespace

void Dialog::Show(const std::string& message, std::vector<DialogButton> buttons, bool closeOnBack) {
    if (!Engine::HasCurrent()) {
        Log::Error("dialog: no scene to show \"" + message + "\" in");
        return;
    }
    CloseBox();  // one box at a time: a new one replaces the old
    Engine& eng = Engine::Current();
    State& s = S();
    s.message = message;
    s.buttons = std::move(buttons);
    s.closeOnBack = closeOnBack;
    // Advanced on every Show, so listeners of earlier boxes no longer match.
    uint64_t generation = ++s.generation;

    auto lines = Lines(message);
    float textWidth = 0;
    for (auto l : lines)
        textWidth = std::max(textWidth, LineWidth(l, kMessageFontSize));
    float textHeight = static_cast<float>(lines.size()) * kLineHeight;
    size_t count = s.buttons.size();
    // Without the zero case, count - 1 would wrap around, being unsigned.
    float rowWidth = count == 0 ? 0
                                : static_cast<float>(count) * kButtonSize.x +
                                      static_cast<float>(count - 1) * kButtonGap;
    float panelWidth =
        std::clamp(std::max(textWidth, rowWidth) + 2 * kPadding, kMinPanelWidth, kMaxPanelWidth);
    // One line and two buttons give 140 + 59.4 + 160 = 359.4.
    float panelHeight =
        2 * kPadding + textHeight + (count == 0 ? 0 : kMessageToButtons + kButtonSize.y);

    eng.Build([&] {
        GameObject& root = CreateCanvas(eng, "Dialog", kSortingOrder);
        s.root = &root;
        Transform& canvas = root.transform();

        GameObject& dim = eng.CreateUiObject("Dim", &canvas, {kReferenceWidth, kReferenceHeight});
        Image& dimImage = dim.AddComponent<Image>();
        dimImage.sprite = {"ui/white"};
        dimImage.color = {0, 0, 0, 0.6f};
        dimImage.raycastTarget = true;  // the box is modal: taps beside it go nowhere

        GameObject& panel = eng.CreateUiObject("Panel", &canvas, {panelWidth, panelHeight});
        panel.AddComponent<Image>().sprite = {"ui/panel"};
        Transform& pt = panel.transform();

        GameObject& text = AddText(eng, "Message", pt, {panelWidth - 2 * kPadding, textHeight},
                                   message, kMessageFontSize, Color::Rgb255(60, 60, 60));
        text.transform().SetLocalPosition({0, panelHeight / 2 - kPadding - textHeight / 2});

        for (size_t i = 0; i < count; ++i) {
            GameObject& b = eng.CreateUiObject("Button", &pt, kButtonSize);
            // Positions are button centres measured from the panel's centre. Two buttons make a
            // row 720 wide, with centres at x = -190 and 190.
            b.transform().SetLocalPosition(
                {-rowWidth / 2 + kButtonSize.x / 2 +
                     static_cast<float>(i) * (kButtonSize.x + kButtonGap),
                 -panelHeight / 2 + kPadding + kButtonSize.y / 2});
            Image& face = b.AddComponent<Image>();
            face.sprite = {"ui/button"};
            face.color = kButtonColor;
            // Captures by value, since the listener outlives this call, unlike the enclosing
            // lambda's references.
            b.AddComponent<Button>().AddListener([generation, i] {
                // Closing keeps the generation but empties the buttons, so the open check is also
                // needed before i is used as an index.
                if (S().generation == generation && Dialog::IsOpen()) PressIndex(i);
            });
            AddText(eng, "Label", b.transform(), kButtonSize, s.buttons[i].label, kLabelFontSize,
                    Color::White());
        }
    });
}

bool Dialog::IsOpen() {
    GameObject* root = S().root.Get();
    return root && root->activeSelf();
}

std::string Dialog::Message() {
    return IsOpen() ? S().message : std::string();
}

// True means a box was closed by this call; no button handler runs.
bool Dialog::Back() {
    State& s = S();
    // A box without buttons could never be left otherwise.
    if (!IsOpen() || (!s.closeOnBack && !s.buttons.empty())) return false;
    CloseBox();
    return true;
}

bool Dialog::Press(const std::string& label) {
    if (!IsOpen()) return false;
    auto& b = S().buttons;
    for (size_t i = 0; i < b.size(); ++i)
        if (b[i].label == label) {
            // The first matching label wins. The loop must end here, as the list has been cleared
            // and the handler may have refilled it.
            PressIndex(i);
            return true;
        }
    return false;
}

}  // namespace engine
