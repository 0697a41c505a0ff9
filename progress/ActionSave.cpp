/*
 * Puts the screen back in step with the store after a refused transaction, and words the store's
 * last fault as a message.
 */
#include "progress/ActionSave.h"
#include "common/SoundService.h"
#include "engine/core/Engine.h"
#include "progress/Currency.h"
#include <vector>

namespace CorvidGames {

void ShowActionNotSaved() {
    // Without an engine there are no counters to redraw, but the sound is still requested.
    if (td::Engine::HasCurrent()) {
        std::vector<Economy::Currency*> counters;
        td::Engine::Current().FindObjectsOfType(counters, true);
        for (Economy::Currency* c : counters)
            if (!c->IsDestroyed()) c->ShowStoredBalance();
    }
    Sound::Play(AudioTypes::Error);
}

std::string NotSavedReason() {
    switch (td::Prefs::Current().LastFault()) {
    case td::SaveFault::DiskFull:
        return "not saved: the disk is full";
    case td::SaveFault::ReadOnly:
        return "not saved: the save file is read-only";
    default:
        return "not saved: the save file can't be written";
    }
}

} // namespace CorvidGames
