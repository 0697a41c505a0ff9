#pragma once
// The game's music: one looping track per colour level, synthesized from the
// same voices as the effects (bass, pad, drums and, higher up, an arpeggio).
// Each loop is a whole number of bars whose tails are folded back into its
// start, so it repeats without a seam. The tempo rises level by level, as the
// levels follow the difficulty. Deterministic. A loop is made when the music first
// wants it (the current level's first), on a worker thread, as 16-bit samples; the
// synthesis scratch is freed as soon as the loop is made.
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"
#include <cstdint>
#include <memory>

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

    MusicBank();
    ~MusicBank();
    MusicBank(const MusicBank&) = delete;
    MusicBank& operator=(const MusicBank&) = delete;

    // The style of loop `index` (0 = the calmest); clamped into range.
    static MusicStyle Style(int index);
    // One loop as 16-bit samples (what the mixer plays); the float scratch is freed on return.
    static AudioClip Synthesize(const MusicStyle& style, const char* name, int sampleRate = 44100);
    // The seconds of buffer a loop of this style renders into (the loop and its tail).
    static float RenderSeconds(const MusicStyle& style);

    // The rate later loops are synthesized at; loops already made stay as they are.
    void SetSampleRate(int sampleRate);
    // Synthesizes every loop not made yet, on this thread (tools, tests).
    void Build(int sampleRate = 44100);
    // Every loop not made yet becomes silence of its own length, at once, on this thread: all that
    // a device nobody hears needs of the music (no synthesis, and no work for the worker in play).
    void MakeSilent(int sampleRate);
    // Asks for loop `index` (wrapping round like Loop): the worker synthesizes it if it is not
    // there or asked for already. Cheap, any thread.
    void Request(int index);
    // Starts the worker that serves the requests, once; requests made before it wait for it.
    // Without threads (a browser) every request is served at once on the asking thread.
    void StartWorker();
    // Blocks until loop `index` is there, synthesizing it here when no worker runs.
    const AudioClip& WaitFor(int index);
    // Level `index`, wrapping round past the last loop; null until that loop is synthesized.
    const AudioClip* Loop(int index) const;
    // Loops synthesized so far.
    int Count() const;
    bool IsBuilt() const { return Count() == kLoopCount; }

    // One bank for the whole app, filled as the music asks for its loops.
    static MusicBank& Shared();

private:
    struct State;
    static int Wrap(int index);
    // Plays the loop into `out` (the loop and its tail); pad and arpeggio borrow one scratch buffer.
    static void RenderInto(const MusicStyle& style, synth::Buffer& out);
    // Takes one asked-for loop and synthesizes it; false when none is waiting.
    bool ServeOne();
    std::unique_ptr<State> state_;
};

} // namespace td
