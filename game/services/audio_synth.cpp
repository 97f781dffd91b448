/*
 * Computes the game's sound effects and music as sample arrays, then hands them to the resource
 * registry and the sound manager. A clip starts as silence, notes and noise bursts are added on
 * top, and MakeClip scales the sum to the peak chosen for that clip. A name leads through the
 * Makers table to its generator; AllClips renders the whole set on first use and keeps it for the
 * rest of the run. ConfigureSoundManager fetches the clips by path, which triggers registration
 * when a path is not yet known.
 */
#include "game/services/audio_synth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <utility>

#include "game/services/sound_manager.h"

namespace game {
namespace audio {
namespace {

constexpr double kRate = kSampleRate;

// A sine table keeps music generation cheap: every voice is a phase accumulator and a lookup.
constexpr int kTableSize = 4096;
const std::array<float, kTableSize>& SineTable() {
    // The lambda runs once, on the first call, and the static keeps its result for later ones. One
    // full cycle spans the table: entry 1024 is 1 and entry 3072 is -1.
    static const std::array<float, kTableSize> table = [] {
        std::array<float, kTableSize> t{};
        for (int i = 0; i < kTableSize; ++i)
            t[static_cast<size_t>(i)] =
                static_cast<float>(std::sin(2.0 * std::numbers::pi * i / kTableSize));
        return t;
    }();
    return table;
}

// `phase` in cycles, 0 <= phase < 1.
inline float SineAt(double phase) {
    // A phase of 0.25 picks entry 1024. The mask stands in for a modulo and turns an index of 4096
    // back into 0, which works only while kTableSize is a power of two.
    return SineTable()[static_cast<size_t>(phase * kTableSize) & (kTableSize - 1)];
}

enum class Wave { Sine, Triangle, Square, Saw };

inline float WaveAt(Wave w, double phase) {
    switch (w) {
        case Wave::Sine:
            return SineAt(phase);
        case Wave::Triangle:
            // Rises from -1 at phase 0 to 1 at 0.5, then falls back to -1. Unlike the sine it does
            // not start at zero, so the attack ramp is what softens the onset of such a note.
            return static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase);
        case Wave::Square:
            return phase < 0.5 ? 1.0f : -1.0f;
        case Wave::Saw:
            return static_cast<float>(2 * phase - 1);
    }
    return 0;
}

// Corrects overshoot at the top only: 2.3 becomes 0.3, but a negative phase passes through
// unchanged. Callers must keep the argument at 0 or above.
inline double Wrap(double phase) {
    return phase >= 1 ? phase - std::floor(phase) : phase;
}

double Midi(int note) {
    // Equal temperament around note 69 at 440 Hz: 12 notes up doubles the frequency, so 81 gives
    // 880 Hz and 60 about 261.6 Hz.
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// One pitched voice. Attack and release are linear ramps, while decay runs exponentially from the
// first sample. amp sets only the balance between voices of a clip, because MakeClip rescales the
// finished mix.
struct Note {
    double start = 0;  // seconds into the clip
    double dur = 0.1;  // seconds, release included
    double freq = 440;
    double freqEnd = 0;  // 0: no glide
    float amp = 1;
    Wave wave = Wave::Sine;
    double attack = 0.005;
    double decay = 0;  // exponential time constant; 0 holds the level
    double release = 0.02;
    // Frequency modulation for bell-like tones: modulator at freq x fmRatio.
    double fmRatio = 0;
    // Peak phase swing in radians at the start of the note. It shrinks with the time constant
    // fmDecay, so the tone begins bright and turns plainer; an fmDecay of 0 keeps it constant. Has
    // no effect while fmRatio is 0.
    double fmIndex = 0;
    double fmDecay = 0.2;
};

using Samples = std::vector<float>;

// The zeros matter, since both Render overloads add to what the buffer already holds. A fraction
// of a sample is dropped from the length.
Samples Silence(double seconds) {
    return Samples(static_cast<size_t>(seconds * kRate), 0.0f);
}

// Adds one note; whatever would fall past the end of the clip is cut, after its own release.
// Everything per sample is incremental (phase, glide, envelope): music renders many notes.
void Render(Samples& out, const Note& n) {
    // start must not be negative, as it becomes an unsigned index.
    const auto first = static_cast<size_t>(n.start * kRate);
    auto count = static_cast<size_t>(n.dur * kRate);
    if (first >= out.size() || count == 0) return;
    // The length is clipped before release and glide are worked out, so a cut note still fades out
    // by the end of the clip. The last note of Winning relies on this: it starts at 0.36 s and
    // lasts 0.75 s, 0.01 s more than the 1.1 s clip holds.
    count = std::min(count, out.size() - first);
    const double glideEnd = n.freqEnd > 0 ? n.freqEnd : n.freq;
    const double attackStep = 1.0 / std::max(1.0, n.attack * kRate);
    // At least one sample, so the division in the loop is valid, and otherwise at most half the
    // note. That also keeps the unsigned subtraction below from wrapping: a count of 1 gives a
    // release of 1 and releaseFrom 0.
    const auto releaseSamples = static_cast<size_t>(
        std::max(1.0, std::min(n.release * kRate, static_cast<double>(count) / 2.0)));
    const size_t releaseFrom = count - releaseSamples;
    // Factor per sample for an exponential fall: after n.decay seconds the level is down to about
    // 0.37 of its start. A factor of 1 leaves the level untouched.
    const double decayStep = n.decay > 0 ? std::exp(-1.0 / (n.decay * kRate)) : 1.0;
    const double fmStep = n.fmDecay > 0 ? std::exp(-1.0 / (n.fmDecay * kRate)) : 1.0;
    const double inc0 = n.freq / kRate;
    // The increment moves in equal steps, so the glide is linear in Hz and its last sample lands
    // on glideEnd. A single-sample note has no step to take, and the test avoids dividing by zero.
    const double incStep =
        count > 1 ? (glideEnd - n.freq) / kRate / static_cast<double>(count - 1) : 0;
    const bool fm = n.fmRatio > 0;
    double inc = inc0, phase = 0, modPhase = 0, level = n.amp, attack = 0;
    // Converts radians to cycles, the unit phase is kept in: an fmIndex of 2.2 becomes about 0.35.
    double index = n.fmIndex / (2 * std::numbers::pi);
    float* dst = out.data() + first;
    for (size_t i = 0; i < count; ++i) {
        // Stepped before use, so even the first sample is above zero; the ramp then stays at 1.
        attack = std::min(1.0, attack + attackStep);
        double env = level * attack;
        if (i >= releaseFrom)
            env *= static_cast<double>(count - i) / static_cast<double>(releaseSamples);
        double p = phase;
        if (fm) {
            // The added whole cycle keeps the sum from going negative, which neither Wrap nor
            // SineAt can handle, and does not change the pitch. It is enough for an fmIndex up to
            // 2 pi; with 2.2 the sum stays above 0.6.
            p = Wrap(phase + index * SineAt(modPhase) + 1.0);
            modPhase += inc * n.fmRatio;
            if (modPhase >= 1) modPhase -= std::floor(modPhase);
            index *= fmStep;
        }
        // Added, not assigned, so overlapping notes mix. The sum may pass 1 here, and Normalize
        // brings it back later.
        dst[i] += static_cast<float>(env) * WaveAt(n.wave, p);
        phase += inc;
        // One subtraction is enough while the frequency stays below the sample rate. The modulator
        // above uses floor, since fmRatio multiplies its step.
        if (phase >= 1) phase -= 1;
        inc += incStep;
        level *= decayStep;
    }
}

// Deterministic white noise (a fixed integer hash of the sample index), so the clips are the
// same on every run and never draw from the game's random source.
inline float NoiseAt(uint32_t i) {
    // Unsigned arithmetic wraps by definition, so the overflow in these products is part of the
    // hash and not an error.
    uint32_t x = i * 2654435761u + 0x9E3779B9u;
    x ^= x >> 15;
    x *= 0x2C1B3C6Du;
    x ^= x >> 12;
    x *= 0x297A2D39u;
    x ^= x >> 15;
    // Maps the 32-bit range onto -1 to 1: 0 gives -1 and 2147483648 gives 0.
    return static_cast<float>(x) / 2147483648.0f - 1.0f;
}

// One burst of filtered noise. The seed shifts the hash index by 7919 samples per step, so two
// bursts with the same seed and settings sound identical, while neighbouring seeds share noise
// only beyond 7919 samples.
struct NoiseBurst {
    double start = 0, dur = 0.05;
    float amp = 1;
    double cutoff = 4000, cutoffEnd = 0;  // one-pole low-pass, Hz (0: no sweep)
    bool highPass = false;                // keep what the low-pass removes (a sharper tick)
    double attack = 0.002, decay = 0, release = 0.01;
    uint32_t seed = 1;
};

void Render(Samples& out, const NoiseBurst& n) {
    const auto first = static_cast<size_t>(n.start * kRate);
    auto count = static_cast<size_t>(n.dur * kRate);
    if (first >= out.size()) return;
    // The count may be 0 here, in which case the loop below does not run. releaseSamples is a
    // double and is compared with what is left, so no unsigned subtraction can wrap.
    count = std::min(count, out.size() - first);
    const double cutEnd = n.cutoffEnd > 0 ? n.cutoffEnd : n.cutoff;
    const bool sweep = cutEnd != n.cutoff;
    // Share of the gap to the input that the filter closes per sample. A higher cutoff brings it
    // nearer 1, so the output follows faster and keeps more treble.
    const double fixedA = 1 - std::exp(-2 * std::numbers::pi * n.cutoff / kRate);
    const double attackSamples = std::max(1.0, n.attack * kRate);
    const double releaseSamples = std::max(1.0, std::min(n.release * kRate, count / 2.0));
    const double decayStep = n.decay > 0 ? std::exp(-1.0 / (n.decay * kRate)) : 1.0;
    double low = 0, level = 1;
    for (size_t i = 0; i < count; ++i) {
        const double progress = count > 1 ? static_cast<double>(i) / (count - 1) : 0;
        // A sweep needs a new coefficient for each sample, as the cutoff moves linearly in Hz:
        // from 400 to 5000 it stands at 2700 halfway. Without a sweep the costly exponential is
        // computed just once.
        const double a = sweep ? 1 - std::exp(-2 * std::numbers::pi *
                                              (n.cutoff + (cutEnd - n.cutoff) * progress) / kRate)
                               : fixedA;
        const float raw = NoiseAt(static_cast<uint32_t>(i) + n.seed * 7919u);
        low += a * (raw - low);
        const double v = n.highPass ? raw - low : low;
        double env = level * std::min(1.0, (i + 1) / attackSamples);
        const double left = static_cast<double>(count - i);
        // The fade goes by samples left: with a release of 100 samples, 50 left gives half the
        // level and the last sample one hundredth.
        if (left < releaseSamples) env *= left / releaseSamples;
        out[first + i] += static_cast<float>(env * n.amp * v);
        level *= decayStep;
    }
}

// One-pole low-pass over a whole clip (the dull buzz).
void LowPass(Samples& s, double cutoff) {
    // Works in place and starts from silence. It also lowers the level, which does not matter as
    // long as it runs before Normalize.
    const double a = 1 - std::exp(-2 * std::numbers::pi * cutoff / kRate);
    double y = 0;
    for (float& v : s) {
        y += a * (v - y);
        v = static_cast<float>(y);
    }
}

void Normalize(Samples& s, float peak) {
    float m = 0;
    for (float v : s)
        m = std::max(m, std::abs(v));
    // A silent or empty clip has no peak to scale from, and dividing by it would fill the samples
    // with invalid values.
    if (m <= 0) return;
    // One factor for the whole clip keeps the balance between its voices: a loudest sample of 1.6
    // and a peak of 0.8 halve everything.
    const float k = peak / m;
    for (float& v : s)
        v *= k;
}

ClipPtr MakeClip(const std::string& name, Samples samples, float peak) {
    // Runs after all voices are mixed, so peak sets the final loudness whatever the amplitudes add
    // up to.
    Normalize(samples, peak);
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kSampleRate;
    clip->channels = 1;
    clip->samples = std::move(samples);
    return clip;
}

// ---- effects -----------------------------------------------------------------------------

Samples Pick() {
    // A sine gliding up four semitones, over a quieter triangle an octave below its starting note.
    Samples s = Silence(0.11);
    Render(s, Note{.dur = 0.1, .freq = Midi(84), .freqEnd = Midi(88), .decay = 0.035});
    Render(s,
           Note{.dur = 0.1, .freq = Midi(72), .amp = 0.3f, .wave = Wave::Triangle, .decay = 0.03});
    return s;
}

Samples Correct() {
    // Two bell tones a fifth apart, about 1319 and 1976 Hz. The second enters at 0.07 s while the
    // first still rings, and the ratio of 3.5 puts partials between the harmonics, which gives the
    // metallic colour.
    Samples s = Silence(0.6);
    for (auto [start, note] : {std::pair{0.0, 88}, std::pair{0.07, 95}})
        Render(s, Note{.start = start,
                       .dur = 0.5,
                       .freq = Midi(note),
                       .decay = 0.16,
                       .release = 0.05,
                       .fmRatio = 3.5,
                       .fmIndex = 2.2,
                       .fmDecay = 0.08});
    return s;
}

Samples Wrong() {
    // The two voices lie 7 Hz apart at the start and 6 Hz at the end, so they beat against each
    // other and sound rough. The low-pass then dulls the sharp edges of the square and saw waves.
    Samples s = Silence(0.32);
    Render(s, Note{.dur = 0.3,
                   .freq = 123,
                   .freqEnd = 98,
                   .wave = Wave::Square,
                   .attack = 0.01,
                   .release = 0.06});
    Render(s, Note{.dur = 0.3,
                   .freq = 130,
                   .freqEnd = 104,
                   .amp = 0.7f,
                   .wave = Wave::Saw,
                   .attack = 0.01,
                   .release = 0.06});
    LowPass(s, 700);
    return s;
}

Samples Winning() {
    Samples s = Silence(1.1);
    const int notes[] = {72, 76, 79, 84, 88};
    for (int i = 0; i < 5; ++i) {
        // The run steps by 0.09 s with notes of 0.3 s, so they overlap; the last one is held
        // longer and decays more slowly.
        const bool last = i == 4;
        Note n{.start = i * 0.09,
               .dur = last ? 0.75 : 0.3,
               .freq = Midi(notes[i]),
               .wave = Wave::Triangle,
               .decay = last ? 0.3 : 0.12,
               .release = 0.05};
        Render(s, n);
        // The same note again as a quiet sine an octave higher, with timing and envelope reused
        // from n.
        n.wave = Wave::Sine;
        n.freq *= 2;
        n.amp = 0.25f;
        Render(s, n);
    }
    return s;
}

Samples Gameover() {
    Samples s = Silence(1.45);
    const int notes[] = {67, 64, 60, 55};
    for (int i = 0; i < 4; ++i) {
        const bool last = i == 3;
        const double f = Midi(notes[i]);
        // A falling line with a second voice an octave below. Just the last note glides, to 0.94
        // of its pitch or roughly a semitone down; the 0 given to the others means no glide.
        Render(s, Note{.start = i * 0.22,
                       .dur = last ? 0.75 : 0.3,
                       .freq = f,
                       .freqEnd = last ? f * 0.94 : 0,
                       .wave = Wave::Triangle,
                       .decay = last ? 0.35 : 0.15,
                       .release = 0.08});
        Render(s, Note{.start = i * 0.22,
                       .dur = last ? 0.75 : 0.3,
                       .freq = f / 2,
                       .amp = 0.35f,
                       .decay = last ? 0.35 : 0.15,
                       .release = 0.08});
    }
    return s;
}

Samples Swap() {
    Samples s = Silence(0.42);
    // The cutoff opens from 400 to 5000 Hz while the level rises for 0.15 s, holds briefly and
    // fades over the last 0.2 s.
    Render(s, NoiseBurst{.dur = 0.4,
                         .amp = 1.0f,
                         .cutoff = 400,
                         .cutoffEnd = 5000,
                         .attack = 0.15,
                         .release = 0.2,
                         .seed = 3});
    // The riffle of shuffled tiles on top of the swish.
    for (int i = 0; i < 9; ++i)
        Render(s, NoiseBurst{.start = 0.04 + i * 0.032,
                             .dur = 0.012,
                             .amp = 0.5f * (1 - i / 12.0f),
                             .cutoff = 2500,
                             .highPass = true,
                             .attack = 0.0005,
                             .decay = 0.004,
                             .release = 0.003,
                             .seed = 10u + static_cast<uint32_t>(i)});
    return s;
}

Samples Unlock() {
    Samples s = Silence(0.22);
    // Two clicks, the second higher, each made of a noise tick and a short sine. Both ticks use
    // seed 21 and are therefore the same sound.
    for (auto [start, freq] : {std::pair{0.0, 2400.0}, std::pair{0.07, 3200.0}}) {
        Render(s, NoiseBurst{.start = start,
                             .dur = 0.01,
                             .amp = 0.6f,
                             .cutoff = 3000,
                             .highPass = true,
                             .attack = 0.0005,
                             .decay = 0.003,
                             .release = 0.003,
                             .seed = 21});
        Render(s, Note{.start = start,
                       .dur = 0.06,
                       .freq = freq,
                       .amp = 0.6f,
                       .attack = 0.001,
                       .decay = 0.015,
                       .release = 0.01});
    }
    // A faint ring under the second click. It ends at 0.22 s, exactly the length of the clip, so a
    // longer dur would be cut.
    Render(s, Note{.start = 0.07,
                   .dur = 0.15,
                   .freq = 1500,
                   .amp = 0.3f,
                   .decay = 0.05,
                   .release = 0.03,
                   .fmRatio = 1.41,
                   .fmIndex = 1.5,
                   .fmDecay = 0.05});
    return s;
}

// One second of tick-tock that loops without a seam (silence at both ends).
Samples TimerOut() {
    Samples s = Silence(1.0);
    // The strokes fall at 0 and 0.5 s, so when the clip repeats, the gap from the second stroke to
    // the next first one is again 0.5 s.
    for (auto [start, note] : {std::pair{0.0, 93}, std::pair{0.5, 88}}) {
        Render(s, Note{.start = start,
                       .dur = 0.07,
                       .freq = Midi(note),
                       .attack = 0.001,
                       .decay = 0.02,
                       .release = 0.01});
        Render(s, NoiseBurst{.start = start,
                             .dur = 0.006,
                             .amp = 0.4f,
                             .cutoff = 3000,
                             .highPass = true,
                             .attack = 0.0005,
                             .release = 0.002,
                             .seed = 31});
    }
    return s;
}

Samples SoundClick() {
    Samples s = Silence(0.05);
    // A short falling blip, with a 4 ms noise tick at its front for the attack.
    Render(s, Note{.dur = 0.045,
                   .freq = 1500,
                   .freqEnd = 1200,
                   .attack = 0.001,
                   .decay = 0.012,
                   .release = 0.01});
    Render(s, NoiseBurst{.dur = 0.004,
                         .amp = 0.3f,
                         .cutoff = 2500,
                         .highPass = true,
                         .attack = 0.0005,
                         .release = 0.001,
                         .seed = 41});
    return s;
}

Samples Reward() {
    Samples s = Silence(0.8);
    const int notes[] = {88, 91, 96, 93, 98, 100, 103};
    // Seven overlapping bells, 0.05 s apart, each a little softer than the one before: the
    // amplitude falls from 1 to 0.64.
    for (int i = 0; i < 7; ++i)
        Render(s, Note{.start = i * 0.05,
                       .dur = 0.35,
                       .freq = Midi(notes[i]),
                       .amp = 1 - i * 0.06f,
                       .attack = 0.002,
                       .decay = 0.1,
                       .release = 0.05,
                       .fmRatio = 2.0,
                       .fmIndex = 0.8,
                       .fmDecay = 0.06});
    // A held triad enters at 0.36 s, just after the last bell has started at 0.3 s, and ends at
    // 0.78 s inside the 0.8 s clip.
    for (int note : {84, 88, 91})
        Render(s, Note{.start = 0.36,
                       .dur = 0.42,
                       .freq = Midi(note),
                       .amp = 0.45f,
                       .wave = Wave::Triangle,
                       .decay = 0.15,
                       .release = 0.08});
    return s;
}

// ---- music -------------------------------------------------------------------------------

struct Track {
    double bpm;
    std::vector<std::array<int, 3>> chords;  // one bar of 4 beats each, MIDI notes (root first)
    // Eighth-note melody steps per pattern: an index into the chord tones stacked upwards
    // (0..5 = two octaves of the triad), or -1 for a rest. Bars take the patterns in turn.
    std::vector<std::array<int, 8>> patterns;
    int melodyOctave = 12;  // semitones above the chord
    Wave lead = Wave::Triangle;
};

Samples RenderTrack(const Track& t) {
    // Seconds per beat: 120 bpm gives 0.5 s, a bar of 2 s and, with eight chords, a track of 16 s.
    const double beat = 60.0 / t.bpm;
    const double bar = 4 * beat;
    Samples s = Silence(bar * static_cast<double>(t.chords.size()));
    for (size_t b = 0; b < t.chords.size(); ++b) {
        const auto& chord = t.chords[b];
        const double at = bar * static_cast<double>(b);
        // Pad: the triad held through the bar, rising and fading so the bars join smoothly.
        for (int note : chord)
            Render(s, Note{.start = at,
                           .dur = bar,
                           .freq = Midi(note),
                           .amp = 0.16f,
                           .attack = 0.12,
                           .release = 0.2});
        // Bass: the root on beats 1 and 3.
        for (int h = 0; h < 2; ++h)
            Render(s, Note{.start = at + h * 2 * beat,
                           .dur = 2 * beat,
                           .freq = Midi(chord[0] - 12),
                           .amp = 0.5f,
                           .wave = Wave::Triangle,
                           .attack = 0.01,
                           .decay = 0.5,
                           .release = 0.08});
        // Patterns repeat independently of the chords: with three patterns, the seventh and eighth
        // bars take the first and second again. The list must not be empty, or the modulo divides
        // by zero.
        const auto& pattern = t.patterns[b % t.patterns.size()];
        // Eight half-beat steps fill the bar; at 120 bpm step 3 starts 0.75 s into it. The tick
        // seed grows with b * 8 + step, so each tick of a track gets its own seed.
        for (int step = 0; step < 8; ++step) {
            const int degree = pattern[static_cast<size_t>(step)];
            const double start = at + step * beat / 2;
            if (degree >= 0) {
                // The remainder picks the chord tone and the quotient the octave. Degree 4 on the
                // chord 60, 64, 67 is tone 1 one octave up, 64 + 12, and melodyOctave lifts it
                // from 76 to 88.
                const int note =
                    chord[static_cast<size_t>(degree % 3)] + 12 * (degree / 3) + t.melodyOctave;
                Render(s, Note{.start = start,
                               .dur = beat * 0.5,
                               .freq = Midi(note),
                               .amp = 0.32f,
                               .wave = t.lead,
                               .attack = 0.004,
                               .decay = 0.16,
                               .release = 0.04,
                               .fmRatio = 2,
                               .fmIndex = 0.6,
                               .fmDecay = 0.05});
            }
            // A soft off-beat tick keeps the pulse.
            if (step % 2 == 1)
                Render(s, NoiseBurst{.start = start,
                                     .dur = 0.03,
                                     .amp = 0.12f,
                                     .cutoff = 6000,
                                     .highPass = true,
                                     .attack = 0.0005,
                                     .decay = 0.008,
                                     .release = 0.01,
                                     .seed = 50u + static_cast<uint32_t>(b * 8 + step)});
        }
    }
    return s;
}

// Bright, steady: C, Am, F, G twice, about 16 s.
Track Music1() {
    // The melody octave and lead are not given, so the defaults of Track apply: 12 semitones and a
    // triangle wave.
    return {120,
            {{{60, 64, 67}},
             {{57, 60, 64}},
             {{53, 57, 60}},
             {{55, 59, 62}},
             {{60, 64, 67}},
             {{57, 60, 64}},
             {{53, 57, 60}},
             {{55, 59, 62}}},
            {{{0, 1, 2, 1, 3, 2, 1, -1}},
             {{2, -1, 1, 0, 1, 2, 3, -1}},
             {{3, 2, 1, 2, 0, -1, 1, -1}},
             {{1, 2, 3, 4, 3, 2, 1, -1}}}};
}

// Gentle: F, C, Dm, Bb, F, C at a slow pace, 16 s.
Track Music2() {
    // Three patterns over six bars, so the melody goes round exactly twice. The octave is spelled
    // out only because the fields are filled in order and the lead comes after it.
    return {90,
            {{{53, 57, 60}},
             {{48, 52, 55}},
             {{50, 53, 57}},
             {{46, 50, 53}},
             {{53, 57, 60}},
             {{48, 52, 55}}},
            {{{2, -1, 1, -1, 0, -1, 1, 2}},
             {{3, -1, 2, 1, 2, -1, -1, -1}},
             {{1, -1, 2, 3, 2, -1, 1, -1}}},
            12,
            Wave::Sine};
}

// Bouncy: G, Em, C, D twice, about 14.5 s.
Track Music3() {
    return {
        132,
        {{{55, 59, 62}},
         {{52, 55, 59}},
         {{48, 52, 55}},
         {{50, 54, 57}},
         {{55, 59, 62}},
         {{52, 55, 59}},
         {{48, 52, 55}},
         {{50, 54, 57}}},
        {{{0, 2, 1, 2, 3, 2, 1, 2}}, {{4, 3, 2, -1, 2, 3, 4, -1}}, {{0, 1, 2, 3, 2, 1, 0, -1}}}};
}

using Maker = Samples (*)();

// Each name maps to its generator and its normalised peak. A new sound also has to be listed in
// EffectNames or MusicNames, since AllClips renders what those lists hold and looks it up here.
const std::map<std::string, std::pair<Maker, float>>& Makers() {
    static const std::map<std::string, std::pair<Maker, float>> makers = {
        {kCorrect, {Correct, 0.8f}},
        {kPick, {Pick, 0.7f}},
        {kWrong, {Wrong, 0.7f}},
        {kWinning, {Winning, 0.8f}},
        {kSwap, {Swap, 0.7f}},
        {kTimerOut, {TimerOut, 0.7f}},
        {kGameover, {Gameover, 0.8f}},
        {kUnlock, {Unlock, 0.7f}},
        {kSoundClick, {SoundClick, 0.6f}},
        {kReward, {Reward, 0.8f}},
        {"music1", {[] { return RenderTrack(Music1()); }, 0.6f}},
        {"music2", {[] { return RenderTrack(Music2()); }, 0.6f}},
        {"music3", {[] { return RenderTrack(Music3()); }, 0.6f}},
    };
    return makers;
}

}  // namespace

const std::vector<std::string>& EffectNames() {
    // This order is also the order of manager.sounds, so moving an entry changes the indexes
    // there.
    static const std::vector<std::string> names = {kCorrect,    kPick,     kWrong,    kWinning,
                                                   kSwap,       kTimerOut, kGameover, kUnlock,
                                                   kSoundClick, kReward};
    return names;
}

const std::vector<std::string>& MusicNames() {
    // Must match the music keys in Makers; a name without an entry there would yield a null clip.
    static const std::vector<std::string> names = {"music1", "music2", "music3"};
    return names;
}

ClipPtr Synthesize(const std::string& name) {
    auto it = Makers().find(name);
    // An unknown name gives null. A known one is rendered afresh on each call, so repeated use
    // should go through AllClips.
    if (it == Makers().end()) return nullptr;
    return MakeClip(name, it->second.first(), it->second.second);
}

}  // namespace audio

namespace {

const std::map<std::string, ClipPtr>& AllClips() {
    // The first call renders every listed clip, music included, and takes the time for all of
    // them; later calls return the same clip pointers.
    static const std::map<std::string, ClipPtr> clips = [] {
        std::map<std::string, ClipPtr> m;
        for (const auto* list : {&audio::EffectNames(), &audio::MusicNames()})
            for (const std::string& name : *list)
                m[name] = audio::Synthesize(name);
        return m;
    }();
    return clips;
}

}  // namespace

void RegisterPackagedAudio() {
    // Calling this again renders nothing new; it registers the same clips under the same paths.
    for (const auto& [name, clip] : AllClips())
        Resources::RegisterAudioClip("Audio/" + name, clip);
}

ClipPtr PackagedAudioClip(const std::string& name) {
    // One missing path registers the complete set, so the first request pays for all clips and the
    // following ones find theirs. The second lookup is needed because registration returns
    // nothing.
    if (!Resources::LoadAudioClip("Audio/" + name)) RegisterPackagedAudio();
    return Resources::LoadAudioClip("Audio/" + name);
}

void ConfigureSoundManager(SoundManager& manager) {
    // These fields share their clips with the sounds list below. The reward clip is given no field
    // here and goes into that list alone.
    manager.correct = PackagedAudioClip(audio::kCorrect);
    manager.pick = PackagedAudioClip(audio::kPick);
    manager.wrong = PackagedAudioClip(audio::kWrong);
    manager.winning = PackagedAudioClip(audio::kWinning);
    manager.swap = PackagedAudioClip(audio::kSwap);
    manager.timerOut = PackagedAudioClip(audio::kTimerOut);
    manager.gameover = PackagedAudioClip(audio::kGameover);
    manager.unlock = PackagedAudioClip(audio::kUnlock);
    manager.soundClick = PackagedAudioClip(audio::kSoundClick);
    // Cleared first, so configuring the same manager twice does not double the entries.
    manager.sounds.clear();
    for (const std::string& name : audio::EffectNames())
        manager.sounds.push_back(PackagedAudioClip(name));
    manager.musics.clear();
    for (const std::string& name : audio::MusicNames())
        manager.musics.push_back(PackagedAudioClip(name));
}

}  // namespace game
