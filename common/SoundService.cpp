/*
 * Routes sound calls to the installed player, which is not owned here, or to a stateless stand-by
 * whose methods do nothing.
 */
#include "common/SoundService.h"

namespace {
class SilentSound final : public SoundService {
public:
    void PlaySound(AudioTypes) override {}
    void PlayTireScreech(float) override {}
    void StopTireScreech(float) override {}
};
SilentSound g_silent;
SoundService* g_player = nullptr;
} // namespace

SoundService& SoundService::Current() {
    return g_player ? *g_player : g_silent;
}

void SoundService::Install(SoundService* player) {
    g_player = player;
}
