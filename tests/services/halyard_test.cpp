// The publisher bridge: its configuration asset, the channel names, the analytics start
// and the log hook.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "platform/Analytics.h"
#include "services/Halyard/AndroidHelper.h"
#include "services/Halyard/Halyard.h"
#include "services/Halyard/HalyardConfig.h"
#include "services/Halyard/LogMessageWrapper.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace HalyardSDK;
namespace fs = std::filesystem;

namespace {

struct CountingBackend : IAnalyticsBackend {
    int starts = 0, sent = 0;
    // Counts the call and returns true, so Analytics sees a backend that has started.
    bool Start() override { return ++starts, true; }
    void Send(const AnalyticsEventView&) override { ++sent; }
    void Flush() override {}
};

struct LogCapture {
    std::vector<std::string> lines;
    td::ListenerId id;
    LogCapture() {
        id = td::Log::LogMessageReceived().Add(
            [this](td::LogLevel, std::string_view m) { lines.emplace_back(m); });
    }
    ~LogCapture() { td::Log::LogMessageReceived().Remove(id); }
    // Counts lines, not occurrences: a line that holds the text twice adds 1.
    int Count(std::string_view part) const {
        int n = 0;
        for (const auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

struct HalyardTest : ::testing::Test {
    // One file per process, rewritten by each Write. Tests that do not write leave none behind,
    // and removing a missing file is not an error.
    fs::path file = fs::temp_directory_path() / ("td_halyard_" + std::to_string(::getpid()) + ".json");
    CountingBackend backend;
    void Write(const std::string& text) {
        std::ofstream(file) << text;
        // SetUp before :: is not the fixture's method of that name: there the language looks only
        // for namespaces and types, so the two do not clash.
        SetUp::HalyardConfig::SetFilePathOverride(file.string());
    }
    void SetUp() override { Analytics::SetBackend(&backend); }
    void TearDown() override {
        Analytics::SetBackend(nullptr);
        SetUp::HalyardConfig::SetFilePathOverride({});
        // A configuration with DebugEnable false switches logging off for the whole process, which
        // would leave later log checks with nothing to count.
        td::Log::SetEnabled(true);
        fs::remove(file);
    }
};

} // namespace

TEST(ChannelListTest, DefaultAndGooglePlayThenEighteenChannelsOfTheGroup) {
    const auto names = Utils::AndroidHelper::ChannelList("7");
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names[0], "default");
    EXPECT_EQ(names[1], "google_play");
    // The two fixed names shift the channels by one: k = 1 is at index 2 and k = 18 at index 19,
    // the last of the 20.
    for (int k = 1; k <= 18; ++k)
        EXPECT_EQ(names[static_cast<std::size_t>(k + 1)], "cn_7_" + std::to_string(k));
    EXPECT_EQ(Utils::AndroidHelper::ChannelList("")[2], "cn__1");
}

TEST_F(HalyardTest, TheShippedAssetReadsCleanly) {
    // An empty override means the asset that ships with the game.
    SetUp::HalyardConfig::SetFilePathOverride({});
    LogCapture log;
    const auto c = SetUp::HalyardConfig::Load();
    EXPECT_TRUE(c.reportStatwell);
    EXPECT_TRUE(c.DebugEnable);
    EXPECT_FALSE(c.channelIndex.empty());
    EXPECT_EQ(log.Count("HalyardConfig"), 0);
}

TEST_F(HalyardTest, AMalformedAssetIsOneLogLineAndTheDefaults) {
    // Text that is cut off or is not an object gives the defaults throughout. A value of the wrong
    // type loses only its own field, so channelIndex is still "4". A misspelt key is reported
    // while the correct fields are read.
    struct {
        const char* text;
        bool reportStatwell;
        std::string channelIndex;
    } cases[] = {
        {"{\"reportStatwell\": ", true, ""},
        {"[1, 2]", true, ""},
        {"{\"reportStatwell\": \"yes\", \"channelIndex\": \"4\"}", true, "4"},
        {"{\"reportStatwell\": false, \"chanelIndex\": \"4\"}", false, ""},
    };
    for (const auto& c : cases) {
        // Each case expects a line of its own, so new content has to be reported even though
        // rereading the same content is not.
        Write(c.text);
        LogCapture log;
        const auto config = SetUp::HalyardConfig::Load();
        SetUp::HalyardConfig::Load(); // read again, as every use does: still one line
        EXPECT_EQ(log.Count("HalyardConfig"), 1) << c.text;
        EXPECT_EQ(config.reportStatwell, c.reportStatwell) << c.text;
        EXPECT_TRUE(config.DebugEnable) << c.text;
        EXPECT_EQ(config.channelIndex, c.channelIndex) << c.text;
    }
}

TEST_F(HalyardTest, StartsAnalyticsWithTheChannelNamesOnlyWhenReportingIsOn) {
    for (bool report : {true, false}) {
        // The round with reporting off expects analytics not to be started although the round
        // before started it, so the backend is set afresh and its counter zeroed each time.
        Analytics::SetBackend(&backend);
        backend.starts = 0;
        Write(std::string("{\"reportStatwell\": ") + (report ? "true" : "false") +
              ", \"channelIndex\": \"3\"}");
        td::Engine engine;
        engine.CreateObject("Halyard")->AddComponent<Halyard>();
        EXPECT_EQ(Analytics::IsInitialized(), report);
        EXPECT_EQ(backend.starts, report ? 1 : 0);
        if (report) {
            // The last channel of group 3 is accepted only if the list built from channelIndex has
            // reached Analytics.
            Analytics::SetCustomDimension01("cn_3_18");
            EXPECT_EQ(Analytics::CustomDimension01(), "cn_3_18");
            Analytics::SetCustomDimension01("");
        }
    }
}

TEST_F(HalyardTest, ASecondHalyardDestroysItselfWithAWarning) {
    Write("{\"channelIndex\": \"1\"}");
    td::Engine engine;
    auto* first = engine.CreateObject("Halyard")->AddComponent<Halyard>();
    LogCapture log;
    engine.CreateObject("Halyard2")->AddComponent<Halyard>();
    // The frame lets the duplicate's destruction take place. The first object stays the instance,
    // and the start count of 1 shows that the second did not start analytics again.
    engine.Tick(1.0f / 60);
    EXPECT_EQ(log.Count("Destroying duplicate Halyard object - only one is allowed per scene!"), 1);
    EXPECT_EQ(Halyard::_instance, first);
    EXPECT_EQ(backend.starts, 1);
}

TEST_F(HalyardTest, TheLogHookFollowsDebugEnable) {
    Write("{\"DebugEnable\": true}");
    {
        auto hook = LogMessageWrapper::Initialize();
        EXPECT_TRUE(td::Log::Enabled());
        td::Log::Error("the \"store\"\nfailed");
        // Double quotes become single ones and line breaks become spaces, so a report stays on one
        // line.
        EXPECT_EQ(hook->LastReport(), "Error! See the log: the 'store' failed");
        td::Log::Info("just a note");
        EXPECT_EQ(hook->ReportCount(), 1);
        // For an exception the report carries the stack and not the message, so "boom" does not
        // appear.
        hook->HandleLogMessage("boom", "at Car::Update\nat Engine::Tick", LogType::Exception);
        EXPECT_EQ(hook->LastReport(), "Crashed! See the log: at Car::Update at Engine::Tick");
    }
    Write("{\"DebugEnable\": false}");
    // The first hook has gone with its block, so this one starts from a count of 0. With logging
    // off, the error does not reach it.
    auto hook = LogMessageWrapper::Initialize();
    EXPECT_FALSE(td::Log::Enabled());
    td::Log::Error("nobody sees this");
    EXPECT_EQ(hook->ReportCount(), 0);
}
