#include "engine/audio/MusicBank.h"
#include "engine/audio/Synth.h"
#include "engine/core/Log.h"
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace td {

using namespace synth;

namespace {

// Peak of a loop: well under the effects, which play on top of it.
constexpr float kMusicPeak = 0.5f;
// Room after the last bar for the release of held notes; folded back into the start.
constexpr float kTailSeconds = 2.0f;

struct Chord {
    int root; // semitones above the key
    bool minor;
};

// Four-bar progressions, one per mode, each played twice (the second time fuller).
constexpr Chord kMinorProgression[4] = {{0, true}, {8, false}, {3, false}, {10, false}};
constexpr Chord kMajorProgression[4] = {{0, false}, {7, false}, {9, true}, {5, false}};

Noise Hit(float start, float gain, float decay, FilterMode mode, float cutoff, float q, std::uint32_t seed) {
    Noise n;
    n.start = start;
    n.gain = gain;
    n.env = Envelope::Pluck(0.001f, decay, 2.5f);
    n.filter = {mode, cutoff, 0, q};
    n.hold = decay;
    n.seed = seed;
    return n;
}

void Kick(Buffer& b, float at, float gain) {
    Tone k = MakeTone(Wave::Sine, at, 150, gain, Envelope::Pluck(0.001f, 0.28f, 2.2f), 0.12f);
    k.freqEnd = 44;
    AddTone(b, k);
    AddNoise(b, Hit(at, gain * 0.25f, 0.012f, FilterMode::HighPass, 2500, 0.7f, 31));
}

void Snare(Buffer& b, float at, float gain, std::uint32_t seed) {
    AddNoise(b, Hit(at, gain, 0.16f, FilterMode::BandPass, 2000, 0.7f, seed));
    AddTone(b, MakeTone(Wave::Triangle, at, 196, gain * 0.6f, Envelope::Pluck(0.001f, 0.08f, 2.0f), 0.05f));
}

void Hat(Buffer& b, float at, float gain, float decay, std::uint32_t seed) {
    AddNoise(b, Hit(at, gain, decay, FilterMode::HighPass, 7500, 0.8f, seed));
}

} // namespace

namespace {
// The loop's own length, without the tail that is folded over its start.
float LoopSeconds(const MusicStyle& style) {
    const float beat = 60.0f / std::max(style.bpm, 30.0f);
    const float bar = 4.0f * beat;
    return bar * static_cast<float>(std::max(style.bars, 1));
}
} // namespace

MusicStyle MusicBank::Style(int index) {
    const int i = std::clamp(index, 0, kLoopCount - 1);
    // Keys walk round so that neighbouring levels sound different; modes alternate in pairs.
    static constexpr int kRoots[kLoopCount] = {45, 41, 43, 38, 40, 36, 42, 44};
    MusicStyle s;
    s.bpm = 100.0f + 4.0f * static_cast<float>(i);
    s.rootMidi = kRoots[i];
    s.minor = (i % 4) < 2;
    s.bars = 8;
    s.energy = static_cast<float>(i) / static_cast<float>(kLoopCount - 1);
    s.seed = 101u + static_cast<std::uint32_t>(i) * 7919u;
    return s;
}

float MusicBank::RenderSeconds(const MusicStyle& style) {
    return 4.0f * 60.0f / std::max(style.bpm, 30.0f) * static_cast<float>(std::max(style.bars, 1)) +
           kTailSeconds;
}

AudioClip MusicBank::Synthesize(const MusicStyle& style, const char* name, int sampleRate) {
    std::vector<std::int16_t> samples;
    {
        Buffer b(sampleRate, RenderSeconds(style));
        RenderInto(style, b);
        samples.resize(b.Size());
        const float* d = b.Data();
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::int16_t>(std::lround(std::clamp(d[i], -1.0f, 1.0f) * 32767.0f));
    }
    return AudioClip::FromInt16(name, std::move(samples), 1, sampleRate);
}

void MusicBank::RenderInto(const MusicStyle& style, Buffer& b) {
    const float beat = 60.0f / std::max(style.bpm, 30.0f);
    const float bar = 4.0f * beat;
    const int bars = std::max(style.bars, 1);
    const float loopSeconds = LoopSeconds(style);
    const float e = std::clamp(style.energy, 0.0f, 1.0f);
    Rng rng(style.seed);
    const Chord* progression = style.minor ? kMinorProgression : kMajorProgression;
    const auto chordOf = [&](int barIndex, float& chordRoot, float& third) {
        const Chord c = progression[barIndex % 4];
        chordRoot = static_cast<float>(style.rootMidi + c.root);
        third = c.minor ? 3.0f : 4.0f;
    };

    for (int barIndex = 0; barIndex < bars; ++barIndex) {
        const float t0 = bar * static_cast<float>(barIndex);
        const bool second = barIndex >= 4; // the repeat of the progression, fuller
        const bool lastBar = barIndex == bars - 1;
        float chordRoot = 0, third = 0;
        chordOf(barIndex, chordRoot, third);

        // Bass: eighths on the chord root, up an octave on the off-beats, a fifth before the change.
        for (int s = 0; s < 8; ++s) {
            const float at = t0 + beat * 0.5f * static_cast<float>(s);
            float note = chordRoot;
            if (s % 2 == 1) note += 12.0f;
            if (s == 7) note += 7.0f - 12.0f;
            const float accent = (s % 2 == 0) ? 1.0f : 0.7f;
            Tone bass = MakeTone(Wave::Saw, at, MidiHz(note), 0.3f * accent,
                                 Envelope::Pluck(0.004f, beat * 0.45f, 1.8f), 0.1f);
            bass.filter = {FilterMode::LowPass, 320.0f + 380.0f * e, 140.0f + 200.0f * e, 1.3f};
            AddTone(b, bass);
            AddTone(b, MakeTone(Wave::Sine, at, MidiHz(note - (s % 2 == 1 ? 12.0f : 0.0f)), 0.28f * accent,
                                Envelope::Pluck(0.004f, beat * 0.5f, 1.5f), 0.1f));
        }

        // Drums: kick on the beats (every beat once the levels get busier), snare on two and four,
        // hats on the eighths (sixteenths near the top), a roll into the loop's start.
        for (int q = 0; q < 4; ++q) {
            const float at = t0 + beat * static_cast<float>(q);
            if (q % 2 == 0 || e >= 0.4f) Kick(b, at, q % 2 == 0 ? 0.85f : 0.6f);
            if (q % 2 == 1 && !(lastBar && q == 3)) Snare(b, at, 0.32f, 41u + static_cast<std::uint32_t>(q));
        }
        if (e < 0.4f && second) Kick(b, t0 + beat * 2.5f, 0.5f); // a push into beat three
        const int hatsPerBar = e >= 0.7f ? 16 : 8;
        for (int h = 0; h < hatsPerBar; ++h) {
            const float at = t0 + bar * static_cast<float>(h) / static_cast<float>(hatsPerBar);
            const bool off = (h * 8 / hatsPerBar) % 2 == 1;
            Hat(b, at, (off ? 0.13f : 0.08f) * (0.85f + 0.15f * rng.Bipolar()), off ? 0.05f : 0.03f,
                51u + static_cast<std::uint32_t>(h));
        }
        if (lastBar)
            for (int r = 0; r < 4; ++r)
                Snare(b, t0 + beat * (3.0f + 0.25f * static_cast<float>(r)),
                      0.14f + 0.05f * static_cast<float>(r), 61u + static_cast<std::uint32_t>(r));
    }

    // Pad and arpeggio share one filter each, run once over the whole voice: each is played into
    // one scratch buffer in turn and mixed in, so the loop never needs more than two buffers.
    {
        Buffer voice(b.SampleRate(), RenderSeconds(style));
        for (int barIndex = 0; barIndex < bars; ++barIndex) {
            const float t0 = bar * static_cast<float>(barIndex);
            float chordRoot = 0, third = 0;
            chordOf(barIndex, chordRoot, third);
            // Pad: the chord an octave and a half above the bass, two slightly detuned saws per note.
            const float padNotes[3] = {chordRoot + 12.0f, chordRoot + 12.0f + third, chordRoot + 19.0f};
            for (int n = 0; n < 3; ++n) {
                for (int d = 0; d < 2; ++d) {
                    Tone p = MakeTone(Wave::Saw, t0, MidiHz(padNotes[n]) * (d ? 1.006f : 0.997f), 0.055f,
                                      {0.35f, 0.3f, 0.8f, 0.7f, 1.5f}, bar - 0.15f);
                    p.vibratoHz = 4.5f + d;
                    p.vibratoSemis = 0.06f;
                    AddTone(voice, p);
                }
            }
        }
        ApplyFilter(voice, {FilterMode::LowPass, 700.0f + 900.0f * e, 0, 0.8f});
        Mix(b, voice, 0, 1);

        // Arpeggio: from the third level on in the repeat, and all along near the top.
        const auto arpeggioIn = [&](int barIndex) { return e >= 0.25f && (barIndex >= 4 || e >= 0.7f); };
        bool anyArpeggio = false;
        for (int barIndex = 0; barIndex < bars; ++barIndex)
            anyArpeggio = anyArpeggio || arpeggioIn(barIndex);
        if (anyArpeggio) {
            std::fill(voice.Data(), voice.Data() + voice.Size(), 0.0f);
            for (int barIndex = 0; barIndex < bars; ++barIndex) {
                if (!arpeggioIn(barIndex)) continue;
                const float t0 = bar * static_cast<float>(barIndex);
                float chordRoot = 0, third = 0;
                chordOf(barIndex, chordRoot, third);
                const float arp[4] = {chordRoot + 24.0f, chordRoot + 24.0f + third, chordRoot + 31.0f,
                                      chordRoot + 36.0f};
                for (int s = 0; s < 8; ++s) {
                    const float at = t0 + beat * 0.5f * static_cast<float>(s);
                    Tone a = MakeTone(Wave::Triangle, at, MidiHz(arp[(s * 3 + barIndex) % 4]), 0.07f,
                                      Envelope::Pluck(0.003f, beat * 0.6f, 2.0f), 0.1f);
                    AddTone(voice, a);
                }
            }
            ApplyFilter(voice, {FilterMode::LowPass, 3500, 0, 0.7f});
            Mix(b, voice, 0, 1);
        }
    }

    // Fold the tail over the start: the notes still ringing at the end sound as the loop begins again.
    const std::size_t loopLen = b.Index(loopSeconds);
    float* d = b.Data();
    for (std::size_t i = loopLen; i < b.Size(); ++i)
        d[i - loopLen] += d[i];
    b.Truncate(loopLen);
    Saturate(b, 1.2f);
    RemoveDc(b);
    Normalize(b, kMusicPeak);
}

// The loops and who is making them. `ready` is read without the lock: a loop is written
// before its flag is set and never changed afterwards.
struct MusicBank::State {
    enum : int { kNone, kAsked, kMaking, kReady };
    struct Slot {
        AudioClip clip;
        std::atomic<int> stage{kNone};
    };
    Slot slots[kLoopCount];
    std::mutex mutex;
    std::condition_variable wake, made;
    std::thread worker;
    bool stopping = false;
    int sampleRate = 44100;
};

MusicBank::MusicBank() : state_(std::make_unique<State>()) {}

MusicBank::~MusicBank() {
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
    }
    state_->wake.notify_all();
    if (state_->worker.joinable()) state_->worker.join();
}

int MusicBank::Wrap(int index) {
    return ((index % kLoopCount) + kLoopCount) % kLoopCount;
}

void MusicBank::SetSampleRate(int sampleRate) {
    std::lock_guard lock(state_->mutex);
    state_->sampleRate = sampleRate;
}

bool MusicBank::ServeOne() {
    State& s = *state_;
    int index = -1, rate = 0;
    {
        std::lock_guard lock(s.mutex);
        for (int i = 0; i < kLoopCount && index < 0; ++i)
            if (s.slots[i].stage.load(std::memory_order_relaxed) == State::kAsked) index = i;
        if (index < 0) return false;
        s.slots[index].stage.store(State::kMaking, std::memory_order_relaxed);
        rate = s.sampleRate;
    }
    char name[16];
    std::snprintf(name, sizeof name, "Music%d", index + 1); // short enough to need no heap
    const auto t0 = std::chrono::steady_clock::now();
    AudioClip clip = Synthesize(Style(index), name, rate);
    clip.LetDeviceFreeSamples(); // the mixer keeps its own copy
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    {
        std::lock_guard lock(s.mutex);
        s.slots[index].clip = std::move(clip);
        s.slots[index].stage.store(State::kReady, std::memory_order_release);
    }
    s.made.notify_all();
    char line[80];
    std::snprintf(line, sizeof line, "MusicBank: loop %d synthesized in %.1f ms", index + 1, ms);
    Log::Info(line);
    return true;
}

void MusicBank::Build(int sampleRate) {
    SetSampleRate(sampleRate);
    for (int i = 0; i < kLoopCount; ++i)
        WaitFor(i);
}

void MusicBank::MakeSilent(int sampleRate) {
    State& s = *state_;
    const int rate = std::max(sampleRate, 1);
    {
        std::lock_guard lock(s.mutex);
        s.sampleRate = rate;
        for (int i = 0; i < kLoopCount; ++i) {
            State::Slot& slot = s.slots[i];
            if (slot.stage.load(std::memory_order_relaxed) != State::kNone) continue;
            // As many frames as a synthesized loop keeps (the buffer's size and index rounding).
            const auto rendered = static_cast<std::size_t>(
                std::max(0.0f, std::round(RenderSeconds(Style(i)) * static_cast<float>(rate))));
            const auto frames = std::min(rendered, static_cast<std::size_t>(std::lround(
                                                       LoopSeconds(Style(i)) * static_cast<float>(rate))));
            char name[16];
            std::snprintf(name, sizeof name, "Music%d", i + 1);
            slot.clip = AudioClip::FromInt16(name, std::vector<std::int16_t>(frames, 0), 1, rate);
            slot.stage.store(State::kReady, std::memory_order_release);
        }
    }
    s.made.notify_all();
}

void MusicBank::Request(int index) {
    State& s = *state_;
    State::Slot& slot = s.slots[Wrap(index)];
    if (slot.stage.load(std::memory_order_acquire) != State::kNone) return;
    bool serveHere = false;
    {
        std::lock_guard lock(s.mutex);
        if (slot.stage.load(std::memory_order_relaxed) != State::kNone) return;
        slot.stage.store(State::kAsked, std::memory_order_relaxed);
#ifdef __EMSCRIPTEN__
        serveHere = true; // no threads in a browser
#endif
    }
    if (serveHere)
        ServeOne();
    else
        s.wake.notify_one();
}

void MusicBank::StartWorker() {
#ifndef __EMSCRIPTEN__
    State& s = *state_;
    std::lock_guard lock(s.mutex);
    if (s.worker.joinable()) return;
    s.worker = std::thread([this, &s] {
        for (;;) {
            if (ServeOne()) continue;
            std::unique_lock lock(s.mutex);
            s.wake.wait(lock, [&s] {
                if (s.stopping) return true;
                for (const State::Slot& slot : s.slots)
                    if (slot.stage.load(std::memory_order_relaxed) == State::kAsked) return true;
                return false;
            });
            if (s.stopping) return;
        }
    });
#endif
}

const AudioClip& MusicBank::WaitFor(int index) {
    State& s = *state_;
    State::Slot& slot = s.slots[Wrap(index)];
    Request(index);
    bool worker = false;
    {
        std::lock_guard lock(s.mutex);
        worker = s.worker.joinable();
    }
    if (!worker)
        while (slot.stage.load(std::memory_order_acquire) != State::kReady && ServeOne()) {
        }
    std::unique_lock lock(s.mutex);
    s.made.wait(lock, [&slot] { return slot.stage.load(std::memory_order_acquire) == State::kReady; });
    return slot.clip;
}

const AudioClip* MusicBank::Loop(int index) const {
    const State::Slot& slot = state_->slots[Wrap(index)];
    return slot.stage.load(std::memory_order_acquire) == State::kReady ? &slot.clip : nullptr;
}

int MusicBank::Count() const {
    int n = 0;
    for (const State::Slot& slot : state_->slots)
        n += slot.stage.load(std::memory_order_acquire) == State::kReady ? 1 : 0;
    return n;
}

MusicBank& MusicBank::Shared() {
    static MusicBank bank;
    return bank;
}

} // namespace td
