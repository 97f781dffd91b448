/*
 * Lifts a text and fades it out: Start schedules the object's removal after its lifetime, Update
 * moves and fades it, and the template wires the text field so that SetText has a target.
 */
#include "game/screens/floating_text.h"
#include "engine/core/facades.h"

#include <functional>

namespace game {

void FloatingText::SetText(const std::string& text, Color color) {
    baseAlpha_ = color.a;
    if (!floatingText) return;
    floatingText->color = color;
    floatingText->text = text;
}

void FloatingText::Start() {
    Destroy(gameObject(), lifetime);
}

void FloatingText::Update() {
    const float dt = Time::deltaTime();
    age_ += dt;
    Transform& t = transform();
    t.SetPosition(t.position() + Vec3{0, riseSpeed * dt, 0});
    // Fades from the alpha given to SetText: 0.8 at half the lifetime shows 0.4. The lifetime test
    // avoids a division by zero.
    if (floatingText && lifetime > 0)
        floatingText->color.a = baseAlpha_ * (1 - Clamp01(age_ / lifetime));
}

Template MakeFloatingTextTemplate() {
    return {"FloatingText", [](GameObject& root) {
                root.transform().SetIsRect(true);
                root.transform().SetSize({220, 80});  // canvas units
                auto& text = root.AddComponent<Text>();
                text.fontSize = 52;
                text.bold = true;
                auto& floating = root.AddComponent<FloatingText>();
                floating.floatingText = &text;
            }};
}

}  // namespace game
