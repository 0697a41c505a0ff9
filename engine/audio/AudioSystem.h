#pragma once
// The engine's audio: owns the output device, the mixer groups and the
// listener volume, and lends device channels to playing sources.
//
// Wiring in the app:
//   td::AudioSystem audio({.backend = headless ? td::AudioBackend::Null : td::AudioBackend::Sdl,
//                          .muted = options.mute});
//   engine.AddSystem(&audio);
//   td::SoundBank::Shared().Preload(audio);  // synthesizes and converts every clip up front
//   on focus lost / minimised: audio.SetAppPaused(true); on return: audio.SetAppPaused(false)
//
// Each frame, BeforeFrame moves a clockless device on by the unscaled frame
// delta and frees the channels whose clips ended; AfterLateUpdate applies
// volume changes. Nothing is allocated per frame.
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixerGroup.h"
#include "engine/core/Engine.h"
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace td {

class AudioClip;
class AudioSource;

struct AudioSystemOptions {
    AudioBackend backend = AudioBackend::Sdl;
    int channels = 32;
    int sampleRate = 44100;
    // Starts silent (--mute): everything plays at volume 0 whatever the listener volume.
    bool muted = false;
    // Also writes the mixed output to this WAV file (see OpenAudioDevice).
    std::string outFile = {};
};

class AudioSystem : public EngineSystem {
public:
    // A burst of one sound (coins pouring in) keeps at most this many copies playing: the
    // next one takes over the oldest copy's channel.
    static constexpr int kMaxVoicesPerClip = 3;
    // The loudest the sum of what plays may get (the clips' peaks times their volumes); above
    // it every channel is turned down alike, so the mix never reaches full scale and clips.
    static constexpr float kMixCeiling = 0.9f;
    // How fast the mix comes back up once the burst is over (a fraction per second).
    static constexpr float kMixRecoveryPerSecond = 4.0f;

    explicit AudioSystem(const AudioSystemOptions& options = {});
    // Takes a ready device (tests pass a NullAudioDevice they keep a pointer to).
    explicit AudioSystem(std::unique_ptr<AudioDevice> device, bool muted = false);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    AudioDevice& Device() const { return *device_; }
    // Why the output file asked for could not be created; empty when it was (or none was asked).
    const std::string& OutputProblem() const { return outputProblem_; }
    // Completes the output file; false when writing it failed.
    bool FinishOutput() { return device_->FinishOutput(); }
    const char* BackendName() const { return device_->Name(); }
    int ChannelCount() const { return static_cast<int>(channels_.size()); }

    // ---- listener ----
    // The master volume, 0..1 (the game's sound switch).
    float ListenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float v);
    // A mute above the listener volume (--mute): only the player's sound switch lifts it.
    bool IsMuted() const { return muted_; }
    void SetMuted(bool on);

    // ---- mixer groups ----
    // Groups live as long as the system; names are not required to be unique.
    AudioMixerGroup* CreateGroup(std::string_view name, float volume = 1, AudioMixerGroup* parent = nullptr);
    // The first group of that name, or null.
    AudioMixerGroup* FindGroup(std::string_view name) const;

    // ---- app pause ----
    // Pauses every playing channel at once (focus lost, minimised) and resumes
    // them; sources started meanwhile start paused. The clockless device stands still.
    void SetAppPaused(bool paused);
    bool IsAppPaused() const { return appPaused_; }

    // ---- time for the null device ----
    // On by default: BeforeFrame advances the device by the unscaled frame delta.
    void SetAdvanceWithEngineTime(bool on) { advanceWithTime_ = on; }
    // Moves the device's clock on by hand (tests, tools) and frees ended channels.
    void Advance(double seconds);

    // Converts a clip for the device ahead of its first play.
    bool Preload(const AudioClip& clip);
    // Channels lent to a source whose clip still plays.
    int BusyChannelCount() const;
    // The turn-down applied to every channel to keep the mix under full scale (1: none).
    float MixGain() const { return mixGain_; }

    void BeforeFrame() override;
    void AfterLateUpdate() override;

private:
    AudioSystem(std::pair<std::unique_ptr<AudioDevice>, std::string> opened, bool muted);
    friend class AudioSource;
    struct Channel {
        AudioSource* owner = nullptr;
        std::uint32_t ticket = 0;
        std::uint64_t startOrder = 0;
        float applied = -1;
        bool loop = false;
    };

    bool StartSource(AudioSource& src);
    void StopSource(AudioSource& src);
    bool IsSourcePlaying(const AudioSource& src) const;
    float EffectiveVolume(const AudioSource& src) const;
    float UnlimitedVolume(const AudioSource& src) const;
    // The gain that keeps the summed peaks (plus `extra`) at or under the ceiling.
    float HeadroomGain(float extra) const;
    int OldestVoiceOf(const AudioClip* clip, int& count) const;
    bool Owns(const AudioSource& src) const;
    int TakeChannel();
    void Release(int channel);
    void ReleaseEnded();
    void ApplyVolumes();

    std::unique_ptr<AudioDevice> device_;
    std::string outputProblem_;
    std::vector<Channel> channels_;
    // One past the highest channel with an owner: channels are taken lowest first, so the passes
    // made every frame (ended sounds, headroom, volumes) stop here instead of at the last channel.
    std::size_t usedEnd_ = 0;
    std::vector<std::unique_ptr<AudioMixerGroup>> groups_;
    float listenerVolume_ = 1;
    float mixGain_ = 1;
    bool muted_ = false;
    bool appPaused_ = false;
    bool advanceWithTime_ = true;
    bool stealLogged_ = false;
    std::uint32_t nextTicket_ = 0;
    std::uint64_t nextStartOrder_ = 0;
};

} // namespace td
