/*
 * Plays clips without a sound card by resampling and summing them in software, then writing the
 * result as 16-bit stereo. Advance drives it all: it turns elapsed time into whole output frames
 * and, block by block, has Mix fill out_ before the writer appends it. Play only sets a channel
 * up, so nothing sounds until the next Advance. Finish closes the file, and the destructor calls
 * it too.
 */
#include "engine/audio/WavFileDevice.h"
#include "engine/audio/AudioClip.h"
#include <algorithm>
#include <cmath>

namespace td {

namespace {
constexpr std::size_t kBlockFrames = 1024;
}

std::unique_ptr<WavFileDevice> WavFileDevice::Open(const std::string& path, int channels, int sampleRate,
                                                   std::string& error) {
    std::unique_ptr<WavFileDevice> d(new WavFileDevice());
    d->rate_ = sampleRate > 0 ? sampleRate : 44100;
    if (!d->writer_.Open(path, 2, d->rate_, error)) return nullptr;
    // This counts the clips that can sound together, not the output's channels, which are fixed at
    // two above.
    d->channels_.resize(static_cast<std::size_t>(std::max(channels, 1)));
    d->mix_.resize(kBlockFrames * 2);
    d->out_.resize(kBlockFrames * 2);
    return d;
}

WavFileDevice::~WavFileDevice() {
    Finish();
}

bool WavFileDevice::Finish() {
    return writer_.Close();
}

bool WavFileDevice::Play(int channel, const AudioClip& clip, bool loop, float volume) {
    Channel* c = Start(channel, clip, loop, volume);
    if (!c) return false;
    // A 22050 Hz clip in a 44100 Hz file gets a step of 0.5, so each clip frame spans two output
    // frames.
    c->step = static_cast<double>(clip.SampleRate()) / rate_;
    return true;
}

void WavFileDevice::Advance(double seconds) {
    if (seconds <= 0) return;
    // The fraction of a frame is carried over so that rounding never accumulates: 1/64 s at 44100
    // Hz is 689.0625 frames, so 689 are written and 0.0625 stays owed.
    owed_ += seconds * rate_;
    auto frames = static_cast<std::size_t>(owed_);
    owed_ -= static_cast<double>(frames);
    while (frames > 0) {
        const std::size_t n = std::min(frames, kBlockFrames);
        Mix(n);
        writer_.Append(out_.data(), n);
        frames -= n;
    }
}

void WavFileDevice::Mix(std::size_t frames) {
    std::fill(mix_.begin(), mix_.begin() + static_cast<std::ptrdiff_t>(frames * 2), 0.0f);
    for (Channel& c : channels_) {
        if (!c.playing || c.paused) continue;
        const AudioClip& clip = *c.clip;
        const auto length = static_cast<double>(clip.Frames());
        const bool stereo = clip.Channels() == 2;
        for (std::size_t i = 0; i < frames; ++i) {
            if (c.position >= length) {
                if (!c.loop) {
                    c.playing = false;
                    break;
                }
                // Keeping the overshoot, rather than restarting at 0, holds a resampled loop in
                // time.
                c.position = std::fmod(c.position, length);
            }
            // Linear between the two nearest frames of the clip (the second wraps on a loop).
            const auto at = static_cast<std::size_t>(c.position);
            const float t = static_cast<float>(c.position - static_cast<double>(at));
            std::size_t next = at + 1;
            if (next >= clip.Frames()) next = c.loop ? 0 : at;
            const float l = clip.Sample(at, 0) + (clip.Sample(next, 0) - clip.Sample(at, 0)) * t;
            const float r = stereo ? clip.Sample(at, 1) + (clip.Sample(next, 1) - clip.Sample(at, 1)) * t : l;
            mix_[i * 2] += l * c.volume;
            mix_[i * 2 + 1] += r * c.volume;
            c.position += c.step;
        }
        // Without this, a clip that ends exactly with the block would count as playing until the
        // next Mix.
        if (c.playing && !c.loop && c.position >= length) c.playing = false;
    }
    // Summed as a sound card's mixer does: whatever goes past full scale is cut there.
    for (std::size_t i = 0; i < frames * 2; ++i) {
        // Clamping before scaling keeps the value within -32767..32767, so the cast below cannot
        // overflow.
        const float v = std::round(std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f);
        out_[i] = static_cast<std::int16_t>(v);
    }
}

} // namespace td
