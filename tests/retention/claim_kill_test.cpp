// A claim interrupted by SIGKILL pays once or not at all: a child claims mission after
// mission (or daily step after daily step) on a real store file and is killed at a random
// moment; the file must then hold coins that match exactly the claims it records.
#include "../progress/ProgressFixture.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/DailyRewardsManager.h"
#include "progress/MissionsManager.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using progress_test::Launch;

namespace {

constexpr int kTrials = 24;
// Large enough that a child is meant to be still claiming when the kill comes; a child that
// finishes all of them tests no interruption.
constexpr int kMissions = 4000;
const std::array<int, 5> kDaily{25, 40, 60, 80, 150};

// Gives 1 to 13 coins, starting 1, 8, 2, 9. Child and parent both compute it, so the parent can
// work out the sum owed from the claimed flags alone.
int RewardOf(int i) {
    return 1 + (i * 7) % 13;
}

std::string KeyOf(int i) {
    return "k" + std::to_string(i);
}

// Runs in the forked child and never returns, so the child cannot go on into the parent's test
// code.
[[noreturn]] void ClaimMissions(const std::string& path) {
    td::Log::SetEnabled(false);
    std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(path);
    td::Prefs::SetCurrent(prefs.get());
    Launch<> launch;
    MissionsManager* m = nullptr;
    {
        td::Engine::AwakeBatch batch(launch.engine);
        m = launch.engine.CreateObject("Missions")->AddComponent<MissionsManager>();
        for (int i = 0; i < kMissions; ++i) {
            auto mission = std::make_shared<BaseChallenge>();
            mission->SaveKey = KeyOf(i);
            mission->Target = 1;
            mission->Reward = RewardOf(i);
            m->Missions.Add(mission);
        }
    }
    // MissionClaimed counts from 1, while the list index starts at 0.
    for (int i = 0; i < kMissions; ++i)
        if (!m->Missions[i]->IsClaimed()) m->MissionClaimed(i + 1, nullptr);
    // Ends the process at once, without running destructors or the exit handlers inherited from
    // the test runner.
    _exit(0);
}

[[noreturn]] void ClaimDaily(const std::string& path) {
    td::Log::SetEnabled(false);
    std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(path);
    td::Prefs::SetCurrent(prefs.get());
    Launch<> launch;
    DailyRewardsManager* d = nullptr;
    {
        td::Engine::AwakeBatch batch(launch.engine);
        d = launch.engine.CreateObject("Daily")->AddComponent<DailyRewardsManager>();
        d->DailyRewards = kDaily;
        d->DailyRewardsTimerSeconds = 0;
    }
    // With a timer of zero seconds the next step is due at once; only the kill ends this loop.
    for (;;)
        d->DailyRewardButtonPressed();
}

// Coins paid by claim number j (0-based) of the cycle.
long long DailyPayout(long long j) {
    // Steps one to four pay double. The fifth pays nothing in the first four cycles, where a car
    // is given instead, and 300 after that: j = 4 pays 0, j = 24 pays 300.
    return j % 5 < 4 ? 2 * kDaily[static_cast<std::size_t>(j % 5)] : (j / 5 >= 4 ? 2 * kDaily[4] : 0);
}

void RunAndKill(void (*child)(const std::string&), const std::string& path, int ms) {
    const pid_t pid = fork();
    // A failed fork gives -1, and kill(-1) would signal every process this user may signal, so
    // stop here.
    ASSERT_GE(pid, 0);
    if (pid == 0) child(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    kill(pid, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so the parent opens the store only after its last
    // write.
    waitpid(pid, &status, 0);
}

class ClaimKill : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("td-claim-kill-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
    // The fixed seed repeats the same delays, though where in its work a child is hit still
    // varies.
    std::mt19937 rng{12345};
};

TEST_F(ClaimKill, AMissionRewardIsStoredWithItsClaimedFlag) {
    std::uniform_int_distribution<int> ms(5, 60);
    int claimedSomewhere = 0;
    for (int trial = 0; trial < kTrials; ++trial) {
        const std::string path = (dir / ("m" + std::to_string(trial) + ".sqlite3")).string();
        RunAndKill(&ClaimMissions, path, ms(rng));
        std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(path);
        long long owed = 0;
        int claimed = 0;
        for (int i = 0; i < kMissions; ++i)
            if (prefs->GetInt(KeyOf(i) + "Claimed", 0) == 1) {
                owed += RewardOf(i);
                ++claimed;
            }
        EXPECT_EQ(prefs->GetInt(VexUserDataManager::CurrencyKey, 0), owed)
            << "trial " << trial << ": " << claimed << " claims on file";
        // Counts only trials stopped partway; a file with no claims or all of them says nothing
        // about an interrupted one.
        claimedSomewhere += claimed > 0 && claimed < kMissions;
    }
    EXPECT_GT(claimedSomewhere, 0) << "no kill landed in the middle of the claims";
}

TEST_F(ClaimKill, ADailyRewardIsStoredWithItsStep) {
    std::uniform_int_distribution<int> ms(5, 60);
    for (int trial = 0; trial < kTrials; ++trial) {
        const std::string path = (dir / ("d" + std::to_string(trial) + ".sqlite3")).string();
        RunAndKill(&ClaimDaily, path, ms(rng));
        std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(path);
        const int day = prefs->GetInt(DailyRewardsManager::ClaimedDayKey, 0);
        const int cars = prefs->GetInt(DailyRewardsManager::ClaimedCarsKey, 0);
        const long long coins = prefs->GetInt(VexUserDataManager::CurrencyKey, 0);
        // Some number of whole claims k explains both the step reached and the coins.
        bool explained = false;
        long long paid = 0;
        // Replays the claims from k = 0 and looks for one k that fits coins, step and cars. Seven
        // claims pay 50 + 80 + 120 + 160 + 0 + 50 + 80 = 540, with step 2 and one car. Coins alone
        // are not enough: four and five claims both give 410, and only the step and cars tell them
        // apart, so the loop goes on while paid equals coins.
        for (long long k = 0; paid <= coins && !explained; paid += DailyPayout(k++))
            explained = paid == coins && k % 5 == day && std::min<long long>(4, k / 5) == cars;
        EXPECT_TRUE(explained) << "trial " << trial << ": step " << day << ", cars " << cars << ", coins "
                               << coins;
    }
}

} // namespace
