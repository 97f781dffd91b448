/*
 * Routes sound requests from components and static helpers to one engine's sound device and clip
 * table. AudioSource reaches the AudioService of its own game object's engine, while the static
 * classes reach the service of the current engine. The service holds an unowned device pointer
 * that may be null; requests then send nothing, but volumes and playing state are still kept. A
 * recording device turns the requests it gets into a list of events.
 */
#include "engine/audio/audio.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {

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

AudioService& AudioService::Of(Engine& engine) {
    return engine.Service<AudioService>();
}

void AudioService::SetVolume(float v) {
    volume_ = v;
    if (backend_) backend_->SetMasterVolume(v);
}

void AudioService::RegisterAudioClip(const std::string& path, ClipPtr clip) {
    clips_[path] = std::move(clip);
}

ClipPtr AudioService::LoadAudioClip(const std::string& path) const {
    auto it = clips_.find(path);
    return it == clips_.end() ? nullptr : it->second;
}

namespace {
AudioService& Current() {
    return AudioService::Of(Engine::Current());
}
}  // namespace

AudioBackend* Audio::SetBackend(AudioBackend* backend) {
    return Current().SetBackend(backend);
}
AudioBackend* Audio::backend() {
    return Current().backend();
}

float AudioListener::volume() {
    return Current().volume();
}
void AudioListener::SetVolume(float v) {
    Current().SetVolume(v);
}

AudioBackend* AudioSource::Backend() const {
    return AudioService::Of(gameObject().engine()).backend();
}

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::SetVolume(float v) {
    volume_ = v;
    if (AudioBackend* b = Backend()) b->SetVolume(id(), v);
}

void AudioSource::Play() {
    if (!clip) return;
    playing_ = true;
    // Must be the same unscaled clock that isPlaying() reads, or the end of the clip is misjudged.
    startedAt_ = gameObject().engine().unscaledTime();
    if (AudioBackend* b = Backend()) b->Play(id(), clip, loop, volume_);
}

void AudioSource::Stop() {
    // playing_ stays set after a non-looping clip runs out, so the first Stop() after that still
    // reaches the device; a second one sends nothing.
    if (!playing_) return;
    playing_ = false;
    if (AudioBackend* b = Backend()) b->Stop(id());
}

bool AudioSource::isPlaying() const {
    if (!playing_ || !clip) return false;
    if (loop) return true;
    // 44100 mono samples at 44100 Hz last 1 s: started at 10.0, this is true at 10.9 and false
    // from 11.0 on.
    return gameObject().engine().unscaledTime() - startedAt_ < clip->length();
}

void AudioSource::PlayOneShot(const ClipPtr& c, float volumeScale) {
    if (!c) return;
    // Volumes 0.5 and 0.5 give 0.25. playing_ is left alone, so isPlaying() ignores one-shots and
    // Stop() sends nothing for them alone.
    if (AudioBackend* b = Backend()) b->PlayOneShot(id(), c, volume_ * volumeScale);
}

void Resources::RegisterAudioClip(const std::string& path, ClipPtr clip) {
    Current().RegisterAudioClip(path, std::move(clip));
}

ClipPtr Resources::LoadAudioClip(const std::string& path) {
    return Current().LoadAudioClip(path);
}

void Resources::Clear() {
    Current().ClearClips();
}

}  // namespace engine
