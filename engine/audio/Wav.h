#pragma once
// RIFF/WAVE encoding of a clip as 16-bit PCM: the form the mixer loads from
// memory, and what the sound tools write to disk.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace td {

class AudioClip;

// Replaces out with a complete WAV file; false (logged) for an invalid clip.
bool EncodeWav(const AudioClip& clip, std::vector<std::uint8_t>& out);
// Writes the clip to a file; false (logged) when it cannot.
bool SaveWav(const AudioClip& clip, const std::string& path);

// A 16-bit PCM WAV file written as the sound is made. The header's sizes are brought up to
// date every second of sound and on Close, so a run that is killed still leaves a playable file.
class WavStreamWriter {
public:
    WavStreamWriter() = default;
    ~WavStreamWriter() { Close(); }
    WavStreamWriter(const WavStreamWriter&) = delete;
    WavStreamWriter& operator=(const WavStreamWriter&) = delete;

    // False with a reason when the file cannot be created.
    bool Open(const std::string& path, int channels, int sampleRate, std::string& error);
    // Interleaved frames; after a failed write (a full disk) nothing more is written.
    void Append(const std::int16_t* samples, std::size_t frames);
    // Completes the header and closes; false when any write failed.
    bool Close();

    bool IsOpen() const { return file_ != nullptr; }
    bool Failed() const { return failed_; }
    std::uint64_t Frames() const { return frames_; }
    const std::string& Path() const { return path_; }

private:
    void PatchSizes();
    std::FILE* file_ = nullptr;
    std::string path_;
    int channels_ = 0;
    int rate_ = 0;
    std::uint64_t frames_ = 0;
    std::uint64_t sinceSizes_ = 0;
    bool failed_ = false;
};

} // namespace td
