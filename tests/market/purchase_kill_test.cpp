// Buying a car takes the coins and unlocks it in one commit of the store: a
// child process that keeps buying is killed at random moments, and every file
// it leaves has a balance that matches the cars it owns.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "game/GameManager.h"
#include "market/CarSetup.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "services/MainThreadExecuter.h"
#include "ui/market/MarketCarItem.h"
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A forked child presses the real buy buttons over a store file and dies by SIGKILL; the parent
// then reopens the file and compares the balance with the unlock flags in it. The file is all that
// comes back from the child, so both sides build their records and prices with the same helpers.
// One test raises the signal inside the balance notice, the other sends it after a random delay.
// The parent waits for the child to end before it opens the file again.
constexpr int kStartBalance = 1'000'000;
constexpr int kCars = 6;
// Prices differ from car to car, 137 for car 1 up to 285 for car 5, so the balance is checked
// against which cars are owned and not just how many.
constexpr int Price(int i) {
    return 100 + 37 * i;
}

std::shared_ptr<CarSetup> Record(int i) {
    auto c = std::make_shared<CarSetup>();
    c->Id = i;
    c->Key = "car_kill" + std::to_string(i);
    c->UnlockType = i == 0 ? CarUnlockType::Default : CarUnlockType::WithRubies;
    c->ValueToUnlock = Price(i);
    return c;
}

// The write-ahead files go too, as SQLite could otherwise replay a killed child's log into the new
// database. The parent calls this before the fork, so both sides use one path although it holds
// the process id.
fs::path FreshFile() {
    const fs::path dir = fs::temp_directory_path() / ("td_market_kill_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path file = dir / "market.sqlite3";
    for (const char* tail : {"", "-wal", "-shm"})
        fs::remove(file.string() + tail);
    return file;
}

[[noreturn]] void BuyForever(const fs::path& file) {
    td::Log::SetEnabled(false);
    std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(file.string());
    // Without a file behind the store there is nothing to check. _exit skips the exit handlers and
    // buffers inherited from the test runner.
    if (!prefs->Persistent()) _exit(3);
    td::Prefs::SetCurrent(prefs.get());
    GameSettings settings;
    td::Engine engine;
    std::vector<MarketCarItem*> items;
    CarUserDataManager* user = nullptr;
    {
        td::Engine::AwakeBatch batch(engine);
        engine.CreateObject("Executer")->AddComponent<CorvidGames::MainThreadExecuter>();
        user = engine.CreateObject("User")->AddComponent<CarUserDataManager>();
        for (int i = 0; i < kCars; ++i)
            user->carDetails.Add(Record(i));
        engine.CreateObject("GameManager")->AddComponent<GameManager>()->Settings = &settings;
        for (int i = 0; i < kCars; ++i) {
            auto* item = engine.CreateObject("Item")->AddComponent<MarketCarItem>();
            item->Index = i;
            item->itemDetail = user->GetCar(i);
            items.push_back(item);
        }
    }
    for (int round = 0;; ++round) {
        for (int i = 1; i < kCars; ++i)
            items[static_cast<std::size_t>(i)]->BuyButtonPressed();
        engine.Tick(1.0f / 60);
        // Every car owned: lock them again and refill, also as one commit.
        prefs->WriteTogether([&] {
            // As two commits, a kill in between could leave the full balance beside cars still
            // owned, and the parent's sum would not match. A round costs 1055, so the refill keeps
            // each purchase affordable.
            user->SetCurrency(kStartBalance);
            for (int i = 1; i < kCars; ++i)
                user->GetCar(i)->SetIsUnlocked(false);
        });
        if (!prefs->Persistent()) _exit(4);
    }
}

TEST(MarketPurchaseKill, AKillRightAfterTheCoinsAreTakenKeepsNeitherCoinsNorCar) {
    const fs::path file = FreshFile();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        td::Log::SetEnabled(false);
        std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenFile(file.string());
        td::Prefs::SetCurrent(prefs.get());
        prefs->SetInt(VexUserDataManager::CurrencyKey, 500);
        GameSettings settings;
        td::Engine engine;
        td::Engine::AwakeBatch batch(engine);
        auto* user = engine.CreateObject("User")->AddComponent<CarUserDataManager>();
        user->carDetails.Add(Record(0));
        user->carDetails.Add(Record(1));
        auto* gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        gm->Settings = &settings;
        // The balance's own change notice is the moment between the two writes.
        gm->CurrencyPanel = engine.CreateObject("Coins")->AddComponent<CorvidGames::Economy::Currency>();
        gm->CurrencyPanel->OnCurrencyUpdate.Add([] { raise(SIGKILL); });
        auto* item = engine.CreateObject("Item")->AddComponent<MarketCarItem>();
        item->Index = 1;
        item->itemDetail = user->GetCar(1);
        item->BuyButtonPressed();
        // Reached only if the notice never fired; the parent then sees a normal exit and stops at
        // its WIFSIGNALED check.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    std::unique_ptr<td::Prefs> p = td::Prefs::OpenFile(file.string());
    // Car 1 costs 137, so 363 here would mean the coins were taken alone.
    EXPECT_EQ(p->GetInt(VexUserDataManager::CurrencyKey, -1), 500);
    EXPECT_FALSE(p->HasKey(Record(1)->SkinPrefsKey()));
}

TEST(MarketPurchaseKill, AKillAtAnyMomentLeavesABalanceMatchingTheCarsOwned) {
    std::mt19937 rng(20261225);
    std::uniform_int_distribution<int> killAfter(5, 80);
    int ownedSeen = 0;
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        const fs::path file = FreshFile();
        {
            // The inner block closes this store before the fork, as an open SQLite connection must
            // not be carried into a child.
            std::unique_ptr<td::Prefs> p = td::Prefs::OpenFile(file.string());
            p->SetInt(VexUserDataManager::CurrencyKey, kStartBalance);
        }
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) BuyForever(file);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfter(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);

        std::unique_ptr<td::Prefs> p = td::Prefs::OpenFile(file.string());
        int spent = 0, owned = 0;
        for (int i = 1; i < kCars; ++i)
            if (p->GetInt(Record(i)->SkinPrefsKey(), 0) == 1) {
                spent += Price(i);
                ++owned;
            }
        // One bit for each count of owned cars seen. Counts 2 and 4 give 4 + 16 = 20, and 20 & 19
        // = 16 passes the last check; a single count leaves one bit, which that check turns into
        // 0.
        ownedSeen |= 1 << owned;
        // With cars 1 and 2 owned, spent is 137 + 174 = 311 and the balance must be 999689.
        EXPECT_EQ(p->GetInt(VexUserDataManager::CurrencyKey, -1), kStartBalance - spent) << owned << " owned";
    }
    // The kills landed at more than one point of the round.
    EXPECT_NE(ownedSeen & (ownedSeen - 1), 0);
}

} // namespace
