#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"

namespace engine {

// PCM in memory, interleaved float samples in -1..1.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;
    float length() const {
        return channels > 0 && sampleRate > 0
                   ? static_cast<float>(samples.size()) / static_cast<float>(channels * sampleRate)
                   : 0.0f;
    }
};
using ClipPtr = std::shared_ptr<const AudioClip>;

// What the engine asks of a sound device. Volumes are final (master volume applied separately).
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void Play(uint64_t source, const ClipPtr& clip, bool loop, float volume) = 0;
    virtual void Stop(uint64_t source) = 0;
    virtual void SetVolume(uint64_t source, float volume) = 0;
    // A one-shot overlaps whatever the source plays; `volume` is source volume x volume scale.
    virtual void PlayOneShot(uint64_t source, const ClipPtr& clip, float volume) = 0;
    virtual void SetMasterVolume(float volume) = 0;
};

// Records every request (tests).
class RecordingAudioBackend : public AudioBackend {
public:
    struct Event {
        enum class Kind { Play, Stop, SetVolume, OneShot, Master } kind;
        uint64_t source = 0;
        std::string clip;
        bool loop = false;
        float volume = 0;
    };
    std::vector<Event> events;
    void Play(uint64_t source, const ClipPtr& clip, bool loop, float volume) override;
    void Stop(uint64_t source) override;
    void SetVolume(uint64_t source, float volume) override;
    void PlayOneShot(uint64_t source, const ClipPtr& clip, float volume) override;
    void SetMasterVolume(float volume) override;
    int CountOneShots(const std::string& clip) const;
};

class Engine;

// One engine's sound: the device its sources play on, the listener's master volume and the
// packaged clips by path (e.g. "Audio/music1").
class AudioService {
public:
    static AudioService& Of(Engine& engine);

    // Not owned, and must outlive the engine's sources; nullptr: silent. The previous backend is
    // returned.
    AudioBackend* SetBackend(AudioBackend* backend) { return std::exchange(backend_, backend); }
    AudioBackend* backend() const { return backend_; }

    float volume() const { return volume_; }
    void SetVolume(float v);

    void RegisterAudioClip(const std::string& path, ClipPtr clip);
    ClipPtr LoadAudioClip(const std::string& path) const;  // nullptr when absent
    void ClearClips() { clips_.clear(); }

private:
    AudioBackend* backend_ = nullptr;
    float volume_ = 1;
    std::map<std::string, ClipPtr> clips_;
};

// Static view of the current engine's audio device.
class Audio {
public:
    static AudioBackend* SetBackend(AudioBackend* backend);
    static AudioBackend* backend();
};

// The current engine's output volume (the listener's master volume).
class AudioListener {
public:
    static float volume();
    static void SetVolume(float v);
};

class AudioSource : public Behaviour {
public:
    ClipPtr clip;
    bool loop = false;
    bool playOnAwake = false;

    float volume() const { return volume_; }
    void SetVolume(float v);
    void Play();
    void Stop();
    // True while the clip plays: looping until stopped, otherwise for the clip's length of real
    // (unscaled) time, since a pause mutes through the master volume, not by stopping sources.
    bool isPlaying() const;
    void PlayOneShot(const ClipPtr& c, float volumeScale = 1);
    // Names this source to the device: its handle, which no other object of its engine ever has.
    uint64_t id() const { return uint64_t{handle().generation} << 32 | handle().slot; }

protected:
    void Awake() override;
    void OnDisable() override;

private:
    AudioBackend* Backend() const;
    float volume_ = 1;
    bool playing_ = false;
    double startedAt_ = 0;
};

// Static view of the current engine's packaged resources.
class Resources {
public:
    static void RegisterAudioClip(const std::string& path, ClipPtr clip);
    static ClipPtr LoadAudioClip(const std::string& path);  // nullptr when absent
    static void Clear();
};

}  // namespace engine
