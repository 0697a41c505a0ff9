#pragma once
// A silent device that keeps time: each channel's clip ends after its length
// in advanced seconds. Also lets tests see what each channel was told.
#include "engine/audio/AudioDevice.h"
#include <vector>

namespace td {

class NullAudioDevice : public AudioDevice {
public:
    explicit NullAudioDevice(int channels = 32);

    const char* Name() const override { return "null"; }
    int ChannelCount() const override { return static_cast<int>(channels_.size()); }
    bool Play(int channel, const AudioClip& clip, bool loop, float volume) override;
    void Stop(int channel) override;
    bool IsPlaying(int channel) const override;
    void SetVolume(int channel, float volume) override;
    void Pause(int channel) override;
    void Resume(int channel) override;
    bool NeedsAdvance() const override { return true; }
    void Advance(double seconds) override;

    // ---- inspection ----
    float Volume(int channel) const;
    bool IsPaused(int channel) const;
    // Seconds into the clip (wrapped for a looping clip).
    double Position(int channel) const;
    const AudioClip* ClipOn(int channel) const;
    int PlayingCount() const;

private:
    struct Channel {
        const AudioClip* clip = nullptr;
        double length = 0;
        double position = 0;
        float volume = 1;
        bool loop = false;
        bool playing = false;
        bool paused = false;
    };
    bool Valid(int channel) const { return channel >= 0 && channel < static_cast<int>(channels_.size()); }
    std::vector<Channel> channels_;
};

} // namespace td
