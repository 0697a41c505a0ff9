// --do runs a player's tap on a button through the button's own handler: a table over the
// actions, each run by the game on a player of its own, with what it answers in the report
// and what it moved in the store.
#include "ChildProcess.h"
#include "engine/prefs/PrefsStore.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using app_test::Exec;

namespace {

struct CoinCar {
    int id = -1;
    std::string key;
    int price = 0;
};

// The coin-priced cars of the shipped catalogue, one record a line.
std::vector<CoinCar> CoinCars() {
    std::ifstream in(std::string(TD_SOURCE_ASSETS) + "/data/cars.json");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    const std::regex car(
        R"re("Id": (\d+), "Key": "([^"]+)", "UnlockType": "WithRubies", "ValueToUnlock": (\d+))re");
    std::vector<CoinCar> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), car); it != std::sregex_iterator(); ++it)
        out.push_back({std::stoi((*it)[1]), (*it)[2], std::stoi((*it)[3])});
    return out;
}

// "ok", "not enough coins", ...: the report's do_results.
std::vector<std::string> Results(const std::string& report) {
    std::ifstream in(report);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string json = ss.str();
    const auto at = json.find("\"do_results\": [");
    std::vector<std::string> out;
    if (at == std::string::npos) return out;
    const std::string list = json.substr(at, json.find(']', at) - at);
    const std::regex item("\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(list.begin() + 14, list.end(), item); it != std::sregex_iterator();
         ++it)
        out.push_back((*it)[1]);
    return out;
}

class DoActions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        player_ = (fs::temp_directory_path() / ("td_do_player_" + std::to_string(::getpid()))).string();
        fs::remove_all(player_);
        // A player who has played a little (the lesson, a daily claim), then a large balance.
        Exec("--headless --autopilot --seconds 40 --seed 1 --data-dir " + player_);
        Exec("--headless --autopilot --frames 300 --seed 1 --data-dir " + player_);
        auto p = td::Prefs::OpenDefault(player_);
        p->SetInt("CurrencyKey", 1'000'000);
    }
    static void TearDownTestSuite() { fs::remove_all(player_); }
    static std::string player_;
};
std::string DoActions::player_;

TEST_F(DoActions, EachActionIsOneTapAndSaysWhatHappened) {
    const std::vector<CoinCar> cars = CoinCars();
    ASSERT_GE(cars.size(), 2u);
    const CoinCar& car = cars[0];
    const std::string buy = "--do buy-car:" + std::to_string(car.id);
    struct Case {
        std::string args;                  // --do options and any others
        std::vector<std::string> expected; // do_results
        int coins;                         // change of the balance; kAny: some change, kMore: a gain
        std::string key;                   // a stored key that must then read `value` (an upgrade: one more)
        int value;
        int startBalance = 1'000'000;
    };
    constexpr int kSpent = -1, kGained = -2;
    const Case cases[] = {
        {buy, {"ok"}, -car.price, car.key + "Skin", 1},
        {buy + " " + buy, {"ok", "already owned"}, -car.price, car.key + "Skin", 1},
        {buy, {"not enough coins"}, 0, car.key + "Skin", 0, 10},
        {"--do buy-car:1", {"not sold for coins"}, 0, "", 0},
        {"--do random-car", {"ok"}, kSpent, "", 0},
        {"--do upgrade:1", {"ok"}, kSpent, "Upgrade_OfflineRate", 2},
        {"--do skip-mission", {"ok"}, kSpent, "", 0},
        {"--do claim-mission", {"no mission to claim"}, 0, "", 0},
        {"--do feedback:the\\ drift\\ feels\\ great --do feedback:again",
         {"ok", "ok"},
         100,
         "coin_acquired",
         1},
        {"--clock-offset 1 --do claim-daily", {"ok"}, kGained, "", 0},
        {"--do claim-daily", {"no daily reward is ready"}, 0, "", 0},
        {"--clock-offset 1 --do collect-offline", {"ok"}, kGained, "", 0},
        {"--do collect-level", {"no level reward to collect"}, 0, "", 0},
        // The action waits for the level's end; the first finish of level 0 pays its reward.
        {"--autopilot --level 0 --seconds 60 --do collect-level", {"ok"}, kGained, "level_1_stars", 3},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const fs::path dir = fs::path(player_ + "_case" + std::to_string(n++));
        fs::remove_all(dir);
        fs::copy(player_, dir, fs::copy_options::recursive);
        int before = 0, upgrade = 0;
        {
            auto p = td::Prefs::OpenDefault(dir.string());
            p->SetInt("CurrencyKey", c.startBalance);
            before = c.startBalance;
            upgrade = p->GetInt("Upgrade_OfflineRate", 1);
        }
        const std::string report = (dir / "r.json").string();
        const auto run = Exec("--headless --frames 400 --seed 1 --data-dir " + dir.string() + " --report " +
                              report + " " + c.args);
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(Results(report), c.expected);
        auto p = td::Prefs::OpenDefault(dir.string());
        const int change = p->GetInt("CurrencyKey", 0) - before;
        if (c.coins == kSpent) {
            EXPECT_LT(change, 0);
        } else if (c.coins == kGained) {
            EXPECT_GT(change, 0);
        } else {
            EXPECT_EQ(change, c.coins);
        }
        if (c.key == "Upgrade_OfflineRate") {
            EXPECT_EQ(p->GetInt(c.key, -1), upgrade + 1);
        } else if (!c.key.empty()) {
            EXPECT_EQ(p->GetInt(c.key, 0), c.value);
        }
        p.reset();
        fs::remove_all(dir);
    }
}

TEST(DoActionsUsage, AnUnknownOrMisformedActionIsAUsageError) {
    for (const char* bad : {"--do fly", "--do buy-car", "--do buy-car:red", "--do random-car:3",
                            "--do feedback:", "--do upgrade"}) {
        SCOPED_TRACE(bad);
        const auto run = Exec(std::string("--headless --frames 2 ") + bad);
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_NE(run.out.find("usage:"), std::string::npos) << run.out;
    }
}

} // namespace
