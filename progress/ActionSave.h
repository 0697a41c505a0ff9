#pragma once
// One player action (a purchase, a claim, a reward) is one store transaction: all of
// its grants and payments are kept, or none. When the transaction cannot be saved the
// store holds what it held before, every cached value reads it again, the coin counters
// redraw from it and the error sound plays; the store's problem listener tells the
// player why ("Progress can't be saved: the disk is full").
#include "engine/prefs/PrefsStore.h"
#include <string>
#include <utility>

namespace CorvidGames {

// What the player sees of an action that was not saved.
void ShowActionNotSaved();

template <class Writes> bool SaveAction(Writes&& writes) {
    if (td::Prefs::Current().WriteTogether(std::forward<Writes>(writes))) return true;
    ShowActionNotSaved();
    return false;
}

// "not saved: the disk is full" and the like, for the last action that failed to save.
std::string NotSavedReason();

} // namespace CorvidGames
