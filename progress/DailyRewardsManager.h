#pragma once
// The five-step daily reward: steps one to four pay coins, step five one of four
// cars in the first four cycles and coins after that; each step opens a fixed time
// after the previous claim and waits for as long as the player stays away. Offers
// itself at start-up, sets up the popup's day buttons and pays the claim.
#include "common/DailyRewardCars.h"
#include "framework/MonoSingleton.h"
#include "progress/DailyRewardsView.h"
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace td {
class JsonReader;
}
namespace CorvidGames::Economy {
class Currency;
}

// The tuning of the cycle, read from assets/data/daily_rewards.json.
struct DailyRewardsSettings {
    static constexpr const char* File = "data/daily_rewards.json";
    static constexpr int MaxAmount = 1000000;
    std::array<int, 5> DailyRewards{25, 50, 75, 100, 150};
    std::uint64_t DailyRewardsTimerSeconds = 86400;
    bool IsTesting = false;
    // Sprite names of the cars earned at the fifth step, by cars already earned.
    std::vector<std::string> DailyCarImages;

    // False with every problem (file, record, field) appended to errors.
    bool Load(std::vector<std::string>& errors, const std::string& path = {});
    bool Parse(std::string name, std::string_view text, std::vector<std::string>& errors);
};

class DailyRewardsManager : public CorvidGames::MonoSingleton<DailyRewardsManager> {
public:
    static constexpr const char* TimestampKey = "DailyRewardTimestamp";
    static constexpr const char* ClaimedDayKey = "ClaimedDay";
    static constexpr const char* ClaimedCarsKey = DailyRewardCars::ClaimedCarsKey;

    // ---- scene settings ----
    std::array<int, 5> DailyRewards{};
    std::uint64_t DailyRewardsTimerSeconds = 86400;
    std::vector<std::string> DailyCarImages;
    bool IsTesting = false;
    // Makes the popup from its template and shows it (the popup manager lives above this layer).
    std::function<IDailyRewardsPopup*()> popupTemplate;
    // The loader's initial-load flag: set until the launch's first check has been made.
    bool* IsInitialLoad = nullptr;
    // The scene's run starts at once (RETRY drove straight into it): the popup would cover the road
    // under a moving car, so it waits for the run's crash and opens over the end screen.
    bool holdPopup = false;
    CorvidGames::Economy::Currency* coinCounter = nullptr;

    std::vector<IDailyRewardButton*> buttons;

    void Apply(const DailyRewardsSettings& s);

    int ClaimedDay();
    void SetClaimedDay(int v);
    int ClaimedCars();
    void SetClaimedCars(int v);
    std::int64_t Timestamp();
    void SetTimestamp(std::int64_t t);
    std::uint64_t elapsedSeconds();

    // The cars earned so far as the catalogue reads it: straight from the store on every call,
    // so a claim is seen at once, with or without a manager in the scene.
    static int StoredClaimedCars();

    // The five day buttons' states for the current step.
    std::array<AwardDailyStatus, 5> ButtonStates();
    void ShowDailyRewards();
    // False when the claim could not be saved (nothing was paid; the reward is still there).
    bool DailyRewardButtonPressed();
    // Stores now as the last claim.
    void SetTimestamp();

protected:
    // Declares its own (empty) creation handler: it starts again with every load of its scene.
    void Awake() override {}
    void Start() override;
    void OnDestroy() override;

private:
    td::ListenerId heldListener_ = 0;
    int claimedDay = 0;
    bool isClaimedDayLoaded = false;
    int claimedCars = 0;
    bool isClaimedCarsLoaded = false;
    std::int64_t timestamp = 0;
    bool isTimestampLoaded = false;
    // The store's cache generation the values above were read at; a rolled-back claim
    // makes them read the store again.
    std::uint32_t loadedGeneration = 0;
    void followStore();
};
