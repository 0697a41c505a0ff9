// The daily rewards file; a file that reads well is then paid out, claim by claim, over a
// whole cycle of five steps and beyond the four cars.
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "fuzz/FuzzSupport.h"
#include "progress/DailyRewardsManager.h"
#include "progress/VexUserDataManager.h"
#include <memory>
#include <string>
#include <vector>

namespace {

struct Game {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Engine engine;
    VexUserDataManager* user = nullptr;
    DailyRewardsManager* daily = nullptr;
    Game() {
        td::Prefs::SetCurrent(prefs.get());
        td::Engine::AwakeBatch batch(engine);
        user = engine.CreateObject("UserData")->AddComponent<VexUserDataManager>();
        daily = engine.CreateObject("Daily")->AddComponent<DailyRewardsManager>();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tdfuzz::Quiet();
    DailyRewardsSettings settings;
    std::vector<std::string> errors;
    bool ok = settings.Parse("daily_rewards.json", tdfuzz::Text(data, size), errors);
    if (!ok && errors.empty()) __builtin_trap(); // a refusal always says why
    if (!ok) return 0;
    static Game game;
    game.daily->Apply(settings);
    game.daily->SetClaimedDay(0);
    game.daily->SetClaimedCars(0);
    game.user->SetCurrency(0);
    for (int claim = 0; claim < 25; ++claim) {
        const int before = game.user->Currency();
        game.daily->DailyRewardButtonPressed();
        if (game.user->Currency() < before) __builtin_trap(); // a claim never takes coins away
    }
    return 0;
}
