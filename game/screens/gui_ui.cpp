#include "game/screens/gui_ui.h"

namespace game {

// Contract stubs: the rules work fills these in (HUD and countdown).
GUI_UI* GUI_UI::instance = nullptr;

void GUI_UI::Start() {
    instance = this;
}
void GUI_UI::Update() {}
void GUI_UI::OnDestroy() {
    if (instance == this) instance = nullptr;
}
void GUI_UI::Hint() {}
void GUI_UI::Swap() {}
void GUI_UI::Timer() {}
void GUI_UI::AddTimer(int) {}
void GUI_UI::IUnPause() {}
void GUI_UI::TimePlay() {}

}  // namespace game
