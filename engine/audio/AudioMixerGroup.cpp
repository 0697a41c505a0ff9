/*
 * Scales volume along a chain of groups, multiplied afresh on each query, so a change to a parent
 * needs no propagation.
 */
#include "engine/audio/AudioMixerGroup.h"
#include <algorithm>

namespace td {

AudioMixerGroup::AudioMixerGroup(std::string_view name, float volume, AudioMixerGroup* parent)
    : name_(name), volume_(std::clamp(volume, 0.0f, 1.0f)), parent_(parent) {}

void AudioMixerGroup::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

float AudioMixerGroup::EffectiveVolume() const {
    float v = 1;
    // A group at 0.5 under a parent at 0.5 gives 0.25.
    for (const AudioMixerGroup* g = this; g; g = g->parent_)
        v *= g->volume_;
    return v;
}

} // namespace td
