#pragma once
// A sound in memory: interleaved PCM (float or 16-bit), mono or stereo.
// Clips are created at start-up and must outlive the sources that play them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace td {

class AudioClip {
public:
    enum class Format : std::uint8_t { Float32, Int16 };

    AudioClip() = default;
    AudioClip(AudioClip&& o) noexcept;
    AudioClip& operator=(AudioClip&& o) noexcept;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Interleaved samples in -1..1. A bad channel count, rate or sample count
    // gives an invalid (empty) clip and a logged error.
    static AudioClip FromFloat(std::string_view name, std::vector<float> samples, int channels,
                               int sampleRate);
    static AudioClip FromInt16(std::string_view name, std::vector<std::int16_t> samples, int channels,
                               int sampleRate);

    bool IsValid() const { return frames_ > 0; }
    const std::string& Name() const { return name_; }
    Format SampleFormat() const { return format_; }
    int Channels() const { return channels_; }
    int SampleRate() const { return sampleRate_; }
    std::size_t Frames() const { return frames_; }
    // Seconds.
    float Length() const { return sampleRate_ > 0 ? static_cast<float>(frames_) / sampleRate_ : 0.0f; }

    // One sample as a float in -1..1; 0 outside the clip.
    float Sample(std::size_t frame, int channel = 0) const;
    const float* FloatData() const { return floats_.empty() ? nullptr : floats_.data(); }
    const std::int16_t* Int16Data() const { return ints_.empty() ? nullptr : ints_.data(); }

    // Largest absolute sample and root mean square over all channels.
    float Peak() const;
    float Rms() const;

    // Lets a sound device that has made its own copy of the samples free these (the game's banks
    // do: nobody reads their samples but the device). The length and the peak stay.
    void LetDeviceFreeSamples() { deviceMayFree_ = true; }
    // Called by a device once it holds its own copy; frees the samples when that was allowed.
    void DeviceHasCopy() const;
    bool HasSamples() const { return !floats_.empty() || !ints_.empty(); }

    // A device's converted copy of this clip, kept here so that a clip is
    // converted once per opened device. Devices own and free the data; the
    // serial tells whose it is.
    struct DeviceCache {
        std::uint64_t serial = 0;
        void* data = nullptr;
    };
    DeviceCache& Cache() const { return cache_; }

private:
    std::string name_;
    Format format_ = Format::Float32;
    int channels_ = 0;
    int sampleRate_ = 0;
    std::size_t frames_ = 0;
    mutable std::vector<float> floats_;
    mutable std::vector<std::int16_t> ints_;
    bool deviceMayFree_ = false;
    mutable DeviceCache cache_;
    mutable float peak_ = -1; // measured on first ask
};

} // namespace td
