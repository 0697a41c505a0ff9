/*
 * Plays effects and the tyre screech through pooled players and keeps the music and effects
 * switches. A request takes a SoundObject from the pool and gives it a clip and a mixer group; the
 * player's own routine deactivates it once its source has stopped. The "Effects" and "Screech"
 * groups made here hang under the effects switch, so that setting silences both without changing
 * their own volumes. The static play calls do nothing when there is no manager or no pool.
 */
#include "ui/SoundManager.h"
#include "common/SoundService.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/prefs/PrefsStore.h"
#include "framework/Helpers.h"
#include "framework/ObjectPooler.h"
#include "ui/MusicPlayer.h"

// Looked up on first use and then kept. While no source is found the result stays null and the
// lookup is repeated, which is why the other methods test it on each call.
td::AudioSource* SoundObject::Source() const {
    if (!_source) _source = Object().GetComponent<td::AudioSource>();
    return _source;
}

const td::AudioClip* SoundObject::Clip() const {
    return Source() ? Source()->Clip() : nullptr;
}
td::AudioMixerGroup* SoundObject::Group() const {
    return Source() ? Source()->OutputGroup() : nullptr;
}
float SoundObject::volume() const {
    return Source() ? Source()->Volume() : 0.0f;
}
void SoundObject::SetVolume(float v) {
    if (Source()) Source()->SetVolume(v);
}
bool SoundObject::IsPlaying() const {
    return Source() && Source()->IsPlaying();
}

void SoundObject::Play(const td::AudioClip* clip, td::AudioMixerGroup* group, bool loop) {
    td::AudioSource* src = Source();
    if (!src) return;
    src->SetClip(clip);
    src->SetOutputGroup(group);
    src->SetLoop(loop);
    src->Play();
    StartRoutine(CleanUp());
}

// The first wait gives the source a frame to start before it is polled. Stop only silences the
// source; it is this loop that then sees it idle and deactivates the player.
td::Routine SoundObject::CleanUp() {
    co_await td::NextFrame{};
    while (IsPlaying())
        co_await td::NextFrame{};
    Deactivate();
}

void SoundObject::Stop() {
    if (Source()) Source()->Stop();
}

void SoundObject::WashOut() {
    if (Source()) Source()->Stop();
}

namespace {
SoundObject* TakePlayer() {
    auto* pool = CorvidGames::ObjectPooler::Instance();
    return pool ? pool->GetPooledObject<SoundObject>() : nullptr;
}

// Lower game code plays through the sound service; it reaches the manager of the loaded scenes.
class ManagerSound final : public SoundService {
public:
    void PlaySound(AudioTypes sound) override { SoundManager::PlaySound(sound); }
    void PlayTireScreech(float t) override { SoundManager::PlayTireScreech(t); }
    void StopTireScreech(float t) override { SoundManager::StopTireScreech(t); }
};
// Stays above g_installed: objects in one file are initialized in order, so the service exists
// before its address is handed out.
ManagerSound g_managerSound;
// Installed when this file is part of the program: without it no sound manager can exist either.
[[maybe_unused]] const bool g_installed = (SoundService::Install(&g_managerSound), true);
} // namespace

void SoundManager::PlaySound(AudioTypes sound) {
    SoundManager* m = Instance();
    if (!m) return;
    SoundObject* player = TakePlayer();
    if (!player) return;
    player->Object().SetPosition(m->Object().Position());
    // A pooled player may come back from a faded screech with its volume at 0.
    player->SetVolume(1);
    const int i = static_cast<int>(sound);
    MusicPlayer::Duck();
    // The enum value is the index into both lists. With 5 clips loaded, value 5 is past the end
    // and gives a null clip instead of a bad read.
    player->Play(i < m->clips.Count() ? m->clips[i] : nullptr,
                 i < m->groups.Count() ? m->groups[i] : nullptr);
}

void SoundManager::PlayTireScreech(float transitionTime) {
    SoundManager* m = Instance();
    if (!m) return;
    SoundObject* player = TakePlayer();
    if (!player) return;
    // Remembered so that StopTireScreech can find the player to fade.
    m->tireScreeching = player;
    // A reused player may still have a fade-out running, which would pull the volume down and stop
    // the new screech when it completes.
    td::Tween::StopByName(&player->Object(), "TireScreechingOff");
    player->Play(CorvidGames::CorvidExtensionMethods::GetRandom(m->tireScreechingClips),
                 m->tireScreechingGroup);
    td::Tween::Value(&player->Object(), player->volume(), 1.0f, transitionTime)
        .SetName("TireScreechingOn")
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([player](float v) { player->VolumeControl(v); });
}

// Fades from the present volume, so a screech cut short at 0.6 falls from 0.6 without a jump. The
// fade-in is stopped first, or both tweens would write the volume. At 0 the source is stopped,
// which lets CleanUp release the player.
void SoundManager::StopTireScreech(float transitionTime) {
    SoundManager* m = Instance();
    SoundObject* player = m ? m->tireScreeching : nullptr;
    if (!player) return;
    td::Tween::StopByName(&player->Object(), "TireScreechingOn");
    td::Tween::Value(&player->Object(), player->volume(), 0.0f, transitionTime)
        .SetName("TireScreechingOff")
        .SetEase(td::Ease::OutSine)
        .SetOnUpdate([player](float v) { player->VolumeControl(v); })
        .SetOnComplete([player] { player->Stop(); });
}

// Clips and groups are filled in enum order and must stay parallel, because PlaySound uses one
// index for both. Clearing first keeps a second load from appending, and groups that already exist
// are reused. Without an audio system the clips are still filled, but their groups are null.
void SoundManager::LoadDefaultBank() {
    const td::SoundBank& bank = td::SoundBank::Shared();
    auto* audio = td::Engine::Current().GetSystem<td::AudioSystem>();
    clips.List.clear();
    groups.List.clear();
    td::AudioMixerGroup* sfx = audio ? audio->FindGroup("Effects") : nullptr;
    if (audio && !sfx) sfx = audio->CreateGroup("Effects", 0.9f, SwitchGroup(false));
    for (int i = 0; i < td::kAudioTypesCount; ++i) {
        clips.Add(bank.Clip(static_cast<AudioTypes>(i)));
        groups.Add(sfx);
    }
    tireScreechingClips.clear();
    for (int i = 0; i < bank.TyreScreechCount(); ++i)
        tireScreechingClips.push_back(bank.TyreScreech(i));
    tireScreechingGroup = audio ? audio->FindGroup("Screech") : nullptr;
    if (audio && !tireScreechingGroup)
        tireScreechingGroup = audio->CreateGroup("Screech", 0.55f, SwitchGroup(false));
}

// The stored setting is read only when the bus is created: a stored 0 makes it at volume 0. A bus
// that exists is returned as it is, and later changes reach it through SetMusicOn and
// SetEffectsOn.
td::AudioMixerGroup* SoundManager::SwitchGroup(bool music) {
    if (!td::Engine::HasCurrent()) return nullptr;
    auto* audio = td::Engine::Current().GetSystem<td::AudioSystem>();
    if (!audio) return nullptr;
    const char* name = music ? "MusicSwitch" : "EffectsSwitch";
    if (td::AudioMixerGroup* g = audio->FindGroup(name)) return g;
    return audio->CreateGroup(name, (music ? IsMusicOn() : AreEffectsOn()) ? 1.0f : 0.0f);
}

// A key that was never stored counts as on.
bool SoundManager::IsMusicOn() {
    return td::Prefs::Current().GetInt(MusicSettingKey, 1) != 0;
}

bool SoundManager::AreEffectsOn() {
    return td::Prefs::Current().GetInt(EffectsSettingKey, 1) != 0;
}

// The setting is stored before the bus is asked for, since a bus made by that call takes its
// volume from the setting. Without audio the choice is still kept for when the bus is made.
void SoundManager::SetMusicOn(bool on) {
    td::Prefs::Current().SetInt(MusicSettingKey, on ? 1 : 0);
    if (td::AudioMixerGroup* g = SwitchGroup(true)) g->SetVolume(on ? 1.0f : 0.0f);
}

void SoundManager::SetEffectsOn(bool on) {
    td::Prefs::Current().SetInt(EffectsSettingKey, on ? 1 : 0);
    if (td::AudioMixerGroup* g = SwitchGroup(false)) g->SetVolume(on ? 1.0f : 0.0f);
}
