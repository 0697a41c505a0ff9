/*
 * Looks up the stored count, giving 0 when the key is absent.
 */
#include "common/DailyRewardCars.h"
#include "engine/prefs/PrefsStore.h"

int DailyRewardCars::ClaimedCars() {
    return td::Prefs::Current().GetInt(ClaimedCarsKey, 0);
}
