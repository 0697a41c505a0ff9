// The save store under faults of our own making (FaultVfs.h): a disk full at write N and a
// kill just before write N, for every N a piece of work takes. A purchase keeps its coins
// and its car together, with the cached values following the store; a damaged store being
// rebuilt is never left emptier than it was; a damaged page-size field is mended.
#include "FaultBackend.h"
#include "FaultVfs.h"
#include "common/StoredValue.h"
#include "engine/prefs/PrefsStore.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using td::Prefs;

namespace {

constexpr int kBalance = 1000;
constexpr int kPrice = 600;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "td-faults-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& s) const { return fs::path(path_) / s; }
    const std::string& str() const { return path_; }

private:
    std::string path_;
};

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void PatchBytes(const fs::path& p, std::size_t at, const std::string& bytes) {
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(at));
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Runs `work` in a child process with the plan armed; true when the child was killed.
template <class Work> bool KilledIn(const fault::Plan& plan, Work&& work) {
    const pid_t pid = fork();
    if (pid == 0) {
        fault::Arm(plan);
        work();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        // The store sets SQLite's memory up before anything else starts SQLite.
        Prefs::OpenFile((dir / "warm.sqlite3").string());
        fault::Arm({});
        path = (dir / "prefs.sqlite3").string();
        auto p = Prefs::OpenFile(path);
        p->SetInt("CurrencyKey", kBalance);
        p->SetInt("BlueCarSkin", 0);
        for (int i = 0; i < 40; ++i)
            p->SetString("key" + std::to_string(i), std::string(100, 'x'));
    }
    void TearDown() override {
        fault::Arm({});
        Prefs::SetCurrent(nullptr);
        Prefs::SetProblemListener({});
    }
    // The purchase as the market makes it: the price and the car in one transaction.
    static bool Buy(Prefs& prefs, StoredValue<int>& coins, StoredValue<bool>& car) {
        return prefs.WriteTogether([&] {
            coins.Set(coins.Get() - kPrice);
            car.Set(true);
        });
    }
    // What the file holds: the balance and whether the car is owned.
    std::pair<int, int> OnDisk() const {
        auto p = Prefs::OpenFile(path);
        return {p->GetInt("CurrencyKey", -1), p->GetInt("BlueCarSkin", -1)};
    }
    // Store writes one clean purchase takes.
    long WritesOfAPurchase() {
        TempDir other;
        fs::copy_file(path, other / "prefs.sqlite3");
        auto p = Prefs::OpenFile((other / "prefs.sqlite3").string());
        Prefs::SetCurrent(p.get());
        StoredValue<int> coins{"CurrencyKey", 0};
        StoredValue<bool> car{"BlueCarSkin", false};
        coins.Get();
        fault::Arm({});
        EXPECT_TRUE(Buy(*p, coins, car));
        Prefs::SetCurrent(nullptr);
        return fault::Writes();
    }

    TempDir dir;
    std::string path;
};

TEST_F(StoreFaults, ADiskFullAtAnyWriteOfAPurchaseKeepsAllOrNothingAndTheCacheFollows) {
    const long writes = WritesOfAPurchase();
    ASSERT_GT(writes, 0);
    int refused = 0;
    for (long n = 1; n <= writes; ++n) {
        SCOPED_TRACE("disk full at write " + std::to_string(n) + " of " + std::to_string(writes));
        TempDir copy;
        fs::copy_file(path, copy / "prefs.sqlite3");
        const std::string file = (copy / "prefs.sqlite3").string();
        std::vector<td::SaveProblem> heard;
        Prefs::SetProblemListener([&](const td::SaveProblem& p) { heard.push_back(p); });
        {
            auto p = Prefs::OpenFile(file);
            Prefs::SetCurrent(p.get());
            StoredValue<int> coins{"CurrencyKey", 0};
            StoredValue<bool> car{"BlueCarSkin", false};
            EXPECT_EQ(coins.Get(), kBalance);
            fault::Arm({.failAt = n, .failCount = 1});
            const bool saved = Buy(*p, coins, car);
            fault::Arm({});
            // What the game goes on seeing is what the store holds.
            EXPECT_EQ(coins.Get(), saved ? kBalance - kPrice : kBalance);
            EXPECT_EQ(car.Get(), saved);
            if (!saved) {
                ++refused;
                ASSERT_EQ(heard.size(), 1u);
                EXPECT_EQ(heard[0].fault, td::SaveFault::DiskFull);
                EXPECT_EQ(heard[0].forPlayer, "Progress can't be saved: the disk is full");
                EXPECT_EQ(p->LastFault(), td::SaveFault::DiskFull);
                // The disk has room again: the next tap buys, on the file, at the right price.
                EXPECT_TRUE(Buy(*p, coins, car));
                EXPECT_TRUE(p->Persistent());
            }
            Prefs::SetCurrent(nullptr);
        }
        auto p = Prefs::OpenFile(file);
        EXPECT_EQ(p->GetInt("CurrencyKey", -1), kBalance - kPrice);
        EXPECT_EQ(p->GetInt("BlueCarSkin", -1), 1);
        Prefs::SetProblemListener({});
    }
    EXPECT_EQ(refused, writes) << "every write of a purchase is part of its commit";
}

TEST_F(StoreFaults, AKillAtAnyWriteOfAPurchaseKeepsTheCoinsAndTheCarTogether) {
    const long writes = WritesOfAPurchase();
    for (long n = 1; n <= writes; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
        TempDir copy;
        fs::copy_file(path, copy / "prefs.sqlite3");
        const std::string file = (copy / "prefs.sqlite3").string();
        const bool killed = KilledIn({.killAt = n}, [&] {
            auto p = Prefs::OpenFile(file);
            Prefs::SetCurrent(p.get());
            StoredValue<int> coins{"CurrencyKey", 0};
            StoredValue<bool> car{"BlueCarSkin", false};
            coins.Get();
            fault::Arm({.killAt = n});
            Buy(*p, coins, car);
        });
        EXPECT_TRUE(killed);
        auto p = Prefs::OpenFile(file);
        const int coins = p->GetInt("CurrencyKey", -1), car = p->GetInt("BlueCarSkin", -1);
        EXPECT_TRUE((coins == kBalance && car == 0) || (coins == kBalance - kPrice && car == 1))
            << coins << " coins, car " << car;
    }
}

TEST_F(StoreFaults, AfterADiskFullForAMomentEveryValueOfTheSessionReachesTheFile) {
    std::vector<td::SaveProblem> heard;
    Prefs::SetProblemListener([&](const td::SaveProblem& p) { heard.push_back(p); });
    auto p = Prefs::OpenFile(path);
    fault::Arm({.failAt = 1, .failCount = -1});
    // A coin picked up on the road while the disk is full: the session goes on in memory.
    EXPECT_FALSE(p->SetInt("CurrencyKey", kBalance + 1));
    EXPECT_FALSE(p->Persistent());
    EXPECT_TRUE(p->SetInt("CurrencyKey", kBalance + 2));
    EXPECT_FALSE(p->TryBackToDisk()) << "the disk is still full";
    EXPECT_EQ(OnDisk().first, kBalance);
    // Room again: the next try saves everything the session holds, and the store is back on its file.
    fault::Arm({});
    EXPECT_TRUE(p->TryBackToDisk());
    EXPECT_TRUE(p->Persistent());
    EXPECT_EQ(p->Location(), path);
    EXPECT_EQ(OnDisk().first, kBalance + 2);
    EXPECT_TRUE(p->SetInt("CurrencyKey", kBalance + 3));
    EXPECT_EQ(OnDisk().first, kBalance + 3);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].forPlayer, "Progress can't be saved: the disk is full");
    EXPECT_EQ(heard[1].forPlayer, "Progress is being saved again");
}

TEST_F(StoreFaults, AKillAtAnyWriteOfARebuildLeavesTheDamagedStoreOrTheWholeNewOne) {
    // Damaged so that only a mended copy of the header reads: its first 16 bytes zeroed.
    { auto p = Prefs::OpenFile(path); }
    PatchBytes(path, 0, std::string(16, '\0'));
    const std::string damaged = ReadBytes(path);
    long writes = 0;
    {
        TempDir clean;
        fs::copy_file(path, clean / "prefs.sqlite3");
        fault::Arm({});
        auto p = Prefs::OpenFile((clean / "prefs.sqlite3").string());
        writes = fault::Writes();
        ASSERT_EQ(p->GetInt("CurrencyKey", -1), kBalance) << "a clean rebuild keeps the balance";
    }
    ASSERT_GT(writes, 2);
    for (long n = 1; n <= writes; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
        TempDir copy;
        fs::copy_file(path, copy / "prefs.sqlite3");
        const std::string file = (copy / "prefs.sqlite3").string();
        EXPECT_TRUE(KilledIn({.killAt = n}, [&] { Prefs::OpenFile(file); }));
        auto p = Prefs::OpenFile(file);
        ASSERT_TRUE(p->Persistent());
        EXPECT_EQ(p->GetInt("CurrencyKey", -1), kBalance);
        EXPECT_EQ(p->GetString("key39"), std::string(100, 'x'));
        // The damaged file is kept, as found, under a name beside the store.
        bool kept = false;
        for (const auto& e : fs::directory_iterator(copy.str()))
            kept = kept ||
                   (e.path().filename().string().rfind("prefs.sqlite3.damaged-", 0) == 0 &&
                    e.path().string().find("-wal") == std::string::npos && ReadBytes(e.path()) == damaged);
        EXPECT_TRUE(kept);
        EXPECT_FALSE(fs::exists(file + ".rebuilt")) << "nothing is left half done";
    }
}

TEST_F(StoreFaults, ADamagedPageSizeFieldIsMendedAndEveryValueKept) {
    { auto p = Prefs::OpenFile(path); }
    struct Case {
        const char* name;
        std::string field; // header bytes 16-17
    };
    const Case cases[] = {
        {"768, no power of two", std::string("\x03\x00", 2)},
        {"0", std::string("\x00\x00", 2)},
        {"512, valid but wrong", std::string("\x02\x00", 2)},
        {"65536, valid but wrong", std::string("\x00\x01", 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir copy;
        fs::copy_file(path, copy / "prefs.sqlite3");
        const std::string file = (copy / "prefs.sqlite3").string();
        PatchBytes(file, 16, c.field);
        auto p = Prefs::OpenFile(file);
        ASSERT_TRUE(p->Persistent());
        EXPECT_EQ(p->GetInt("CurrencyKey", -1), kBalance);
        int rows = 0;
        for (const td::PrefEntry& e : p->Entries())
            rows += e.key.rfind("key", 0) == 0;
        EXPECT_EQ(rows, 40);
    }
}

TEST(StoreFaultsInATransaction, AWriteAfterAFailedOneIsNotCommittedOnItsOwn) {
    auto backend = std::make_unique<fault::FaultBackend>();
    fault::FaultBackend* raw = backend.get();
    raw->failWriteAt = 1;
    Prefs prefs(std::move(backend));
    const bool saved = prefs.WriteTogether([&] {
        prefs.SetInt("CurrencyKey", kBalance - kPrice); // fails, and takes the transaction with it
        prefs.SetInt("BlueCarSkin", 1);                 // would otherwise land alone: a car for nothing
    });
    EXPECT_FALSE(saved);
    EXPECT_TRUE(raw->durable.empty());
    EXPECT_FALSE(prefs.HasKey("BlueCarSkin"));
}

} // namespace
