#pragma once
// The number of daily-reward cars the player has earned, as the car catalogue
// reads it. DailyRewardsManager owns the "ClaimedCars" key: when it is built it
// takes this over (its ClaimedCars property replaces this read).
struct DailyRewardCars {
    static constexpr const char* ClaimedCarsKey = "ClaimedCars";

    // Read from the store on every call, so a claim is visible at once.
    static int ClaimedCars();
};
