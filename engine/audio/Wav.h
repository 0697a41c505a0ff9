#pragma once
// RIFF/WAVE encoding of a clip as 16-bit PCM: the form the mixer loads from
// memory, and what the sound tools write to disk.
#include <cstdint>
#include <string>
#include <vector>

namespace td {

class AudioClip;

// Replaces out with a complete WAV file; false (logged) for an invalid clip.
bool EncodeWav(const AudioClip& clip, std::vector<std::uint8_t>& out);
// Writes the clip to a file; false (logged) when it cannot.
bool SaveWav(const AudioClip& clip, const std::string& path);

} // namespace td
