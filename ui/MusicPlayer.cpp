/*
 * Moves the music one step per frame: Update reads the game state into a target, and Step eases
 * the crossfade share, the mood and the duck, then sets both players' volumes from them. Build has
 * to run first, since Step does nothing without two players. Duck and SetPaused are static and
 * only leave a value for a later step to pick up.
 */
#include "ui/MusicPlayer.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/MusicBank.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "game/GameManager.h"
#include "track/RoadFactory.h"
#include "ui/SoundManager.h"
#include <algorithm>

namespace {
float Approach(float v, float to, float step) {
    return v < to ? std::min(to, v + step) : std::max(to, v - step);
}
} // namespace

void MusicPlayer::Awake() {
    s_current = this;
}

void MusicPlayer::OnDestroy() {
    // A newer player may have taken the pointer by now, so it is cleared only when it is still
    // this one.
    if (s_current == this) s_current = nullptr;
}

void MusicPlayer::Duck() {
    if (s_current) s_current->duck_ = 1.0f;
}

void MusicPlayer::SetPaused(bool paused) {
    s_paused = paused;
}

bool MusicPlayer::IsPaused() {
    return s_paused;
}

void MusicPlayer::Build() {
    td::Engine& e = td::Engine::Current();
    for (int i = 0; i < 2; ++i)
        players[i] = e.CreateObject(i ? "MusicB" : "MusicA", &Object())->AddComponent<td::AudioSource>();
    auto* audio = e.GetSystem<td::AudioSystem>();
    group = audio ? audio->FindGroup("Music") : nullptr;
    if (audio && !group) group = audio->CreateGroup("Music", 0.5f, SoundManager::SwitchGroup(true));
    for (td::AudioSource* p : players) {
        p->SetOutputGroup(group);
        p->SetLoop(true);
        p->SetVolume(0);
    }
}

float MusicPlayer::FrontVolume() const {
    return players[front_] ? players[front_]->Volume() : 0.0f;
}

float MusicPlayer::BackVolume() const {
    return players[1 - front_] ? players[1 - front_]->Volume() : 0.0f;
}

MusicPlayer::Target MusicPlayer::CurrentTarget() const {
    Target t;
    // With no road the current level is kept; before the first loop, -1 becomes 0.
    t.level = std::max(level_, 0);
    if (RoadFactory* f = RoadFactory::Instance())
        t.level = RoadFactory::LevelModeOn ? RoadFactory::colorLevel : f->CurrentColorLevel();
    if (GameManager* gm = GameManager::Instance())
        t.gain = gm->IsFinished() ? 0.0f : gm->IsStarted() ? kRunGain : kMenuGain;
    // Taking the lower gain means a pause cannot lift a finished run from 0 to 0.3.
    if (s_paused) t.gain = std::min(t.gain, kPausedGain);
    return t;
}

void MusicPlayer::Step(const Target& target, float dt) {
    if (!bank_ || !players[0] || !players[1]) return;
    if (target.level != level_) {
        const td::AudioClip* clip = bank_->Loop(target.level);
        // level_ is left alone, so the old loop plays on and the next step tries again.
        if (!clip) bank_->Request(target.level); // played once the worker has made it
        if (clip) {
            // The player in front goes behind and fades out from where it is.
            const bool first = level_ < 0;
            front_ = first ? front_ : 1 - front_;
            td::AudioSource* p = players[front_];
            p->SetClip(clip);
            p->SetVolume(0);
            p->Play();
            fade_ = first ? 1.0f : 0.0f;
            level_ = target.level;
        }
    }
    fade_ = Approach(fade_, 1.0f, dt / kCrossfadeSeconds);
    mood_ = Approach(mood_, target.gain, dt / kMoodSeconds);
    // In a run at full mood, a fresh duck gives a gain of 0.55, then 0.775 after 0.225 s and 1
    // after 0.45 s.
    duck_ = Approach(duck_, 0.0f, dt / kDuckSeconds);
    const float g = Gain();
    players[front_]->SetVolume(g * fade_);
    td::AudioSource* back = players[1 - front_];
    if (fade_ >= 1.0f) {
        if (back->IsPlaying()) back->Stop();
        back->SetVolume(0);
    } else {
        back->SetVolume(g * (1.0f - fade_));
    }
}

void MusicPlayer::Update() {
    if (!bank_) bank_ = &td::MusicBank::Shared();
    // Unscaled time keeps the fades moving while game time is slowed or stopped.
    Step(CurrentTarget(), td::Time::unscaledDeltaTime());
}
