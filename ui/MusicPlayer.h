#pragma once
// Plays the music loop of the current colour level: quieter over the menu, full
// in a run, faded out after a crash, low under the pause overlay. A level change
// crossfades into the next loop; every effect that starts dips the music for a
// moment. The sound switch (the listener volume) silences it with everything else.
// Each loop is synthesized on the bank's worker thread when the music first asks
// for it; the music begins (or moves on) once its loop is there. Nothing is
// allocated per frame.
#include "framework/MonoSingleton.h"

namespace td {
class AudioMixerGroup;
class AudioSource;
class MusicBank;
} // namespace td

class MusicPlayer : public CorvidGames::MonoSingleton<MusicPlayer> {
public:
    static constexpr float kMenuGain = 0.55f;
    static constexpr float kRunGain = 1.0f;
    static constexpr float kPausedGain = 0.3f;
    static constexpr float kCrossfadeSeconds = 1.5f;
    static constexpr float kMoodSeconds = 1.2f;  // to move between the gains above
    static constexpr float kDuckDepth = 0.45f;   // fraction taken off under an effect
    static constexpr float kDuckSeconds = 0.45f; // back to full after the last effect

    // What the music should do this frame.
    struct Target {
        int level = 0;
        float gain = kMenuGain;
    };

    // Two players for the crossfade; the group the music goes through.
    td::AudioSource* players[2] = {nullptr, nullptr};
    td::AudioMixerGroup* group = nullptr;

    // An effect started: the music dips under it.
    static void Duck();
    // The pause overlay holds the music low while it is open.
    static void SetPaused(bool paused);
    static bool IsPaused();

    // Moves the music on by dt real seconds towards the target (the frame's work).
    void Step(const Target& target, float dt);
    // The level being faded in or played; -1 before the first loop.
    int PlayingLevel() const { return level_; }
    // The volume of the player in front and of the one fading out.
    float FrontVolume() const;
    float BackVolume() const;
    // The gain of the moment: the mood times the duck.
    float Gain() const { return mood_ * (1.0f - kDuckDepth * duck_); }
    // The loops to play; the shared bank unless set (tests).
    void UseBank(td::MusicBank* bank) { bank_ = bank; }

    // Makes the two players and the "Music" group.
    void Build();

    void Update() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    Target CurrentTarget() const;
    static inline MusicPlayer* s_current = nullptr;
    static inline bool s_paused = false;
    td::MusicBank* bank_ = nullptr;
    int front_ = 0;
    int level_ = -1;
    float fade_ = 1; // 0..1: the front player's share of the crossfade
    float mood_ = 0;
    float duck_ = 0;
};
