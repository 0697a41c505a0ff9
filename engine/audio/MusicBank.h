#pragma once
// The game's music: one looping track per colour level, synthesized from the
// same voices as the effects (bass, pad, drums and, higher up, an arpeggio).
// Each loop is a whole number of bars whose tails are folded back into its
// start, so it repeats without a seam. The tempo rises level by level, as the
// levels follow the difficulty. Deterministic, built once, outside the frame.
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include <cstdint>
#include <vector>

namespace td {

class AudioSystem;

struct MusicStyle {
    float bpm = 100;
    int rootMidi = 45;      // bass root (A2)
    bool minor = true;      // the chord progression's mode
    int bars = 8;           // 4/4 bars in the loop
    float energy = 0;       // 0..1: denser drums, brighter pad, the arpeggio
    std::uint32_t seed = 1; // small variations in the patterns
};

class MusicBank {
public:
    static constexpr int kLoopCount = 8;

    // The style of loop `index` (0 = the calmest); clamped into range.
    static MusicStyle Style(int index);
    static AudioClip Synthesize(const MusicStyle& style, const char* name, int sampleRate = 44100);
    // The seconds of buffer a loop of this style renders into (the loop and its tail).
    static float RenderSeconds(const MusicStyle& style);

    // Synthesizes every loop (replacing earlier ones); logs nothing.
    void Build(int sampleRate = 44100);
    // Build in two steps, so that a worker thread allocates nothing: Prepare makes
    // every buffer (on the main thread), Render fills them and turns them into loops.
    void Prepare(int sampleRate = 44100);
    void Render();
    // One log line with the time the last Build took (on the main thread).
    void LogBuild() const;
    bool IsBuilt() const { return !loops_.empty(); }
    // Level `index`, wrapping round past the last loop; null before Build.
    const AudioClip* Loop(int index) const;
    int Count() const { return static_cast<int>(loops_.size()); }
    double BuildMilliseconds() const { return buildMs_; }
    void Preload(AudioSystem& audio) const;

    // One bank for the whole app. Shared() builds it on first use (or waits for the
    // background build); BuildSharedInBackground() starts building it on a worker
    // thread so that start-up does not wait, and SharedIfReady() is null until it is done.
    static const MusicBank& Shared();
    // `sampleRate`: a silent device needs only the loops' lengths (SoundBank::kTimingSampleRate).
    static void BuildSharedInBackground(int sampleRate = 44100);
    static const MusicBank* SharedIfReady();

private:
    // Fills `out` (sized by RenderSeconds) with the loop; pad and arpeggio are scratch of at least that size.
    static void RenderInto(const MusicStyle& style, synth::Buffer& out, synth::Buffer& pad,
                           synth::Buffer& arpeggio);
    std::vector<AudioClip> loops_;
    std::vector<synth::Buffer> pending_; // Prepare's buffers, one per loop, then the two scratch ones
    double buildMs_ = 0;
};

} // namespace td
