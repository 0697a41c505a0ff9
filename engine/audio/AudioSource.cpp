/*
 * Passes a component's play, stop and volume requests to the audio system, which picks a device
 * channel and writes channel_ and ticket_ back into the source. The system is looked up on each
 * call instead of being stored, and each caller handles a null result. A negative channel_ means
 * no channel is held, so Stop and IsPlaying answer without a lookup.
 */
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include <algorithm>

namespace td {

AudioSystem* AudioSource::System() const {
    return Object().GetEngine().GetSystem<AudioSystem>();
}

void AudioSource::SetClip(const AudioClip* clip) {
    if (clip == clip_) return;
    // Runs before the pointer changes, so a channel started with the old clip is given up first.
    Stop();
    clip_ = clip;
}

void AudioSource::SetVolume(float v) {
    volume_ = std::clamp(v, 0.0f, 1.0f);
}

void AudioSource::Play() {
    if (!clip_ || !clip_->IsValid()) {
        Log::Warning("AudioSource on \"" + Object().Name() + "\": no clip to play");
        return;
    }
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on \"" + Object().Name() + "\": cannot play while inactive or disabled");
        return;
    }
    AudioSystem* sys = System();
    if (!sys) {
        static bool logged = false;
        if (!logged)
            Log::Warning("AudioSource: no audio system registered; sounds are dropped (logged once)");
        logged = true;
        return;
    }
    sys->StartSource(*this);
}

void AudioSource::Stop() {
    if (channel_ < 0) return;
    if (AudioSystem* sys = System()) sys->StopSource(*this);
    // Cleared here as well, because StopSource returns early when the source no longer owns its
    // channel.
    channel_ = -1;
}

bool AudioSource::IsPlaying() const {
    if (channel_ < 0) return false;
    const AudioSystem* sys = System();
    return sys && sys->IsSourcePlaying(*this);
}

float AudioSource::EffectiveVolume() const {
    const AudioSystem* sys = System();
    return sys ? sys->EffectiveVolume(*this) : 0.0f;
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

} // namespace td
