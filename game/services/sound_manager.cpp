#include "game/services/sound_manager.h"

namespace game {

// Contract stubs: the services work fills these in.
SoundManager* SoundManager::instance = nullptr;

void SoundManager::Awake() {
    instance = this;
}
void SoundManager::Start() {}
void SoundManager::Update() {}
void SoundManager::OnDestroy() {
    if (instance == this) instance = nullptr;
}
float SoundManager::MusicVolume() {
    return 0;
}
void SoundManager::MusicVolume(float) {}
float SoundManager::SoundVolume() {
    return 0;
}
void SoundManager::SoundVolume(float) {}
void SoundManager::PlaySfx(const ClipPtr&) {}
void SoundManager::PlaySfx(const ClipPtr&, float) {}
void SoundManager::PlaySfx(const std::string&) {}
void SoundManager::PlayMusic(const std::string&) {}
void SoundManager::PlayMusic(const ClipPtr&, float) {}
void SoundManager::TimerSound(float, int) {}

}  // namespace game
