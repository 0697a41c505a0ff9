#pragma once
// A silent device that keeps time: each channel's clip ends after its length
// in advanced seconds. Also lets tests see what each channel was told.
#include "engine/audio/SoftwareChannels.h"

namespace td {

namespace detail {
// A channel that only keeps time: its position and the clip's length in seconds.
struct NullChannel {
    const AudioClip* clip = nullptr;
    double length = 0;
    double position = 0;
    float volume = 1;
    bool loop = false;
    bool playing = false;
    bool paused = false;
};
} // namespace detail

class NullAudioDevice : public SoftwareChannels<detail::NullChannel> {
public:
    explicit NullAudioDevice(int channels = 32);

    const char* Name() const override { return "null"; }
    bool Play(int channel, const AudioClip& clip, bool loop, float volume) override;
    void Advance(double seconds) override;

    // ---- inspection ----
    float Volume(int channel) const;
    bool IsPaused(int channel) const;
    // Seconds into the clip (wrapped for a looping clip).
    double Position(int channel) const;
    const AudioClip* ClipOn(int channel) const;
    int PlayingCount() const;

private:
    using Channel = detail::NullChannel;
};

} // namespace td
