/*
 * Builds clips from PCM vectors, moves them, and measures or releases their samples. Both
 * factories pass through one shape check and fill in the format, counts and vector only when it
 * succeeds, so a refused clip keeps its name but has zero frames. Releasing the samples empties
 * the vectors and leaves the frame count, so code that indexes them must not rely on that count
 * alone.
 */
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include <cmath>
#include <utility>

namespace td {

namespace {

bool CheckShape(std::string_view name, std::size_t samples, int channels, int sampleRate) {
    // The channel test comes first because the modulo would divide by zero with 0 channels. Seven
    // samples in stereo are refused, as 7 % 2 leaves half a frame.
    if ((channels == 1 || channels == 2) && sampleRate > 0 && samples > 0 && samples % channels == 0)
        return true;
    Log::Error("AudioClip \"" + std::string(name) + "\": unusable PCM (" + std::to_string(samples) +
               " samples, " + std::to_string(channels) + " channels, " + std::to_string(sampleRate) + " Hz)");
    return false;
}

} // namespace

AudioClip::AudioClip(AudioClip&& o) noexcept
    : name_(std::move(o.name_)), format_(o.format_), channels_(o.channels_), sampleRate_(o.sampleRate_),
      frames_(o.frames_), floats_(std::move(o.floats_)), ints_(std::move(o.ints_)),
      deviceMayFree_(o.deviceMayFree_), cache_(o.cache_), peak_(o.peak_) {
    o.channels_ = o.sampleRate_ = 0;
    o.frames_ = 0;
    // Only one clip may refer to the device's converted copy, so the source forgets it.
    o.cache_ = {};
}

AudioClip& AudioClip::operator=(AudioClip&& o) noexcept {
    // Without this test, a self-move would zero the clip's own counts below.
    if (this != &o) {
        name_ = std::move(o.name_);
        format_ = o.format_;
        channels_ = o.channels_;
        sampleRate_ = o.sampleRate_;
        frames_ = o.frames_;
        floats_ = std::move(o.floats_);
        ints_ = std::move(o.ints_);
        deviceMayFree_ = o.deviceMayFree_;
        cache_ = o.cache_;
        peak_ = o.peak_;
        o.channels_ = o.sampleRate_ = 0;
        o.frames_ = 0;
        o.cache_ = {};
    }
    return *this;
}

AudioClip AudioClip::FromFloat(std::string_view name, std::vector<float> samples, int channels,
                               int sampleRate) {
    AudioClip c;
    c.name_ = name;
    if (!CheckShape(name, samples.size(), channels, sampleRate)) return c;
    c.format_ = Format::Float32;
    c.channels_ = channels;
    c.sampleRate_ = sampleRate;
    c.frames_ = samples.size() / channels;
    c.floats_ = std::move(samples);
    return c;
}

AudioClip AudioClip::FromInt16(std::string_view name, std::vector<std::int16_t> samples, int channels,
                               int sampleRate) {
    AudioClip c;
    c.name_ = name;
    if (!CheckShape(name, samples.size(), channels, sampleRate)) return c;
    c.format_ = Format::Int16;
    c.channels_ = channels;
    c.sampleRate_ = sampleRate;
    c.frames_ = samples.size() / channels;
    c.ints_ = std::move(samples);
    return c;
}

float AudioClip::Sample(std::size_t frame, int channel) const {
    if (frame >= frames_ || channel < 0 || channel >= channels_ || !HasSamples()) return 0.0f;
    // Channels are interleaved: in stereo, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
    const std::size_t i = frame * channels_ + channel;
    // Dividing by 32768 maps -32768 to exactly -1 and 16384 to 0.5.
    return format_ == Format::Float32 ? floats_[i] : ints_[i] / 32768.0f;
}

void AudioClip::DeviceHasCopy() const {
    if (!deviceMayFree_ || !HasSamples()) return;
    // With peak_ set, later calls return before the loop, which would otherwise index the emptied
    // vectors.
    Peak(); // measured while the samples are here
    // Swapping with a temporary gives up the memory; clear() would keep the capacity.
    std::vector<float>().swap(floats_);
    std::vector<std::int16_t>().swap(ints_);
}

float AudioClip::Peak() const {
    // The samples never change after creation: measured once.
    if (peak_ >= 0) return peak_;
    float peak = 0;
    const std::size_t n = frames_ * channels_;
    for (std::size_t i = 0; i < n; ++i) {
        const float v = std::fabs(format_ == Format::Float32 ? floats_[i] : ints_[i] / 32768.0f);
        if (v > peak) peak = v;
    }
    peak_ = peak;
    return peak;
}

float AudioClip::Rms() const {
    const std::size_t n = frames_ * channels_;
    // The result is not cached, so it reads 0 once the samples are freed, unlike the peak.
    if (n == 0 || !HasSamples()) return 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double v = format_ == Format::Float32 ? floats_[i] : ints_[i] / 32768.0;
        sum += v * v;
    }
    return static_cast<float>(std::sqrt(sum / static_cast<double>(n)));
}

} // namespace td
