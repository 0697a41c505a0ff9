// The leaderboard screen with a game server: the world board (the top, then the player's own place)
// when the server answers, this device's board when it does not; and the popup that shows it.
#include "ServerFixture.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "platform/DesktopGamesService.h"
#include "platform/OnlineClient.h"
#include "ui/LeaderboardPopup.h"

using namespace servertest;
using HalyardSDK::DesktopGamesService;
using HalyardSDK::LeaderboardView;

namespace {

// The directory is made as the fixture is constructed, so it is there before a test body runs. It
// holds the client's preferences and the game data that goes with them.
struct WorldBoardTest : testing::Test {
    fs::path dir = TempDir("world");

    void TearDown() override { fs::remove_all(dir); }

    // Starts a real online client on the given URL. Start must succeed even where no server
    // answers, as the test with the absent one relies on; trouble with the server shows up later
    // in the client's status.
    std::unique_ptr<HalyardSDK::OnlineClient> Client(const std::string& url) {
        HalyardSDK::OnlineOptions o;
        o.serverUrl = url;
        o.storePath = (dir / "prefs.sqlite3").string();
        o.dataDir = dir.string();
        auto c = std::make_unique<HalyardSDK::OnlineClient>(o, HalyardSDK::MakeCurlClient());
        EXPECT_TRUE(c->Start());
        return c;
    }
    // Shows the board and polls (as the frames would) until it is presented, at most three seconds.
    static LeaderboardView Show(DesktopGamesService& games) {
        LeaderboardView shown;
        bool presented = false;
        games.SetPresenter([&](const LeaderboardView& v) {
            shown = v;
            presented = true;
            return true;
        });
        games.ShowLeaderboard("board", HalyardSDK::LeaderboardTimeSpan::AllTime, nullptr);
        // Presenting depends on Poll being called, which the running game would do in its frames.
        // The loop ends as soon as the presenter has been called, or after 300 rounds of 10 ms.
        for (int i = 0; i < 300 && !presented; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            games.Poll();
        }
        EXPECT_TRUE(presented);
        return shown;
    }
};

TEST_F(WorldBoardTest, TheScreenShowsTheWorldBoardWithThePlayersPlaceWhenTheServerAnswers) {
    tdserver::ServerOptions o;
    o.db = "sqlite:" + (dir / "server.sqlite3").string();
    RunningServer server(o);
    httplib::Client http(server.Url());
    // Scores run from 200 down to 141, all above our 20. The index as last argument keeps the
    // replays distinct.
    for (int i = 0; i < 60; ++i) { // 60 players ahead of ours: the top 50, a gap, then our place
        const Account a = Register(http, "P" + std::to_string(i));
        http.Post("/v1/runs", Bearer(a.token),
                  FakeReplay(200 - i, 200 - i, "-", "endless", 0, std::to_string(i)),
                  "application/octet-stream");
    }
    // The replay is put in place before the client is created, so the client finds a run waiting
    // to be sent.
    fs::create_directories(dir / "replays");
    std::ofstream(dir / "replays" / "endless.tdr") << FakeReplay(20, 20);
    auto online = Client(server.Url());
    online->Flush();
    // Waits up to three seconds for the server to accept the run, because sending happens in the
    // background.
    for (int i = 0; i < 300 && online->Status().runsAccepted == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    DesktopGamesService games({":memory:", "Ada", true, 0, 20});
    games.SetOnline(online.get());
    LeaderboardView v;
    // An early answer may show the board without our run, so the screen is asked again until our
    // place is 61, after the 60 others.
    for (int i = 0; i < 100 && v.playerRank != 61; ++i) { // the board after our run
        v = Show(games);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(v.world);
    EXPECT_EQ(v.playerRank, 61);
    EXPECT_EQ(v.playerScore, 20);
    // Fifty rows from the top plus at least the player's own. Index 49 is still rank 50 and the
    // last row jumps to 61, which is where the popup puts its gap.
    ASSERT_GE(v.top.size(), 51u);
    EXPECT_EQ(v.top[0].rank, 1);
    EXPECT_EQ(v.top[49].rank, 50);
    EXPECT_EQ(v.top.back().rank, 61);
    EXPECT_TRUE(v.top.back().isPlayer);
    EXPECT_FALSE(v.top[0].isPlayer);

    // The popup: every row in the scrolling list, a gap before the player's place, the name field.
    td::Engine engine;
    td::UiSystem ui(engine);
    ui.SetScreenSize({540, 960});
    td::SceneObject* root = &td::UiBuild::NewCanvas(engine, "UI")->Object();
    std::string asked;
    auto* popup = CorvidGames::Popup::LeaderboardPopup::Build(root, v, [&](const std::string& n) {
        asked = n;
        return true;
    });
    td::SceneObject* content = popup->Object().Find("Board/Viewport/Content");
    ASSERT_TRUE(content);
    int rows = 0, gaps = 0;
    // The children are told apart by name, and each comparison adds 0 or 1. Rows and gaps are
    // counted separately because the gap is a child of the list but no entry of the board.
    for (td::SceneObject* ch : content->Children()) {
        rows += ch->Name() == "Row";
        gaps += ch->Name() == "Gap";
    }
    EXPECT_EQ(rows, static_cast<int>(v.top.size()));
    EXPECT_EQ(gaps, 1);
    auto* name = popup->Object().Find("NameBox")->GetComponent<td::UiInputField>();
    ASSERT_TRUE(name);
    // The name field starts out with the name in the player's own row, the last one.
    EXPECT_EQ(name->Text(), v.top.back().player);
}

// Nothing is expected to listen on port 1 of this machine, so connecting fails and the screen has
// to fall back to the local board.
TEST_F(WorldBoardTest, AServerThatIsAwayLeavesThisDevicesBoard) {
    auto online = Client("http://127.0.0.1:1");
    // Waits until the client has noticed the problem, so that the board is asked for when the
    // server is known to be away.
    for (int i = 0; i < 300 && online->Status().problem.empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    DesktopGamesService games({":memory:", "Ada", true, 0, 20});
    games.SetOnline(online.get());
    const LeaderboardView v = Show(games);
    // The two flags say different things: the entries are not the world's, and the reason is a
    // server that did not answer. The popup's header text below tells the player both.
    EXPECT_FALSE(v.world);
    EXPECT_TRUE(v.serverAway);
    td::Engine engine;
    td::UiSystem ui(engine);
    ui.SetScreenSize({540, 960});
    td::SceneObject* root = &td::UiBuild::NewCanvas(engine, "UI")->Object();
    auto* popup = CorvidGames::Popup::LeaderboardPopup::Build(root, v);
    td::SceneObject* span = popup->Object().Find("Header/Span");
    ASSERT_TRUE(span);
    EXPECT_EQ(span->GetComponent<td::UiText>()->Text(), "OFFLINE - THIS DEVICE");
}

TEST(WorldBoardNames, OnlyTheCharactersTheBoardTakesCanBeTyped) {
    using CorvidGames::Popup::LeaderboardPopup;
    // Letters, digits, space, hyphen and underscore may be typed. The second list has characters
    // whose use in a name the server refuses, such as the angle bracket, the accented letter and
    // the direction override, so they are stopped at the keyboard already. The cast prints a
    // failing character as its number.
    for (char32_t c : {U'a', U'Z', U'0', U'9', U' ', U'-', U'_'})
        EXPECT_TRUE(LeaderboardPopup::NameCharacter(c)) << static_cast<unsigned>(c);
    for (char32_t c : {U'<', U'"', U'\u00e9', U'\u202e', U'\U0001F600', U'\t', U'.'})
        EXPECT_FALSE(LeaderboardPopup::NameCharacter(c)) << static_cast<unsigned>(c);
}

} // namespace
