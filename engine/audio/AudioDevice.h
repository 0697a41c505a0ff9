#pragma once
// The output behind the audio system: a fixed set of mixer channels that each
// play one clip. The SDL_mixer device makes sound; the null device only keeps
// time, so that headless runs and tests see clips end when they would.
#include <memory>
#include <string>

namespace td {

class AudioClip;

enum class AudioBackend {
    Sdl,  // SDL_mixer; falls back to SDL's dummy driver, then to the null device
    Null, // silent, keeps time
};

class AudioDevice {
public:
    virtual ~AudioDevice() = default;

    // "sdl_mixer", "sdl_mixer (dummy driver)" or "null".
    virtual const char* Name() const = 0;
    virtual int ChannelCount() const = 0;

    // Converts a clip ahead of its first play; false when it cannot be played.
    virtual bool Prepare(const AudioClip& /*clip*/) { return true; }
    // Starts the clip from its beginning on a channel, replacing what played there.
    virtual bool Play(int channel, const AudioClip& clip, bool loop, float volume) = 0;
    virtual void Stop(int channel) = 0;
    // True from Play until the clip ends or is stopped; a paused channel still plays.
    virtual bool IsPlaying(int channel) const = 0;
    // 0..1.
    virtual void SetVolume(int channel, float volume) = 0;
    virtual void Pause(int channel) = 0;
    virtual void Resume(int channel) = 0;

    // Devices without a clock of their own move on by this much (real seconds).
    virtual bool NeedsAdvance() const { return false; }
    virtual void Advance(double /*seconds*/) {}

    // Completes a file the output is written to (--audio-out); false when writing it failed.
    virtual bool FinishOutput() { return true; }
};

// Opens the requested backend. Sdl never fails: when no sound device opens it
// retries with SDL's dummy driver and then answers a null device, logging one line.
//
// With outFile the mixed output is also written there as a 16-bit PCM WAV: the sound card's
// own mix, or, with the null backend (or no sound card), a software mix in place of the null
// device. When that file cannot be created, outError says why (the sound itself still plays).
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend backend, int channels, int sampleRate = 44100,
                                             const std::string& outFile = {},
                                             std::string* outError = nullptr);

} // namespace td
