#pragma once
// Sound through SDL_mixer: one mixer channel per device channel, clips handed
// over as in-memory WAVs so that the mixer converts them to its own format.
#include "engine/audio/AudioDevice.h"
#include "engine/audio/Wav.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace td {

class SdlMixerDevice : public AudioDevice {
public:
    // Opens SDL's audio and the mixer. When the default driver cannot open a
    // device, retries once with SDL's dummy driver. Null (reason in error)
    // when that fails too, or when another mixer device is open.
    static std::unique_ptr<SdlMixerDevice> Open(int channels, int sampleRate, std::string& error);
    ~SdlMixerDevice() override;
    SdlMixerDevice(const SdlMixerDevice&) = delete;
    SdlMixerDevice& operator=(const SdlMixerDevice&) = delete;

    const char* Name() const override { return dummy_ ? "sdl_mixer (dummy driver)" : "sdl_mixer"; }
    int ChannelCount() const override { return channels_; }
    bool Prepare(const AudioClip& clip) override;
    bool Play(int channel, const AudioClip& clip, bool loop, float volume) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;
    void SetVolume(int channel, float volume) override;
    void Pause(int channel) override;
    void Resume(int channel) override;

    // Also writes the mixed output, as played, to a 16-bit PCM WAV file; false with a reason
    // when the file cannot be created.
    bool StartCapture(const std::string& path, std::string& error);
    // Completes the captured file; false when a write failed.
    bool FinishCapture();
    bool FinishOutput() override { return FinishCapture(); }

    // True when the real driver failed and the dummy driver stands in.
    bool UsedFallback() const { return fallback_; }
    int OutputRate() const { return outputRate_; }

private:
    SdlMixerDevice() = default;
    bool Valid(int channel) const { return channel >= 0 && channel < channels_; }

    int channels_ = 0;
    int outputRate_ = 0;
    bool dummy_ = false;
    bool fallback_ = false;
    bool playErrorLogged_ = false;
    std::uint64_t serial_ = 0;
    // Every chunk made while open; freed on close, so a clip that dies early
    // never leaves the mixer holding freed memory.
    std::vector<Mix_Chunk*> chunks_;
    std::vector<std::uint8_t> wav_;
    WavStreamWriter capture_;
    bool capturing_ = false;
    bool captureMono_ = false; // the mixer is mono: each captured sample goes to both speakers
};

} // namespace td
