#pragma once
// What the devices without a sound card of their own keep for each channel: the clip on it,
// its volume and whether it plays or is paused. The audio system moves such a device on by
// each frame's time; the device says what that time does to its channels.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include <algorithm>
#include <cstddef>
#include <vector>

namespace td {

// Channel holds at least `clip`, `position`, `volume`, `loop`, `playing` and `paused`.
template <class Channel> class SoftwareChannels : public AudioDevice {
public:
    int ChannelCount() const override { return static_cast<int>(channels_.size()); }
    void Stop(int channel) override {
        if (!Valid(channel)) return;
        channels_[channel].playing = false;
        channels_[channel].paused = false;
    }
    bool IsPlaying(int channel) const override { return Valid(channel) && channels_[channel].playing; }
    void SetVolume(int channel, float volume) override {
        if (Valid(channel)) channels_[channel].volume = std::clamp(volume, 0.0f, 1.0f);
    }
    void Pause(int channel) override {
        if (Valid(channel) && channels_[channel].playing) channels_[channel].paused = true;
    }
    void Resume(int channel) override {
        if (Valid(channel)) channels_[channel].paused = false;
    }
    bool NeedsAdvance() const override { return true; }

protected:
    SoftwareChannels() = default;
    explicit SoftwareChannels(int channels) : channels_(static_cast<std::size_t>(std::max(channels, 1))) {}

    bool Valid(int channel) const { return channel >= 0 && channel < static_cast<int>(channels_.size()); }
    // Puts the clip on the channel from its start; null (and nothing changed) for a channel out
    // of range or a clip without sound. The device then sets what it keeps of its own.
    Channel* Start(int channel, const AudioClip& clip, bool loop, float volume) {
        if (!Valid(channel) || !clip.IsValid()) return nullptr;
        Channel& c = channels_[channel];
        c.clip = &clip;
        c.position = 0;
        c.volume = std::clamp(volume, 0.0f, 1.0f);
        c.loop = loop;
        c.playing = true;
        c.paused = false;
        return &c;
    }

    std::vector<Channel> channels_;
};

} // namespace td
