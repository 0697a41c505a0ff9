#include "engine/audio/Wav.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include <cmath>
#include <cstdio>

namespace td {

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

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
        const std::int16_t s = ints ? ints[i] : ToInt16(floats[i]);
        Put16(out, static_cast<std::uint16_t>(s));
    }
    return true;
}

bool SaveWav(const AudioClip& clip, const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeWav(clip, bytes)) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        Log::Error("SaveWav: cannot open " + path + " for writing");
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        Log::Error("SaveWav: writing " + path + " failed");
        return false;
    }
    return true;
}

} // namespace td
