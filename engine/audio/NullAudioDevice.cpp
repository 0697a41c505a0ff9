/*
 * Simulates playback without producing sound: each channel holds a clip, a position in seconds and
 * its flags. Time moves only through Advance, which steps the channels that play and are not
 * paused, then wraps or ends them. Out-of-range channel numbers are ignored or answered with a
 * neutral value.
 */
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/AudioClip.h"
#include <algorithm>
#include <cmath>

namespace td {

NullAudioDevice::NullAudioDevice(int channels) : channels_(static_cast<std::size_t>(std::max(channels, 1))) {}

bool NullAudioDevice::Play(int channel, const AudioClip& clip, bool loop, float volume) {
    if (!Valid(channel) || !clip.IsValid()) return false;
    Channel& c = channels_[channel];
    // Only the address is kept, so ClipOn's result is valid just as long as the caller's clip
    // lives.
    c.clip = &clip;
    // The cast avoids integer division: 22050 frames at 44100 per second give 0.5 seconds, not 0.
    c.length = static_cast<double>(clip.Frames()) / clip.SampleRate();
    c.position = 0;
    c.volume = std::clamp(volume, 0.0f, 1.0f);
    c.loop = loop;
    c.playing = true;
    c.paused = false;
    return true;
}

void NullAudioDevice::Stop(int channel) {
    if (!Valid(channel)) return;
    // Clip and position stay as they were; ClipOn checks playing and so reports null.
    channels_[channel].playing = false;
    channels_[channel].paused = false;
}

bool NullAudioDevice::IsPlaying(int channel) const {
    return Valid(channel) && channels_[channel].playing;
}

void NullAudioDevice::SetVolume(int channel, float volume) {
    if (Valid(channel)) channels_[channel].volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudioDevice::Pause(int channel) {
    if (Valid(channel) && channels_[channel].playing) channels_[channel].paused = true;
}

void NullAudioDevice::Resume(int channel) {
    if (Valid(channel)) channels_[channel].paused = false;
}

void NullAudioDevice::Advance(double seconds) {
    if (seconds <= 0) return;
    for (Channel& c : channels_) {
        if (!c.playing || c.paused) continue;
        c.position += seconds;
        // A hair of slack so that frame deltas summing to the length end the clip.
        if (c.position + 1e-9 < c.length) continue;
        // The overshoot carries into the next round: a 2 second loop at 1.5 advanced by 1 reaches
        // 2.5 and continues at 0.5.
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

// Paused channels count too, since pausing leaves playing set.
int NullAudioDevice::PlayingCount() const {
    return static_cast<int>(
        std::count_if(channels_.begin(), channels_.end(), [](const Channel& c) { return c.playing; }));
}

} // namespace td
