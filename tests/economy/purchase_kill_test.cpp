// A purchase takes the price and raises the level in one store transaction: a
// process killed between the two writes keeps neither, and one killed at any
// moment of a run of purchases leaves a balance that matches its levels.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/UpgradeManager.h"
#include "progress/VexUserDataManager.h"
#include "ui/economy/EconomyHost.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using CorvidGames::EconomyHost;
using CorvidGames::Upgrade::UpgradeInfo;
using CorvidGames::Upgrade::UpgradeManager;
using CorvidGames::Upgrade::UpgradeUserDetail;

namespace {

// Both the seeded balance and the restart inside the child use this figure, because BalanceAtLevel
// subtracts the prices from it.
constexpr int kStartBalance = 1'000'000;
constexpr const char* kLevelKey = "Upgrade_Kill";

std::shared_ptr<UpgradeInfo> Record() {
    auto info = std::make_shared<UpgradeInfo>();
    info->Id = EconomyHost::kOfflineRateId;
    info->SaveKey = kLevelKey;
    info->DefaultLevel = 0;
    info->MaxLevel = 10;
    info->basePrice = 60;
    info->priceIncreaseFactor = 1.6f;
    info->basePower = 2;
    info->powerIncreaseFactor = 1.25f;
    return info;
}

// What the balance must be after buying `level` levels from a fresh start.
int BalanceAtLevel(int level) {
    // A scratch store is made current before the item exists, so the expected balance is worked
    // out apart from the file under test.
    std::unique_ptr<td::Prefs> scratch = td::Prefs::InMemory();
    td::Prefs::SetCurrent(scratch.get());
    UpgradeUserDetail item(Record());
    std::uint64_t spent = 0;
    // Each step up is paid at the price of the level it starts from, so level 3 costs the prices
    // at 0, 1 and 2. Level 0 skips the loop and gives the full start balance.
    for (int l = 0; l < level; ++l) {
        item.SetCurrentLevel(l);
        spent += item.GetCurrentPrice();
    }
    // The current pointer is cleared before the scratch store is destroyed on return, so it never
    // dangles.
    td::Prefs::SetCurrent(nullptr);
    return kStartBalance - static_cast<int>(spent);
}

// The process id in the path keeps parallel test processes apart. SQLite's -wal and -shm files go
// too: a killed child can leave them behind, and an old log must not meet a new database of the
// same name.
fs::path FreshFile(const char* name) {
    const fs::path dir = fs::temp_directory_path() / ("td_purchase_kill_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / name;
    fs::remove(file);
    fs::remove(file.string() + "-wal");
    fs::remove(file.string() + "-shm");
    return file;
}

// Opens the file anew, so it sees only what was committed to disk. A key that was never stored
// gives `def`.
int Read(const fs::path& file, const char* key, int def) {
    std::unique_ptr<td::Prefs> p = td::Prefs::OpenFile(file.string());
    return p->GetInt(key, def);
}

TEST(PurchaseKill, AKillBetweenSpendingAndRaisingKeepsNeither) {
    const fs::path file = FreshFile("between.sqlite3");
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        td::Log::SetEnabled(false);
        std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(file.string());
        td::Prefs::SetCurrent(prefs.get());
        // Written outside WriteTogether, so the 500 is already stored when the transaction starts.
        prefs->SetInt(VexUserDataManager::CurrencyKey, 500);
        UpgradeUserDetail item(Record());
        item.Init();
        prefs->WriteTogether([&] {
            prefs->SetInt(VexUserDataManager::CurrencyKey, 500 - static_cast<int>(item.GetCurrentPrice()));
            // SIGKILL can't be caught, so no destructor or rollback code runs in the child, and
            // the file stays as the first write left it.
            raise(SIGKILL);
            item.IncreaseLevel();
        });
        // Reached only if the signal didn't end the child. _exit skips the test runner's exit
        // handlers inherited through fork, and a normal exit makes the WIFSIGNALED check fail.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Read(file, VexUserDataManager::CurrencyKey, -1), 500);
    // The -1 is Read's default: no level was stored, neither by Init nor by the cut transaction.
    EXPECT_EQ(Read(file, kLevelKey, -1), -1);
}

// Runs in the child until it is killed. It leaves by itself only when the store isn't on disk,
// with 3 at the start or 4 later, and the parent prints that code.
[[noreturn]] void BuyForever(const fs::path& file) {
    td::Log::SetEnabled(false);
    std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(file.string());
    if (!prefs->Persistent()) _exit(3);
    td::Prefs::SetCurrent(prefs.get());
    td::Engine engine;
    VexUserDataManager* store = nullptr;
    UpgradeManager* upgrades = nullptr;
    EconomyHost* host = nullptr;
    {
        td::Engine::AwakeBatch batch(engine);
        store = engine.CreateObject("UserData")->AddComponent<VexUserDataManager>();
        upgrades = engine.CreateObject("Upgrades")->AddComponent<UpgradeManager>();
        host = engine.CreateObject("Economy")->AddComponent<EconomyHost>();
    }
    upgrades->UpgradeInfo.Add(UpgradeUserDetail(Record()));
    // Taken after the Add, and nothing is added later, so the reference holds for the whole loop.
    UpgradeUserDetail& item = upgrades->UpgradeInfo[0];
    for (;;) {
        if (!host->Buy(EconomyHost::kOfflineRateId)) {
            // Complete: start the line again, also as one commit.
            prefs->WriteTogether([&] {
                // As two commits, a kill after this line could leave the full balance beside level
                // 10, which the parent would report as a mismatch.
                store->SetCurrency(kStartBalance);
                item.ResetLevel();
            });
        }
        if (!prefs->Persistent()) _exit(4);
    }
}

TEST(PurchaseKill, AKillAtAnyMomentLeavesABalanceMatchingTheLevel) {
    // The fixed seed repeats the same 16 delays on each run, though where a kill lands still
    // depends on scheduling.
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> killAfter(3, 60);
    int levelsSeen = 0;
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        const fs::path file = FreshFile("run.sqlite3");
        {
            // This scope closes the store before the fork, since an SQLite connection must not be
            // carried into a child process.
            std::unique_ptr<td::Prefs> p = td::Prefs::OpenFile(file.string());
            p->SetInt(VexUserDataManager::CurrencyKey, kStartBalance);
            p->SetInt(kLevelKey, 0);
        }
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) BuyForever(file);
        // The delay also covers the child's start-up. A kill before the first purchase still finds
        // the seeded pair, level 0 with the full balance.
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfter(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        // Waits until the child is gone, so nothing else is writing when the file is read.
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
        const int level = Read(file, kLevelKey, -1);
        const int balance = Read(file, VexUserDataManager::CurrencyKey, -1);
        ASSERT_GE(level, 0);
        ASSERT_LE(level, 10);
        // One bit per level; the range checks above keep the shift valid. Levels 0 and 3 give 9,
        // and 9 & 8 is not zero; level 3 alone gives 8, and 8 & 7 is zero.
        levelsSeen |= 1 << level;
        EXPECT_EQ(balance, BalanceAtLevel(level)) << "level " << level;
    }
    // The kills landed at more than one point of the line.
    EXPECT_NE(levelsSeen & (levelsSeen - 1), 0);
}

} // namespace
