#pragma once
// The master volume of everything heard, on the current engine's audio system.
// Without an audio system the volume reads 1 and writes are ignored.
namespace td {

class AudioListener {
public:
    static float Volume();
    static void SetVolume(float v);
    // A run started silent (--mute) stays silent whatever the volume, until the player turns the
    // sound on; the sound switches show it as off.
    static bool Silenced();
    static void EndSilence();
};

} // namespace td
