#pragma once
// Every sound effect is a one-shot clip played through a pooled sound player;
// the tyre screech is the one continuous sound, with volume fades.
#include "common/SharedTypes.h"
#include "engine/core/Routine.h"
#include "framework/MonoSingleton.h"
#include "framework/PoolableObject.h"
#include "framework/VaryGroup.h"
#include <vector>

namespace td {
class AudioClip;
class AudioMixerGroup;
class AudioSource;
} // namespace td

class SoundMontageGroup : public CorvidGames::VaryGroup<const td::AudioClip*> {};
class SoundCreoleGroup : public CorvidGames::VaryGroup<td::AudioMixerGroup*> {};

class SoundObject : public CorvidGames::PoolableObject {
public:
    const td::AudioClip* Clip() const;
    td::AudioMixerGroup* Group() const;
    float volume() const;
    void SetVolume(float v);

    void Play(const td::AudioClip* clip, td::AudioMixerGroup* group) { Play(clip, group, false); }
    // The tyre screech loops until it is faded out.
    void Play(const td::AudioClip* clip, td::AudioMixerGroup* group, bool loop);
    void Stop();
    void VolumeControl(float val) { SetVolume(val); }
    bool IsPlaying() const;

    void Init() override {}
    void WashOut() override;

private:
    td::AudioSource* Source() const;
    td::Routine CleanUp();
    mutable td::AudioSource* _source = nullptr;
};

class SoundManager : public CorvidGames::MonoSingleton<SoundManager> {
public:
    SoundMontageGroup clips;
    SoundCreoleGroup groups;
    std::vector<const td::AudioClip*> tireScreechingClips;
    td::AudioMixerGroup* tireScreechingGroup = nullptr;
    SoundObject* tireScreeching = nullptr;

    static void PlaySound(AudioTypes sound);
    static void PlayTireScreech(float transitionTime);
    static void StopTireScreech(float transitionTime);

    // Fills clips, groups and the screech from the synthesized sound bank, with one mixer group per kind.
    void LoadDefaultBank();

    // The settings' music and effects switches, under the master sound switch: each a bus
    // ("MusicSwitch", "EffectsSwitch") that the music's and the effects' groups send through,
    // at 1 or 0 as the player left it (stored under these keys, 1 on).
    static constexpr const char* MusicSettingKey = "MusicSettingKey";
    static constexpr const char* EffectsSettingKey = "EffectsSettingKey";
    static bool IsMusicOn();
    static void SetMusicOn(bool on);
    static bool AreEffectsOn();
    static void SetEffectsOn(bool on);
    // The switch bus of the music (true) or the effects, made on first use; null without audio.
    static td::AudioMixerGroup* SwitchGroup(bool music);

protected:
    void Awake() override {} // own creation handler: found through Instance
};
