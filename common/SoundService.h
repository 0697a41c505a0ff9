#pragma once
// The sound effects as the game's lower folders see them. The sound manager
// installs itself as the player; until it does, every call is silent, so a
// scene without sound never fails.
#include "common/SharedTypes.h"

class SoundService {
public:
    virtual ~SoundService() = default;
    virtual void PlaySound(AudioTypes sound) = 0;
    virtual void PlayTireScreech(float transitionTime) = 0;
    virtual void StopTireScreech(float transitionTime) = 0;

    // The installed player, or a silent one.
    static SoundService& Current();
    // Installs a player for the life of the process (nullptr: silent again).
    static void Install(SoundService* player);
};

// The calls every piece of game code makes.
namespace Sound {
inline void Play(AudioTypes sound) {
    SoundService::Current().PlaySound(sound);
}
inline void PlayTireScreech(float transitionTime) {
    SoundService::Current().PlayTireScreech(transitionTime);
}
inline void StopTireScreech(float transitionTime) {
    SoundService::Current().StopTireScreech(transitionTime);
}
} // namespace Sound
