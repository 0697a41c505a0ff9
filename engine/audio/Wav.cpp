/*
 * Turns 16-bit PCM sound into WAV data by two routes. One-shot encoding builds the whole file in
 * memory from a clip, and saving writes those bytes to disk in one go. The stream writer suits
 * sound whose length is unknown at the start: it opens with a header for zero samples, appends
 * blocks, and goes back to rewrite the two size fields as the sound grows and again on closing.
 * Both routes lay out the same 44-byte header, low byte first.
 */
#include "engine/audio/Wav.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include <cmath>
#include <cstdio>
#include <cstring>

namespace td {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

// Low half first gives little-endian order whatever the host's own: 88200 (0x15888) becomes 88 58
// 01 00.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

// Copies exactly four characters without a terminator, so shorter tags need padding, as in "fmt ".
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Maps 1.0 to 32767 and -1.0 to -32767. Louder input is clamped, not wrapped: 1.5 scales to about
// 49150 and becomes 32767.
std::int16_t ToInt16(float v) {
    const float scaled = std::round(v * 32767.0f);
    if (scaled > 32767.0f) return 32767;
    if (scaled < -32768.0f) return -32768;
    return static_cast<std::int16_t>(scaled);
}

} // namespace

bool EncodeWav(const AudioClip& clip, std::vector<std::uint8_t>& out) {
    out.clear();
    if (!clip.IsValid()) {
        Log::Error("EncodeWav: clip \"" + clip.Name() + "\" holds no sound");
        return false;
    }
    const std::uint32_t channels = static_cast<std::uint32_t>(clip.Channels());
    const std::uint32_t rate = static_cast<std::uint32_t>(clip.SampleRate());
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(clip.Frames() * channels * 2);
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, hence 44 - 8 = 36 plus the samples. One
    // second of 44.1 kHz stereo has 176400 data bytes, so 176436 goes here.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1); // integer PCM
    Put16(out, channels);
    Put32(out, rate);
    Put32(out, rate * channels * 2);
    Put16(out, channels * 2);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    const std::int16_t* ints = clip.Int16Data();
    const float* floats = clip.FloatData();
    const std::size_t n = clip.Frames() * channels;
    for (std::size_t i = 0; i < n; ++i) {
        // Integer samples are written unchanged when the clip has them; only float clips go
        // through rounding and clamping.
        const std::int16_t s = ints ? ints[i] : ToInt16(floats[i]);
        Put16(out, static_cast<std::uint16_t>(s));
    }
    return true;
}

bool SaveWav(const AudioClip& clip, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // Encoding comes before opening, so a clip without sound leaves an existing file at this path
    // untouched.
    if (!EncodeWav(clip, bytes)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::Error("SaveWav: cannot open " + path + " for writing");
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closed even after a short write, and its result counts, since buffered bytes may reach the
    // disk only here.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        Log::Error("SaveWav: writing " + path + " failed");
        return false;
    }
    return true;
}

namespace {
void Le16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v & 0xff);
    at[1] = static_cast<std::uint8_t>((v >> 8) & 0xff);
}
void Le32(std::uint8_t* at, std::uint32_t v) {
    Le16(at, v & 0xffff);
    Le16(at + 2, v >> 16);
}
} // namespace

bool WavStreamWriter::Open(const std::string& path, int channels, int sampleRate, std::string& error) {
    // Finishes any recording still open. The failure flag is cleared only afterwards, because
    // closing can set it.
    Close();
    failed_ = false;
    frames_ = sinceSizes_ = 0;
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        error = "unusable sound format for " + path;
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        error = "cannot write the sound file " + path;
        return false;
    }
    path_ = path;
    channels_ = channels;
    rate_ = sampleRate;
    std::uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Le32(h + 16, 16);
    Le16(h + 20, 1); // integer PCM
    Le16(h + 22, static_cast<std::uint32_t>(channels));
    Le32(h + 24, static_cast<std::uint32_t>(sampleRate));
    Le32(h + 28, static_cast<std::uint32_t>(sampleRate * channels * 2));
    Le16(h + 32, static_cast<std::uint32_t>(channels * 2));
    Le16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    // Together with the zero left at offset 40, this describes a valid file with no samples yet.
    Le32(h + 4, 36);
    if (std::fwrite(h, 1, sizeof h, file_) != sizeof h) {
        std::fclose(file_);
        file_ = nullptr;
        error = "cannot write the sound file " + path;
        return false;
    }
    return true;
}

void WavStreamWriter::Append(const std::int16_t* samples, std::size_t frames) {
    if (!file_ || failed_ || frames == 0) return;
    // A WAV file holds at most 4 GB of sound (about 6 hours at 44.1 kHz stereo).
    const std::uint64_t limit = (0xFFFFFFFFull - 36) / (static_cast<std::uint64_t>(channels_) * 2);
    // Frames beyond the limit are dropped without an error. In stereo the limit is 1073741814
    // frames, which keeps 36 plus the data size within 32 bits.
    if (frames_ + frames > limit) frames = static_cast<std::size_t>(limit - frames_);
    const std::size_t n = frames * static_cast<std::size_t>(channels_);
    // The file holds little-endian samples, as this machine does.
    if (std::fwrite(samples, sizeof(std::int16_t), n, file_) != n) {
        // Later blocks are now ignored, and the failed block is not counted in frames_, so the
        // sizes cover only blocks written in full.
        failed_ = true;
        Log::Error("Audio: writing the sound file " + path_ +
                   " failed (disk full?); the rest is not recorded");
        return;
    }
    frames_ += frames;
    sinceSizes_ += frames;
    // Refreshing the sizes about once per second of sound keeps the file playable up to that point
    // if the program ends without closing it.
    if (sinceSizes_ >= static_cast<std::uint64_t>(rate_)) PatchSizes();
}

void WavStreamWriter::PatchSizes() {
    sinceSizes_ = 0;
    const auto data = static_cast<std::uint32_t>(frames_ * static_cast<std::uint64_t>(channels_) * 2);
    std::uint8_t b[4];
    // The write position is saved because the next block must continue there, after the jumps to
    // the size fields at offsets 4 and 40.
    const long end = std::ftell(file_);
    bool ok = end >= 0;
    Le32(b, 36 + data);
    ok = ok && std::fseek(file_, 4, SEEK_SET) == 0 && std::fwrite(b, 1, 4, file_) == 4;
    Le32(b, data);
    ok = ok && std::fseek(file_, 40, SEEK_SET) == 0 && std::fwrite(b, 1, 4, file_) == 4;
    ok = ok && std::fseek(file_, end, SEEK_SET) == 0 && std::fflush(file_) == 0;
    // An earlier failure has already been logged, so it is not reported again.
    if (!ok && !failed_) {
        failed_ = true;
        Log::Error("Audio: writing the sound file " + path_ +
                   " failed (disk full?); the rest is not recorded");
    }
}

// Can be called repeatedly: with no file open it just reports whether the last recording went
// without a write failure.
bool WavStreamWriter::Close() {
    if (!file_) return !failed_;
    PatchSizes();
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace td
