/*
 * Plays clips as time alone, without reading a sample. Play puts a clip on a channel through Start
 * and notes its length in seconds, then Advance moves the running channels on until a one-shot
 * stops or a loop wraps. The getters answer zero, false or null for a channel out of range.
 */
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/AudioClip.h"
#include <algorithm>
#include <cmath>

namespace td {

NullAudioDevice::NullAudioDevice(int channels) : SoftwareChannels(channels) {}

bool NullAudioDevice::Play(int channel, const AudioClip& clip, bool loop, float volume) {
    Channel* c = Start(channel, clip, loop, volume);
    if (!c) return false;
    c->length = static_cast<double>(clip.Frames()) / clip.SampleRate();
    return true;
}

void NullAudioDevice::Advance(double seconds) {
    if (seconds <= 0) return;
    for (Channel& c : channels_) {
        if (!c.playing || c.paused) continue;
        c.position += seconds;
        // A hair of slack so that frame deltas summing to the length end the clip.
        if (c.position + 1e-9 < c.length) continue;
        // A step longer than the loop still lands inside it: with length 2, position 1.5 plus 5
        // seconds gives 6.5, which wraps to 0.5.
        if (c.loop)
            c.position = std::fmod(c.position, c.length);
        else {
            c.position = c.length;
            c.playing = false;
        }
    }
}

float NullAudioDevice::Volume(int channel) const {
    return Valid(channel) ? channels_[channel].volume : 0.0f;
}

bool NullAudioDevice::IsPaused(int channel) const {
    return Valid(channel) && channels_[channel].paused;
}

double NullAudioDevice::Position(int channel) const {
    return Valid(channel) ? channels_[channel].position : 0.0;
}

const AudioClip* NullAudioDevice::ClipOn(int channel) const {
    return Valid(channel) && channels_[channel].playing ? channels_[channel].clip : nullptr;
}

// Paused channels count too, since Pause leaves playing set.
int NullAudioDevice::PlayingCount() const {
    return static_cast<int>(
        std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.playing; }));
}

} // namespace td
