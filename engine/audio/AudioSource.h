#pragma once
// A component that plays one clip at a time through the audio system's
// channels, optionally routed through a mixer group.
#include "engine/core/Component.h"
#include <cstdint>

namespace td {

class AudioClip;
class AudioMixerGroup;
class AudioSystem;

class AudioSource : public Component {
public:
    const AudioClip* Clip() const { return clip_; }
    // Changing the clip stops what plays.
    void SetClip(const AudioClip* clip);
    float Volume() const { return volume_; }
    // 0..1; takes effect on a playing source by the end of the frame.
    void SetVolume(float v);
    bool Loop() const { return loop_; }
    // Read when playback starts.
    void SetLoop(bool on) { loop_ = on; }
    AudioMixerGroup* OutputGroup() const { return group_; }
    void SetOutputGroup(AudioMixerGroup* group) { group_ = group; }

    // Starts the clip from its beginning (restarting it if it plays). Refused
    // (logged) without a clip, an audio system, or while not active and enabled.
    void Play();
    void Stop();
    // True from Play until the clip ends or Stop; stays true while the app is paused.
    bool IsPlaying() const;
    // Source volume x group volumes x listener volume (0 while muted).
    float EffectiveVolume() const;

    std::string TypeName() const override { return "AudioSource"; }
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* System() const;

    const AudioClip* clip_ = nullptr;
    AudioMixerGroup* group_ = nullptr;
    float volume_ = 1;
    bool loop_ = false;
    int channel_ = -1;
    std::uint32_t ticket_ = 0;
};

} // namespace td
