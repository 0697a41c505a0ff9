#pragma once
// A device that mixes in software and writes what it hears to a 16-bit PCM WAV
// file instead of a sound card (--audio-out with no window). Like the null device it
// has no clock of its own: the audio system moves it on by each frame's time, so a
// headless run's sound lines up with its simulated seconds.
#include "engine/audio/SoftwareChannels.h"
#include "engine/audio/Wav.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace td {

namespace detail {
// A channel mixed in software: its position steps through the clip's frames.
struct MixedChannel {
    const AudioClip* clip = nullptr;
    double position = 0; // in the clip's frames
    double step = 1;     // clip frames per output frame
    float volume = 1;
    bool loop = false;
    bool playing = false;
    bool paused = false;
};
} // namespace detail

class WavFileDevice : public SoftwareChannels<detail::MixedChannel> {
public:
    // Stereo at sampleRate. Null with a reason when the file cannot be created.
    static std::unique_ptr<WavFileDevice> Open(const std::string& path, int channels, int sampleRate,
                                               std::string& error);
    ~WavFileDevice() override;

    const char* Name() const override { return "wav file"; }
    bool Play(int channel, const AudioClip& clip, bool loop, float volume) override;
    // Mixes and writes this many seconds of sound.
    void Advance(double seconds) override;

    // Completes the file; false when a write failed (the reason was logged).
    bool Finish();
    bool FinishOutput() override { return Finish(); }
    bool WriteFailed() const { return writer_.Failed(); }
    std::uint64_t FramesWritten() const { return writer_.Frames(); }
    int SampleRate() const { return rate_; }

private:
    WavFileDevice() = default;
    using Channel = detail::MixedChannel;
    void Mix(std::size_t frames);

    std::vector<float> mix_;        // one block, interleaved stereo
    std::vector<std::int16_t> out_; // the same block as written
    WavStreamWriter writer_;
    int rate_ = 44100;
    double owed_ = 0; // output frames due but not yet whole
};

} // namespace td
