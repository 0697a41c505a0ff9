/*
 * Lends the output device's channels to sources and keeps each channel's loudness in step with
 * source, group, listener and mix gain. StartSource picks a channel, stamps it and the source with
 * the same ticket, and from then on a source counts as holding that channel only while both sides
 * agree. Channels are handed back by a stop, by a takeover, or by the per-frame sweep once the
 * device reports that the clip has ended. The mix gain drops inside StartSource or at the end of a
 * frame and recovers only in AfterLateUpdate, so both frame hooks have to run for volumes and
 * channels to stay current. The listener functions at the end forward to the current engine's
 * system.
 */
#include "engine/audio/AudioSystem.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include <algorithm>

namespace td {

namespace {
std::pair<std::unique_ptr<AudioDevice>, std::string> OpenFor(const AudioSystemOptions& o) {
    std::string problem;
    std::unique_ptr<AudioDevice> d =
        OpenAudioDevice(o.backend, o.channels, o.sampleRate, o.outFile, &problem);
    return {std::move(d), std::move(problem)};
}
} // namespace

// Opening yields both a device and a problem text, so they travel as a pair through the private
// constructor, which passes the device on and then keeps the text.
AudioSystem::AudioSystem(const AudioSystemOptions& options) : AudioSystem(OpenFor(options), options.muted) {}

AudioSystem::AudioSystem(std::pair<std::unique_ptr<AudioDevice>, std::string> opened, bool muted)
    : AudioSystem(std::move(opened.first), muted) {
    outputProblem_ = std::move(opened.second);
}

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device, bool muted)
    : device_(std::move(device)), muted_(muted) {
    if (!device_) device_ = OpenAudioDevice(AudioBackend::Null, 32);
    // At least one slot exists even if the device reports zero channels, so TakeChannel always has
    // an index to return.
    channels_.resize(static_cast<std::size_t>(std::max(device_->ChannelCount(), 1)));
    if (muted_) Log::Info("Audio: muted");
}

AudioSystem::~AudioSystem() {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].owner) {
            device_->Stop(static_cast<int>(i));
            Release(static_cast<int>(i));
        }
    // Sources destroyed later (with the engine) must not find a dead system.
    if (Engine* e = AttachedEngine()) e->RemoveSystem(this);
}

void AudioSystem::SetListenerVolume(float v) {
    listenerVolume_ = std::clamp(v, 0.0f, 1.0f);
    ApplyVolumes();
}

// Muting only sets volumes to 0; the channels run on, so a loop is heard mid-way when the mute is
// lifted.
void AudioSystem::SetMuted(bool on) {
    muted_ = on;
    ApplyVolumes();
}

AudioMixerGroup* AudioSystem::CreateGroup(std::string_view name, float volume, AudioMixerGroup* parent) {
    groups_.push_back(std::make_unique<AudioMixerGroup>(name, volume, parent));
    return groups_.back().get();
}

AudioMixerGroup* AudioSystem::FindGroup(std::string_view name) const {
    for (const auto& g : groups_)
        if (g->Name() == name) return g.get();
    return nullptr;
}

void AudioSystem::SetAppPaused(bool paused) {
    if (paused == appPaused_) return;
    appPaused_ = paused;
    for (std::size_t i = 0; i < channels_.size(); ++i) {
        if (!channels_[i].owner) continue;
        if (paused)
            device_->Pause(static_cast<int>(i));
        else
            device_->Resume(static_cast<int>(i));
    }
}

void AudioSystem::Advance(double seconds) {
    if (!appPaused_) device_->Advance(seconds);
    ReleaseEnded();
}

bool AudioSystem::Preload(const AudioClip& clip) {
    return clip.IsValid() && device_->Prepare(clip);
}

int AudioSystem::BusyChannelCount() const {
    int n = 0;
    // A clip may have ended since the last sweep while its slot still has an owner, hence the
    // extra question to the device.
    for (std::size_t i = 0; i < usedEnd_; ++i)
        if (channels_[i].owner && device_->IsPlaying(static_cast<int>(i))) ++n;
    return n;
}

void AudioSystem::BeforeFrame() {
    if (advanceWithTime_ && device_->NeedsAdvance() && !appPaused_)
        device_->Advance(Time::unscaledDeltaTime());
    ReleaseEnded();
}

void AudioSystem::AfterLateUpdate() {
    // Down at once, back up smoothly, so a burst of sound does not make the mix pump.
    const float target = HeadroomGain(0);
    // A rise covers a share of the remaining gap: from 0.5 towards 1 with a 0.02 s frame, the step
    // is 0.5 * 0.08 = 0.04. The cap of 1 stops a long frame from overshooting, and the snap below
    // 0.005 ends the approach, so that ApplyVolumes stops seeing a new value each frame.
    if (target < mixGain_)
        mixGain_ = target;
    else if (target - mixGain_ < 0.005f)
        mixGain_ = target;
    else
        mixGain_ += (target - mixGain_) * std::min(1.0f, Time::unscaledDeltaTime() * kMixRecoveryPerSecond);
    ApplyVolumes();
}

bool AudioSystem::Owns(const AudioSource& src) const {
    return src.channel_ >= 0 && src.channel_ < static_cast<int>(channels_.size()) &&
           channels_[src.channel_].owner == &src && channels_[src.channel_].ticket == src.ticket_;
}

int AudioSystem::OldestVoiceOf(const AudioClip* clip, int& count) const {
    int oldest = -1;
    count = 0;
    for (std::size_t i = 0; i < usedEnd_; ++i) {
        const Channel& c = channels_[i];
        if (!c.owner || c.owner->clip_ != clip || !device_->IsPlaying(static_cast<int>(i))) continue;
        ++count;
        if (oldest < 0 || c.startOrder < channels_[oldest].startOrder) oldest = static_cast<int>(i);
    }
    return oldest;
}

// Sums volumes before the mix gain; including it would make the result depend on its own last
// value. Three clips with peak 0.5 at full volume sum to 1.5 and give 0.9 / 1.5 = 0.6.
float AudioSystem::HeadroomGain(float extra) const {
    float sum = extra;
    for (std::size_t i = 0; i < usedEnd_; ++i) {
        const Channel& c = channels_[i];
        if (c.owner && c.owner->clip_ && device_->IsPlaying(static_cast<int>(i)))
            sum += c.owner->clip_->Peak() * UnlimitedVolume(*c.owner);
    }
    return sum > kMixCeiling ? kMixCeiling / sum : 1.0f;
}

// Needs a source with a clip, which is dereferenced below. Returns false, with the channel freed,
// when the device refuses to play.
bool AudioSystem::StartSource(AudioSource& src) {
    int ch = -1;
    if (Owns(src)) {
        ch = src.channel_;
    } else {
        int copies = 0;
        const int oldest = OldestVoiceOf(src.clip_, copies);
        if (copies >= kMaxVoicesPerClip) {
            // The newest copy of a sound matters most: it takes the oldest copy's place.
            device_->Stop(oldest);
            Release(oldest);
            ch = oldest;
        } else {
            ch = TakeChannel();
        }
    }
    Channel& c = channels_[ch];
    // A channel cut by TakeChannel still names its former owner, which must forget it here before
    // the slot changes hands.
    if (c.owner && c.owner != &src) c.owner->channel_ = -1;
    if (c.owner == &src) {
        // Restarting: the old play no longer counts towards the mix.
        device_->Stop(ch);
    }
    // Turned down at once when this sound would take the mix past the ceiling.
    mixGain_ = std::min(mixGain_, HeadroomGain(src.clip_ ? src.clip_->Peak() * UnlimitedVolume(src) : 0.0f));
    const float volume = EffectiveVolume(src);
    if (!device_->Play(ch, *src.clip_, src.loop_, volume)) {
        Release(ch);
        src.channel_ = -1;
        return false;
    }
    if (appPaused_) device_->Pause(ch);
    c.owner = &src;
    // The range has to include this channel before ApplyVolumes runs. That call then skips the new
    // sound, whose volume is already recorded, and turns the others down to the new gain.
    usedEnd_ = std::max(usedEnd_, static_cast<std::size_t>(ch) + 1);
    c.ticket = ++nextTicket_;
    c.startOrder = ++nextStartOrder_;
    c.applied = volume;
    c.loop = src.loop_;
    src.channel_ = ch;
    src.ticket_ = c.ticket;
    ApplyVolumes();
    return true;
}

void AudioSystem::StopSource(AudioSource& src) {
    // A source whose channel was taken over must not stop the sound now playing there.
    if (!Owns(src)) return;
    device_->Stop(src.channel_);
    Release(src.channel_);
}

bool AudioSystem::IsSourcePlaying(const AudioSource& src) const {
    return Owns(src) && device_->IsPlaying(src.channel_);
}

float AudioSystem::UnlimitedVolume(const AudioSource& src) const {
    if (muted_) return 0;
    const float group = src.group_ ? src.group_->EffectiveVolume() : 1.0f;
    return src.volume_ * group * listenerVolume_;
}

float AudioSystem::EffectiveVolume(const AudioSource& src) const {
    return UnlimitedVolume(src) * mixGain_;
}

int AudioSystem::TakeChannel() {
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (!channels_[i].owner) return static_cast<int>(i);
    // Every channel busy: cut the oldest one-shot, or the oldest loop if all loop.
    int best = -1;
    // The first pass skips loops: with a loop started 1st and one-shots started 5th and 9th, the
    // 5th is cut. The second pass runs only if every channel loops.
    for (int pass = 0; pass < 2 && best < 0; ++pass)
        for (std::size_t i = 0; i < channels_.size(); ++i) {
            const Channel& c = channels_[i];
            if (pass == 0 && c.loop) continue;
            if (best < 0 || c.startOrder < channels_[best].startOrder) best = static_cast<int>(i);
        }
    if (!stealLogged_) {
        Log::Warning("Audio: all " + std::to_string(channels_.size()) +
                     " channels are busy; the oldest sound is cut (logged once)");
        stealLogged_ = true;
    }
    device_->Stop(best);
    return best;
}

// Only does the bookkeeping, so callers stop the device first if the clip still plays. With
// channels 0 and 4 in use, freeing 4 moves the end mark from 5 down to 1.
void AudioSystem::Release(int channel) {
    Channel& c = channels_[channel];
    if (c.owner && c.owner->channel_ == channel) c.owner->channel_ = -1;
    c.owner = nullptr;
    c.applied = -1;
    c.loop = false;
    while (usedEnd_ > 0 && !channels_[usedEnd_ - 1].owner)
        --usedEnd_;
}

void AudioSystem::ReleaseEnded() {
    // Release may lower the end mark during this loop, which skips nothing, as the slots dropped
    // have no owner.
    for (std::size_t i = 0; i < usedEnd_; ++i)
        if (channels_[i].owner && !device_->IsPlaying(static_cast<int>(i))) Release(static_cast<int>(i));
}

void AudioSystem::ApplyVolumes() {
    for (std::size_t i = 0; i < usedEnd_; ++i) {
        Channel& c = channels_[i];
        if (!c.owner) continue;
        const float v = EffectiveVolume(*c.owner);
        // The device is called only when the value differs from the last one sent; a freed slot
        // holds -1, which no volume equals.
        if (v != c.applied) {
            device_->SetVolume(static_cast<int>(i), v);
            c.applied = v;
        }
    }
}

// ---- listener ----
namespace {
AudioSystem* CurrentAudio() {
    return Engine::HasCurrent() ? Engine::Current().GetSystem<AudioSystem>() : nullptr;
}
} // namespace

float AudioListener::Volume() {
    AudioSystem* a = CurrentAudio();
    return a ? a->ListenerVolume() : 1.0f;
}

void AudioListener::SetVolume(float v) {
    if (AudioSystem* a = CurrentAudio()) a->SetListenerVolume(v);
}

bool AudioListener::Silenced() {
    AudioSystem* a = CurrentAudio();
    return a && a->IsMuted();
}

void AudioListener::EndSilence() {
    if (AudioSystem* a = CurrentAudio()) a->SetMuted(false);
}

} // namespace td
