#pragma once
// The number of daily-reward cars the player has earned, as the car catalogue
// reads it (the catalogue lies below the daily-rewards manager). DailyRewardsManager
// owns and writes the "ClaimedCars" key; this reads the same key straight from the store.
struct DailyRewardCars {
    static constexpr const char* ClaimedCarsKey = "ClaimedCars";

    // Read from the store on every call, so a claim is visible at once.
    static int ClaimedCars();
};
