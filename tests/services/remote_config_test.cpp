/*
 * Checks how configuration texts reach the game: RemoteConfigService gathers them from a JSON file
 * and key=value arguments into the RemoteConfig table, and CloudConfigManager turns them into
 * numbers, flags and modes with defaults. The table, its Updated event and the current prefs are
 * shared by the whole process, so the fixture resets them around each test. LoadNow() fills the
 * table directly, but a change found later is queued on the dispatcher. A test therefore has to
 * call Drain() before it can see the new values or count their refresh.
 */
#include "ServicesFixture.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/RemoteConfig.h"
#include "platform/RemoteConfigService.h"
#include "services/CloudConfigManager.h"
#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

using CorvidGames::MainThreadDispatcher;
using HalyardSDK::RemoteConfig;
using HalyardSDK::RemoteConfigService;
namespace fs = std::filesystem;

namespace {

struct RemoteTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    // Process id and test name together keep parallel runs and neighbouring tests out of each
    // other's config file.
    fs::path dir =
        fs::temp_directory_path() / ("td_remote_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    MainThreadDispatcher dispatcher;
    int refreshes = 0;
    td::ListenerId refreshId = 0;
    LogRecorder log;

    void SetUp() override {
        td::Prefs::SetCurrent(prefs.get());
        RemoteConfig::Clear();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Subscribed last, so the counter starts at zero and sees just the refreshes the test
        // itself causes.
        refreshId = RemoteConfig::Updated().Add([this] { ++refreshes; });
    }
    void TearDown() override {
        // The handler captures the fixture. Left in the process-wide event, it would be called on
        // a destroyed object by a later test.
        RemoteConfig::Updated().Remove(refreshId);
        RemoteConfig::Clear();
        td::Prefs::SetCurrent(nullptr);
        fs::remove_all(dir);
    }
    void Write(const std::string& text) {
        std::ofstream(dir / "remote_config.json", std::ios::binary | std::ios::trunc) << text;
        // A distinct stamp even within the file system's time resolution.
        static int bump = 0;
        // The counter is static and keeps growing, so two writes at the same clock reading get
        // stamps a second apart, for example now+1 s and now+2 s. With equal stamps the service
        // could take the second write for an unchanged file.
        fs::last_write_time(dir / "remote_config.json",
                            fs::file_time_type::clock::now() + std::chrono::seconds(++bump));
    }
    std::string Value(const char* key) {
        // The marker tells a missing key from one whose value is an empty text. It relies on
        // TryGet leaving the variable alone when the key is absent.
        std::string v = "<none>";
        RemoteConfig::TryGet(key, v);
        return v;
    }
};

} // namespace

TEST_F(RemoteTest, IntegerValuesAreReadAsStringsWithDefaults) {
    // Outer spaces and a leading plus are accepted, but the whole text must be one integer: "12a"
    // and "1.5" give the default 20, not 12 or 1. A value outside the int range also gives the
    // default instead of being clamped, so 2147483647 passes and 2147483648 becomes 20.
    struct {
        const char* text; // null: the service delivered nothing
        int unlock;
    } cases[] = {{nullptr, 20},
                 {"12", 12},
                 {" 12 ", 12},
                 {"+7", 7},
                 {"-3", -3},
                 {"0", 0},
                 {"abc", 20},
                 {"", 20},
                 {"1.5", 20},
                 {"12a", 20},
                 {"2147483647", INT_MAX},
                 {"2147483648", 20},
                 {"-2147483648", INT_MIN},
                 {"- 3", 20}};
    for (const auto& c : cases) {
        RemoteConfig::Clear();
        if (c.text) RemoteConfig::Set("unlock_level", c.text);
        EXPECT_EQ(CloudConfigManager::GetUnLockLevelCloudConfig(), c.unlock) << (c.text ? c.text : "(none)");
    }
    RemoteConfig::Clear();
    EXPECT_EQ(CloudConfigManager::GetContinueUsedCountCloudConfig(), 1);
    // A negative count is passed through as it stands and is not mistaken for a failed read.
    RemoteConfig::Set("continue_use", "-1");
    EXPECT_EQ(CloudConfigManager::GetContinueUsedCountCloudConfig(), -1);
    RemoteConfig::Set("continue_use", "lots");
    EXPECT_EQ(CloudConfigManager::GetContinueUsedCountCloudConfig(), 1);
    EXPECT_EQ(CloudConfigManager::GetContinueUsedCountCloudConfig(), 1);
    EXPECT_EQ(log.CountContaining("\"continue_use\" is not a whole number: \"lots\""), 1)
        << "one line, not one a call";
}

TEST_F(RemoteTest, TheFeedbackFlagIsTrueOnlyForTheTextOne) {
    // The flag is compared as text, not parsed as a number: " 1" and "01" hide the feedback
    // although an integer reader would take both as 1.
    struct {
        const char* text;
        bool shown;
    } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {" 1", false}, {"01", false}, {"true", false}};
    for (const auto& c : cases) {
        td::Engine engine;
        auto* m = engine.CreateObject("cloud")->AddComponent<CloudConfigManager>();
        RemoteConfig::Clear();
        // Memory and prefs both start as shown, so a 0 found afterwards must come from this case's
        // value.
        m->SetFeedbackConfig(true);
        prefs->SetInt("feedback_temp", 1);
        if (c.text)
            RemoteConfig::Set("fb_conf", c.text);
        else
            RemoteConfig::Updated().Invoke();
        EXPECT_EQ(m->FeedbackConfig(), c.shown) << (c.text ? c.text : "(none)");
        EXPECT_EQ(prefs->GetInt("feedback_temp", -1), c.shown ? 1 : 0) << (c.text ? c.text : "(none)");
    }
}

// The flag is true in memory until the first read loads the stored one, and a remote value is
// written only when it differs from memory. Here the stored 0 survives a remote "1", the read then
// loads false, and from there "0" changes nothing while the next "1" is written.
TEST_F(RemoteTest, AnUnreadFeedbackFlagComparesWithTheInitialTrue) {
    prefs->SetInt("feedback_temp", 0);
    {
        td::Engine engine;
        auto* m = engine.CreateObject("cloud")->AddComponent<CloudConfigManager>();
        RemoteConfig::Set("fb_conf", "1"); // equal to the unloaded in-memory true: nothing is written
        EXPECT_EQ(prefs->GetInt("feedback_temp", -1), 0);
        EXPECT_FALSE(m->FeedbackConfig()) << "the first read loads the stored value";
        RemoteConfig::Set("fb_conf", "0");
        RemoteConfig::Set("fb_conf", "1");
        EXPECT_EQ(prefs->GetInt("feedback_temp", -1), 1) << "once read, every change is written";
        // Leaves 0 in prefs for the second engine, which reads it after the remote table has been
        // cleared.
        RemoteConfig::Set("fb_conf", "0");
    }
    // A hidden flag survives a restart without network.
    RemoteConfig::Clear();
    td::Engine again;
    auto* next = again.CreateObject("cloud")->AddComponent<CloudConfigManager>();
    EXPECT_FALSE(next->FeedbackConfig());
}

// A new mode is first held as the temp value, and the running game keeps "2". The prefs and the
// remote table both outlive the inner engine, so a new engine with a new component stands for the
// restart.
TEST_F(RemoteTest, ARemoteDriftModeTakesEffectAtTheNextStart) {
    {
        td::Engine engine;
        engine.CreateObject("cloud")->AddComponent<CloudConfigManager>();
        EXPECT_EQ(CloudConfigManager::GetDriftMode(), "2");
        RemoteConfig::Set("Drift_mode", "0");
        EXPECT_EQ(CloudConfigManager::GetDriftModeTemp(), "0");
        EXPECT_EQ(CloudConfigManager::GetDriftMode(), "2");
    }
    td::Engine next;
    next.CreateObject("cloud")->AddComponent<CloudConfigManager>();
    EXPECT_EQ(CloudConfigManager::GetDriftMode(), "0");
    EXPECT_TRUE(CloudConfigManager::IsNormalMode());
}

TEST_F(RemoteTest, TheFileAndTheCommandLineGiveTheValuesAndTheCommandLineWins) {
    Write(R"({"continue_use": "2", "unlock_level": " 12 ", "fb_conf": "0"})");
    // Arguments are laid over the file in order and the last one wins: unlock_level goes from 12
    // to 15 to 16. Keys named in one source alone are kept.
    RemoteConfigService service(dir, {"unlock_level=15", "Drift_mode=1", "unlock_level=16"}, dispatcher);
    service.LoadNow();
    EXPECT_EQ(Value("continue_use"), "2");
    EXPECT_EQ(Value("unlock_level"), "16");
    EXPECT_EQ(Value("Drift_mode"), "1");
    EXPECT_EQ(CloudConfigManager::GetUnLockLevelCloudConfig(), 16);
    // Three keys arrive with a single refresh. LoadNow() also queues a second one, which the next
    // Drain() delivers.
    EXPECT_EQ(refreshes, 1);
    dispatcher.Drain();
    EXPECT_EQ(refreshes, 2) << "the first refresh reaches those who subscribed while the scenes were built";
}

TEST_F(RemoteTest, AChangedFileIsReadAgainAndTheRefreshFires) {
    Write(R"({"unlock_level": "30"})");
    RemoteConfigService service(dir, {"continue_use=3"}, dispatcher);
    service.LoadNow();
    // Takes the queued start-up refresh out of the way, so the baseline below counts just the file
    // change.
    dispatcher.Drain();
    const int before = refreshes;
    EXPECT_FALSE(service.CheckOnce()) << "unchanged";
    Write(R"({"unlock_level": "40", "fb_conf": "0"})");
    EXPECT_TRUE(service.CheckOnce());
    EXPECT_EQ(Value("unlock_level"), "30") << "the values reach the game on the main thread";
    dispatcher.Drain();
    EXPECT_EQ(Value("unlock_level"), "40");
    // The rewritten file does not mention this key. The command-line value stays in force after a
    // reload.
    EXPECT_EQ(Value("continue_use"), "3");
    EXPECT_EQ(refreshes, before + 1);
}

TEST_F(RemoteTest, AMalformedFileWarnsOnceAndTheLastGoodValuesStay) {
    Write(R"({"unlock_level": "30"})");
    RemoteConfigService service(dir, {}, dispatcher);
    service.LoadNow();
    dispatcher.Drain();
    // A bad file is refused as a whole and a number is not converted to text, so unlock_level
    // stays "30" throughout. The log is not emptied between cases, so each problem text must match
    // no line from another case; the two overflow rows differ by the number they quote.
    struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {R"({"continue_use": )", "parse error"},
        {R"(["unlock_level", "1"])", "expected a JSON object of strings"},
        {R"({"unlock_level": 12})", "\"unlock_level\" is a number"},
        {R"({"a": {"b": "c"}})", "\"a\" is a object"},
        {"11e2111", "number overflow parsing '11e2111'"}, // found by the fuzzer: it used to end the game
        {R"({"a": -1e400})", "number overflow parsing '-1e400'"}};
    for (const auto& c : cases) {
        const int warnings = log.CountContaining("remote_config.json");
        const int before = refreshes;
        Write(c.text);
        service.CheckOnce();
        dispatcher.Drain();
        service.CheckOnce(); // unchanged: no second warning
        dispatcher.Drain();
        EXPECT_EQ(log.CountContaining("remote_config.json"), warnings + 1) << c.text;
        EXPECT_EQ(log.CountContaining(c.problem), 1) << c.text;
        EXPECT_EQ(Value("unlock_level"), "30") << c.text;
        EXPECT_EQ(refreshes, before) << c.text;
    }
}

TEST_F(RemoteTest, MalformedAtStartUpWarnsAndKeepsTheCommandLineValues) {
    Write(R"({"continue_use": )");
    RemoteConfigService service(dir, {"unlock_level=15"}, dispatcher);
    service.LoadNow();
    // There are no earlier good values to fall back on here: the broken file contributes nothing,
    // and the argument is still applied.
    EXPECT_EQ(log.CountContaining("remote_config.json"), 1);
    EXPECT_EQ(Value("unlock_level"), "15");
    EXPECT_EQ(Value("continue_use"), "<none>");
}

TEST_F(RemoteTest, NoFileAndNoValuesDeliversNothing) {
    RemoteConfigService service(dir, {}, dispatcher);
    service.LoadNow();
    dispatcher.Drain();
    // An empty delivery raises no event, neither at once nor through the dispatcher, so readers
    // simply keep their defaults.
    EXPECT_EQ(refreshes, 0);
    EXPECT_TRUE(RemoteConfig::All().empty());
    EXPECT_EQ(CloudConfigManager::GetUnLockLevelCloudConfig(), 20);
}

TEST_F(RemoteTest, TheWatcherNoticesAChangeWithinItsInterval) {
    Write(R"({"unlock_level": "30"})");
    RemoteConfigService service(dir, {}, dispatcher);
    service.LoadNow();
    dispatcher.Drain();
    // Watching starts before the second write, so it is the watcher that has to find the change.
    service.StartWatching(0.05);
    Write(R"({"unlock_level": "31"})");
    // The limit is a hundred times the watch interval to allow for a slow machine; the loop ends
    // as soon as the value arrives. Drain() belongs inside it because the watcher just queues the
    // new values.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Value("unlock_level") != "31" && std::chrono::steady_clock::now() < until) {
        dispatcher.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    service.StopWatching();
    EXPECT_EQ(Value("unlock_level"), "31");
}
