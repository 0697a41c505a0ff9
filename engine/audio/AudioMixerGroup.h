#pragma once
// A named bus that sources send to. The mixer has no buses of its own, so a
// group only scales the volume of each channel routed through it.
#include <string>
#include <string_view>

namespace td {

class AudioMixerGroup {
public:
    AudioMixerGroup(std::string_view name, float volume, AudioMixerGroup* parent);

    const std::string& Name() const { return name_; }
    // 0..1; values outside are clamped.
    float Volume() const { return volume_; }
    void SetVolume(float v);
    AudioMixerGroup* Parent() const { return parent_; }
    // This group's volume times every ancestor's.
    float EffectiveVolume() const;

private:
    std::string name_;
    float volume_ = 1;
    AudioMixerGroup* parent_ = nullptr;
};

} // namespace td
