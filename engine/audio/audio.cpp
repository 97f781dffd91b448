#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {
namespace {
AudioBackend* g_backend = nullptr;
float g_master = 1;
std::map<std::string, ClipPtr>& ClipTable() {
    static std::map<std::string, ClipPtr> t;
    return t;
}
}  // namespace

void RecordingAudioBackend::Play(uint64_t source, const ClipPtr& clip, bool loop, float volume) {
    events.push_back({Event::Kind::Play, source, clip ? clip->name : "", loop, volume});
}
void RecordingAudioBackend::Stop(uint64_t source) {
    events.push_back({Event::Kind::Stop, source, "", false, 0});
}
void RecordingAudioBackend::SetVolume(uint64_t source, float volume) {
    events.push_back({Event::Kind::SetVolume, source, "", false, volume});
}
void RecordingAudioBackend::PlayOneShot(uint64_t source, const ClipPtr& clip, float volume) {
    events.push_back({Event::Kind::OneShot, source, clip ? clip->name : "", false, volume});
}
void RecordingAudioBackend::SetMasterVolume(float volume) {
    events.push_back({Event::Kind::Master, 0, "", false, volume});
}
int RecordingAudioBackend::CountOneShots(const std::string& clip) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const Event& e) {
        return e.kind == Event::Kind::OneShot && e.clip == clip;
    }));
}

AudioBackend* Audio::SetBackend(AudioBackend* backend) {
    return std::exchange(g_backend, backend);
}
AudioBackend* Audio::backend() {
    return g_backend;
}

float AudioListener::volume() {
    return g_master;
}
void AudioListener::SetVolume(float v) {
    g_master = v;
    if (g_backend) g_backend->SetMasterVolume(v);
}

uint64_t AudioSource::NextId() {
    static uint64_t next = 1;
    return next++;
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::SetVolume(float v) {
    volume_ = v;
    if (g_backend) g_backend->SetVolume(id_, v);
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    startedAt_ = Engine::Current().unscaledTime();
    if (g_backend) g_backend->Play(id_, clip, loop, volume_);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    if (g_backend) g_backend->Stop(id_);
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop) return true;
    return Engine::Current().unscaledTime() - startedAt_ < clip->length();
}

void AudioSource::PlayOneShot(const ClipPtr& c, float volumeScale) {
    if (!c) return;
    if (g_backend) g_backend->PlayOneShot(id_, c, volume_ * volumeScale);
}

void Resources::RegisterAudioClip(const std::string& path, ClipPtr clip) {
    ClipTable()[path] = std::move(clip);
}

ClipPtr Resources::LoadAudioClip(const std::string& path) {
    auto it = ClipTable().find(path);
    return it == ClipTable().end() ? nullptr : it->second;
}

void Resources::Clear() {
    ClipTable().clear();
}

}  // namespace engine
