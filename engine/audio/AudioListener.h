#pragma once
// The master volume of everything heard, on the current engine's audio system.
// Without an audio system the volume reads 1 and writes are ignored.
namespace td {

class AudioListener {
public:
    static float Volume();
    static void SetVolume(float v);
};

} // namespace td
