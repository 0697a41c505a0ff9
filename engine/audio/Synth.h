#pragma once
// A small synthesizer for the game's sound effects: oscillators, noise, ADSR
// envelopes, pitch sweeps, state-variable filters, note sequencing and
// normalisation. Everything renders into a mono float buffer and is
// deterministic (own seeded generator; the game's random stream is untouched).
#include "engine/audio/AudioClip.h"
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <utility>
#include <vector>

namespace td::synth {

enum class Wave : std::uint8_t { Sine, Square, Saw, Triangle };
enum class FilterMode : std::uint8_t { None, LowPass, HighPass, BandPass };

// xorshift32: tiny, fast, the same on every platform.
class Rng {
public:
    explicit Rng(std::uint32_t seed = 0x9e3779b9u) : s_(seed ? seed : 1u) {}
    std::uint32_t Next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    // -1..1
    float Bipolar() { return static_cast<float>(Next() >> 8) * (2.0f / 16777216.0f) - 1.0f; }
    // lo..hi
    float Range(float lo, float hi) { return lo + (hi - lo) * (Bipolar() * 0.5f + 0.5f); }

private:
    std::uint32_t s_;
};

float MidiHz(float midiNote);

// Attack, decay to sustain, hold until the note's release, release to zero.
// curve > 1 bends decay and release into fast-then-slow falls (plucks, bells).
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;
    float curve = 1.0f;
    // Level at t seconds after note-on for a note released at `hold` seconds.
    float Level(float t, float hold) const;
    // A percussive shape: attack, then a fall to silence over `decay`.
    static Envelope Pluck(float attack, float decay, float curve = 2.0f) {
        return {attack, decay, 0.0f, 0.0f, curve};
    }
    // Full level for the whole note, no ramps (loops).
    static Envelope Flat() { return {0.0f, 0.0f, 1.0f, 0.0f, 1.0f}; }
};

// Up to six (time, Hz) points, interpolated in pitch; times from note-on.
struct Contour {
    int count = 0;
    float time[6] = {};
    float hz[6] = {};
    Contour() = default;
    Contour(std::initializer_list<std::pair<float, float>> points);
    float At(float t) const;
};

// Optional filter on a voice; the cutoff sweeps exponentially from `cutoff`
// to `cutoffEnd` over the voice's length (0: no sweep).
struct Filter {
    FilterMode mode = FilterMode::None;
    float cutoff = 1000;
    float cutoffEnd = 0;
    float q = 0.707f;
};

// One note: an oscillator with a pitch sweep (or contour), vibrato, random
// pitch jitter, an envelope and a filter.
struct Tone {
    Wave wave = Wave::Sine;
    float start = 0; // seconds into the buffer
    float hold = 0.1f;
    float freq = 440;
    float freqEnd = 0;       // 0: no sweep; otherwise exponential over `hold`
    Contour contour;         // overrides freq/freqEnd when it has points
    float pulseWidth = 0.5f; // square duty cycle
    float vibratoHz = 0;
    float vibratoSemis = 0;
    float jitterHz = 0;     // rate of random pitch wander
    float jitterAmount = 0; // fraction of the pitch
    float gain = 0.5f;
    float tremoloHz = 0;    // amplitude wobble
    float tremoloDepth = 0; // 0..1
    float roughness = 0;    // random amplitude wander at jitterHz, 0..1
    Envelope env;
    Filter filter;
    std::uint32_t seed = 1;
    // Seconds the note sounds: hold plus release, or attack plus decay for a pluck.
    float Length() const;
};

// A plain note: the fields most sounds set, everything else at its default.
inline Tone MakeTone(Wave wave, float start, float freq, float gain, Envelope env, float hold = 0.1f) {
    Tone t;
    t.wave = wave;
    t.start = start;
    t.freq = freq;
    t.gain = gain;
    t.env = env;
    t.hold = hold;
    return t;
}

// Filtered noise with an envelope.
struct Noise {
    float start = 0;
    float hold = 0.1f;
    float gain = 0.5f;
    Envelope env;
    Filter filter;
    float crackle = 0; // 0..1: fraction of samples held, for grit
    std::uint32_t seed = 7;
    float Length() const;
};

// A TPT state-variable filter (stable while its cutoff moves).
class Svf {
public:
    void Set(float cutoffHz, float q, float sampleRate);
    float Process(float x, FilterMode mode);
    void Reset() { ic1_ = ic2_ = 0; }

private:
    float a1_ = 0, a2_ = 0, a3_ = 0, k_ = 1.414f;
    float ic1_ = 0, ic2_ = 0;
};

class Buffer {
public:
    Buffer(int sampleRate, float seconds);
    int SampleRate() const { return rate_; }
    std::size_t Size() const { return data_.size(); }
    float Seconds() const { return static_cast<float>(data_.size()) / rate_; }
    float* Data() { return data_.data(); }
    const float* Data() const { return data_.data(); }
    float& operator[](std::size_t i) { return data_[i]; }
    float operator[](std::size_t i) const { return data_[i]; }
    std::size_t Index(float seconds) const;
    void Truncate(std::size_t samples) {
        if (samples < data_.size()) data_.resize(samples);
    }
    // Moves the samples into a mono clip; the buffer is left empty.
    AudioClip ToClip(std::string_view name);

private:
    int rate_;
    std::vector<float> data_;
};

// ---- voices (added into the buffer; past its end is cut) ----
void AddTone(Buffer& buf, const Tone& tone);
void AddNoise(Buffer& buf, const Noise& noise);
// Sequences: one tone per note, the n-th starting n*step after the first.
// gainStep multiplies each following note's gain (accents, cascades).
void AddArpeggio(Buffer& buf, Tone base, std::initializer_list<float> midiNotes, float step,
                 float gainStep = 1.0f);
// Notes sounding together at base.start, each at base.gain.
void AddChord(Buffer& buf, Tone base, std::initializer_list<float> midiNotes);
// Mixes src into dst at `at` seconds.
void Mix(Buffer& dst, const Buffer& src, float at, float gain);

// ---- whole-buffer processing ----
void ApplyFilter(Buffer& buf, const Filter& f);
// tanh drive: rounds peaks, adds grit.
void Saturate(Buffer& buf, float drive);
void FadeIn(Buffer& buf, float seconds);
void FadeOut(Buffer& buf, float seconds);
// Removes any constant offset (a filtered low voice can leave one).
void RemoveDc(Buffer& buf);
// Scales to the given peak (headroom below 1); silence stays silence.
void Normalize(Buffer& buf, float peak);
// Makes the buffer loop seamlessly: its last `crossfade` seconds are blended
// into its start with equal power, then cut off.
void MakeLoop(Buffer& buf, float crossfade);

float Peak(const Buffer& buf);

} // namespace td::synth
