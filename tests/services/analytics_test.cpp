// Analytics: the file writer's lines, flushing, its faults, and the app-start statistics.
#include "engine/core/AllocationCounter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/PrefsStore.h"
#include "platform/Analytics.h"
#include "platform/AnalyticsFileWriter.h"
#include "services/Halyard/Halyard.h"
#include "services/InitStatistic.h"
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <thread>
#include <unistd.h>

using HalyardSDK::Analytics;
using HalyardSDK::AnalyticsFileWriter;
namespace fs = std::filesystem;

namespace {

// The process id keeps test programs that run side by side apart. Removing the folder first clears
// what an aborted run with the same id may have left.
std::string TempDir(const std::string& name) {
    const fs::path dir =
        fs::temp_directory_path() / ("td_analytics_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

// A file that is missing or empty gives an empty list, not an error, so callers check the size
// before they index.
std::vector<nlohmann::json> ReadLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(nlohmann::json::parse(line)); // throws, failing the test, on a broken line
    return out;
}

// Collects log messages for as long as it lives. The handler captures this, so the object must not
// be copied or moved, and the destructor has to remove the handler before lines goes away.
struct LogCapture {
    std::vector<std::string> lines;
    td::ListenerId id;
    LogCapture() {
        id = td::Log::LogMessageReceived().Add(
            [this](td::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { td::Log::LogMessageReceived().Remove(id); }
};

struct AnalyticsFileTest : ::testing::Test {
    // Read while the test is being set up, so each test gets a folder with its own name. path is
    // built from dir and has to be declared after it.
    std::string dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string path = dir + "/analytics.jsonl";
    void TearDown() override {
        // Analytics is shared by the whole process and the writers are locals of the test bodies.
        // The pointer and the dimension are reset here so that the next test does not inherit
        // them.
        Analytics::SetBackend(nullptr);
        Analytics::SetCustomDimension01("");
        fs::remove_all(dir);
    }
};

} // namespace

TEST_F(AnalyticsFileTest, EveryKindBecomesOneJsonLineWithTimeKindIdValueAndDimension) {
    AnalyticsFileWriter writer(path);
    Analytics::SetBackend(&writer);
    Analytics::Initialize();
    // The allowed list comes first, because a dimension that is not on it is refused.
    Analytics::SetAvailableCustomDimensions01({"default", "google_play"});
    Analytics::SetCustomDimension01("google_play");
    // File times count in steps of 100 ns, so a millisecond is 10,000 of them. The 250 at the end
    // of the millisecond figure is the .250 in the expected time.
    td::ScopedFileTimeOverride clock(td::kFileTimeUnixEpoch + 1'798'182'000'250LL * 10'000);
    Analytics::DesignEvent("app_open");
    Analytics::DesignEvent("game_result", 7);
    Analytics::ProgressionEvent(HalyardSDK::ProgressionStatus::Complete, "3", 42);
    // The quotes and the line break must be escaped in the file: a raw line break would split the
    // event in two, and neither the count of four lines nor the parsing would hold.
    Analytics::ErrorEvent("[feedback] say \"hi\"\nthere");
    Analytics::Flush();

    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["time"], "2026-12-25T07:00:00.250Z");
    EXPECT_EQ(lines[0]["kind"], "design");
    EXPECT_EQ(lines[0]["id"], "app_open");
    // An event sent without a value is written as null, which keeps it apart from one sent with 0.
    EXPECT_TRUE(lines[0]["value"].is_null());
    EXPECT_EQ(lines[0]["dimension"], "google_play");
    EXPECT_EQ(lines[1]["value"], 7);
    EXPECT_EQ(lines[2]["kind"], "progression");
    EXPECT_EQ(lines[2]["id"], "3");
    EXPECT_EQ(lines[2]["status"], "complete");
    EXPECT_EQ(lines[2]["value"], 42);
    EXPECT_EQ(lines[3]["kind"], "error");
    EXPECT_EQ(lines[3]["severity"], "info");
    EXPECT_EQ(lines[3]["id"], "[feedback] say \"hi\"\nthere");
    EXPECT_EQ(writer.Written(), 4);
}

TEST_F(AnalyticsFileTest, EventsReachTheFileWithinASecondWithoutAFlush) {
    AnalyticsFileWriter writer(path);
    Analytics::SetBackend(&writer);
    Analytics::Initialize();
    Analytics::DesignEvent("app_open");
    // What a kill -9 would leave: the file as it stands, nothing flushed at exit.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // file_size throws if the file is missing, so Initialize must already have created it. The
    // loop ends as soon as anything has been written, or after one second.
    while (std::chrono::steady_clock::now() < until && fs::file_size(path) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(ReadLines(path).size(), 1u);
}

TEST_F(AnalyticsFileTest, AFullFileBecomesTheOneOldFileAndEveryEventIsInOneOfThem) {
    EXPECT_EQ(AnalyticsFileWriter::OldFileName(path), dir + "/analytics.1.jsonl");
    // A small limit stands for the real 4 MB; each event is a line of about a hundred bytes.
    constexpr std::int64_t kLimit = 4096;
    // Twelve rounds of 20 events at about 100 bytes make some 24 KB against a limit of 4 KB, so
    // the files turn several times and the earliest events are lost on the way. Flushing after
    // each round writes about 2 KB at a time.
    AnalyticsFileWriter writer(path, 1024, kLimit);
    Analytics::SetBackend(&writer);
    Analytics::Initialize();
    int sent = 0;
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i < 20; ++i)
            Analytics::DesignEvent("event_" + std::to_string(sent++));
        writer.Flush();
    }
    // A few more, far below the limit, after the last turn of the files.
    for (int i = 0; i < 3; ++i)
        Analytics::DesignEvent("event_" + std::to_string(sent++));
    writer.Flush();
    const std::string old = AnalyticsFileWriter::OldFileName(path);
    ASSERT_TRUE(fs::exists(old));
    // The limit is not kept to the byte, as a file may run past it before it is turned; twice the
    // limit is the bound checked for both files.
    EXPECT_LE(fs::file_size(path), 2 * static_cast<std::uintmax_t>(kLimit));
    EXPECT_LE(fs::file_size(old), 2 * static_cast<std::uintmax_t>(kLimit));
    // Only one old file is kept: the events before it are gone, those in the two files run on.
    const auto before = ReadLines(old), now = ReadLines(path);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(now.empty());
    // The two files must join without a gap. 243 events are sent, so if the current file holds 23
    // of them, they are event_220 to event_242 and the old file has to end with event_219.
    EXPECT_EQ(before.back()["id"], "event_" + std::to_string(sent - static_cast<int>(now.size()) - 1));
    EXPECT_EQ(now.back()["id"], "event_" + std::to_string(sent - 1));
    // Fewer events than were sent shows that an older file really was replaced. Otherwise the test
    // would pass without a second turn.
    EXPECT_LT(before.size() + now.size(), static_cast<std::size_t>(sent));
    EXPECT_FALSE(fs::exists(dir + "/analytics.2.jsonl"));
}

TEST_F(AnalyticsFileTest, EventsBeforeTheStartAreNotWrittenAndTheFileIsAppendedAcrossRuns) {
    {
        AnalyticsFileWriter writer(path);
        Analytics::SetBackend(&writer);
        // Sent before Initialize, so it is dropped and not kept for later: the file begins with
        // first_run.
        Analytics::DesignEvent("too_early");
        Analytics::Initialize();
        Analytics::DesignEvent("first_run");
    } // the writer's end writes what is left
    Analytics::SetBackend(nullptr);
    {
        AnalyticsFileWriter writer(path);
        Analytics::SetBackend(&writer);
        Analytics::Initialize();
        Analytics::DesignEvent("second_run");
    }
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["id"], "first_run");
    EXPECT_EQ(lines[1]["id"], "second_run");
}

TEST_F(AnalyticsFileTest, SendingAllocatesNothingInSteadyState) {
    AnalyticsFileWriter writer(path, 4096);
    Analytics::SetBackend(&writer);
    Analytics::Initialize();
    // The in-memory record would grow with each event and allocate, so it is off while counting.
    // It is a process-wide switch and goes back on before the first check.
    Analytics::SetRecording(false);
    // Whatever is allocated once, on first use, happens here, outside the count.
    Analytics::DesignEvent("warm_up", 1);
    const long long before = td::AllocationCount();
    for (int i = 0; i < 1000; ++i)
        Analytics::DesignEvent("endless_play_total_time", static_cast<float>(i));
    // Taken before any check runs, because the test macros may allocate. The 23-character id is
    // too long for the usual small-string buffers, so a copy into a new std::string would show up
    // in the count.
    const long long allocations = td::AllocationCount() - before;
    Analytics::SetRecording(true);
    EXPECT_EQ(allocations, 0);
    Analytics::Flush();
    // The warm-up event plus the thousand: none was dropped to avoid an allocation.
    EXPECT_EQ(ReadLines(path).size(), 1001u);
}

TEST_F(AnalyticsFileTest, AFileThatCannotBeOpenedIsOneLogLineAndTheGameGoesOn) {
    // A path that goes through a plain file cannot be opened even by a user with full rights,
    // which a test based on file permissions could not promise.
    std::ofstream(dir + "/blocker") << "a file where a folder should be";
    AnalyticsFileWriter writer(dir + "/blocker/analytics.jsonl");
    Analytics::SetBackend(&writer);
    LogCapture log;
    Analytics::Initialize();
    // The count runs for the whole process, so only the difference matters. It rises although
    // nothing reaches a file.
    const auto before = Analytics::SentCount();
    Analytics::DesignEvent("app_open");
    Analytics::Flush();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("analytics: cannot open"), std::string::npos) << log.lines[0];
    EXPECT_EQ(Analytics::SentCount(), before + 1);
}

TEST(AnalyticsDimensionTest, AValueOutsideTheAllowedListIsRefused) {
    Analytics::SetAvailableCustomDimensions01({"default", "cn_7_1"});
    Analytics::SetCustomDimension01("cn_7_1");
    LogCapture log;
    Analytics::SetCustomDimension01("cn_9_9");
    EXPECT_EQ(Analytics::CustomDimension01(), "cn_7_1");
    EXPECT_EQ(log.lines.size(), 1u);
    // The empty text clears the dimension although it is not on the list. It also leaves nothing
    // behind for later tests, as this one has no fixture to do so.
    Analytics::SetCustomDimension01("");
    EXPECT_EQ(Analytics::CustomDimension01(), "");
}

// ---- app start and use time ----

namespace {
struct InitStatisticTest : ::testing::Test {
    // Kept for the whole test, so a second RunApp finds what the first one stored, as a later
    // start on the same device would.
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    void SetUp() override {
        td::Prefs::SetCurrent(prefs.get());
        Analytics::SetBackend(nullptr);
        Analytics::ClearRecorded();
    }
    void TearDown() override { td::Prefs::SetCurrent(nullptr); }
    std::vector<std::string> Ids() const {
        std::vector<std::string> ids;
        for (const auto& e : Analytics::Recorded())
            ids.push_back(e.id);
        return ids;
    }
    // One app run: the start scene's component starts, and the app quits after `seconds`.
    void RunApp(td::FileTime start, double seconds) {
        td::ScopedFileTimeOverride clock(start);
        td::Engine engine;
        auto* s = engine.CreateObject("InitStatistic")->AddComponent<InitStatistic>();
        engine.Tick(1.0f / 60);
        // Moves the clock without waiting. The fraction of a second stays in the file time: 90.5 s
        // is passed on as such, and the component cuts it to 90. The override ends with the
        // function, after the engine is gone.
        td::SetFileTimeOverride(start + static_cast<td::FileTime>(seconds * td::kFileTimeTicksPerSecond));
        s->OnApplicationQuit();
    }
};
constexpr td::FileTime kNoon = td::kFileTimeUnixEpoch + 1'798'200'000LL * td::kFileTimeTicksPerSecond;
} // namespace

TEST_F(InitStatisticTest, AFreshInstallSendsAppOpenThenNewInstallAndLaterStartsOnlyAppOpen) {
    RunApp(kNoon, 90.5);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"app_open", "new_install", "use_time"}));
    EXPECT_EQ(prefs->GetInt(InitStatistic::KEY_APP_NEW_INSTALL), 1);
    EXPECT_FLOAT_EQ(Analytics::Recorded().back().value, 90);
    Analytics::ClearRecorded();
    RunApp(kNoon + 3600 * td::kFileTimeTicksPerSecond, 5);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"app_open", "use_time"}));
}

TEST_F(InitStatisticTest, UseTimeIsWholeSecondsAndNeedsAStartDate) {
    struct {
        double seconds;
        float sent;
    } cases[] = {{0.4, 0}, {0.999, 0}, {1.0, 1}, {59.9, 59}, {7200, 7200}};
    // Each run starts at the same noon, so only the length differs. 0.999 giving 0 and 59.9 giving
    // 59 show that seconds are cut off, not rounded.
    for (const auto& c : cases) {
        Analytics::ClearRecorded();
        RunApp(kNoon, c.seconds);
        ASSERT_EQ(Analytics::Recorded().back().id, "use_time");
        EXPECT_FLOAT_EQ(Analytics::Recorded().back().value, c.sent) << c.seconds;
    }
    // A quit with no start date stored sends nothing.
    prefs->SetString(InitStatistic::KEY_APP_START_DATE, "");
    Analytics::ClearRecorded();
    td::Engine engine;
    // No frame is run, so the component does not get to store a new start date before the quit
    // reads the empty one.
    engine.CreateObject("InitStatistic")->AddComponent<InitStatistic>()->OnApplicationQuit();
    EXPECT_TRUE(Ids().empty());
}

TEST_F(InitStatisticTest, TheStartDateIsTextToTheSecondThatParsesBack) {
    // The 1,234,567 steps are about 0.12 s. The text holds whole seconds, so the parsed time must
    // be exactly noon plus 7 s.
    const td::FileTime t = kNoon + 7 * td::kFileTimeTicksPerSecond + 1234567;
    const std::string text = InitStatistic::FormatLocal(t);
    // Only the length and the way back are checked, since the text itself depends on the time zone
    // of the machine.
    EXPECT_EQ(text.size(), 19u) << text;
    td::FileTime back = 0;
    ASSERT_TRUE(InitStatistic::ParseLocal(text, back));
    EXPECT_EQ(back, kNoon + 7 * td::kFileTimeTicksPerSecond);
    for (const char* bad : {"", "yesterday", "2026-12-25", "2026-12-25 08:30:05 extra"})
        EXPECT_FALSE(InitStatistic::ParseLocal(bad, back)) << bad;
}

TEST_F(AnalyticsFileTest, PausingTheAppPutsEverySentEventInTheFile) {
    AnalyticsFileWriter writer(path);
    Analytics::SetBackend(&writer);
    td::Engine engine;
    engine.CreateObject("Halyard")->AddComponent<HalyardSDK::Halyard>(); // starts analytics
    // Checked first because events sent before the start are dropped; without it, a configuration
    // with reporting off would look like a failed write on pause.
    ASSERT_TRUE(Analytics::IsInitialized());
    Analytics::DesignEvent("retry_show", 12);
    engine.SendApplicationPause(true);
    // No waiting here: the pause has written the line already.
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["id"], "retry_show");
}
