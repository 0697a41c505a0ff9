// The two stores keep the same promises: tokens by hash, one best per player and board in the
// board's order, ranks among ties, events once by id, counters that outlive the connection.
#include "ServerFixture.h"
#include <sqlite3.h>

using namespace servertest;
using tdserver::AcceptedRun;
using tdserver::BoardKey;

namespace {

// Runs each test directly on a store, without a server in between. The URL is kept so that a test
// can close the store, alter or reopen the same database, and look at what persisted.
class StoreTest : public testing::TestWithParam<StoreKind> {
protected:
    void SetUp() override {
        dir_ = TempDir("store");
        url_ = NewStoreUrl(GetParam(), dir_);
        ASSERT_FALSE(url_.empty());
        std::string error;
        store_ = tdserver::OpenStore(url_, error);
        ASSERT_TRUE(store_) << error;
    }
    void TearDown() override {
        // The store must close its database before the directory is deleted.
        store_.reset();
        fs::remove_all(dir_);
    }
    // The token hash is derived from the name, so a test can work it out again to look the player
    // up. Names must differ within a test, or two players would share a hash.
    std::int64_t Player(const std::string& name) {
        return store_->CreatePlayer(tdserver::Sha256Hex(name + "-token"), name);
    }
    // Adds a run that can't count as a repeat: the serial number makes the hash new on every call,
    // even for the same player, score and board. Tests of duplicates have to build their runs by
    // hand.
    tdserver::RunOutcome Run(std::int64_t player, std::int64_t score,
                             const BoardKey& board = {"endless", 0}) {
        AcceptedRun r;
        r.playerId = player;
        r.board = board;
        r.score = score;
        r.replayHash =
            tdserver::Sha256Hex(std::to_string(player) + "/" + std::to_string(score) + "/" + board.mode +
                                std::to_string(board.level) + std::to_string(serial_++));
        // The explicit length of 12 keeps the zero byte in the middle; without it the string would
        // end after \"replay\". Replays are binary and may contain such bytes.
        r.replay = std::string("replay\0bytes", 12);
        r.frames = score * 60;
        return store_->AddRun(r);
    }
    fs::path dir_;
    std::string url_;
    std::unique_ptr<tdserver::Store> store_;
    int serial_ = 0;
};

TEST_P(StoreTest, TokensAreFoundByTheirHashOnly) {
    const std::int64_t ann = Player("Ann");
    const auto found = store_->PlayerByToken(tdserver::Sha256Hex("Ann-token"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, ann);
    EXPECT_EQ(found->name, "Ann");
    // Looking up the plain token must find nothing, since the store compares hashes and leaves the
    // hashing to its caller.
    EXPECT_FALSE(store_->PlayerByToken("Ann-token"));
    EXPECT_FALSE(store_->PlayerByToken(tdserver::Sha256Hex("nobody")));
    store_->SetName(ann, "Annie");
    EXPECT_EQ(store_->PlayerByToken(tdserver::Sha256Hex("Ann-token"))->name, "Annie");
}

TEST_P(StoreTest, TheBoardKeepsEachPlayersBestInOrderWithEarlierTiesFirst) {
    const std::int64_t a = Player("A"), b = Player("B"), c = Player("C"), d = Player("D");
    EXPECT_EQ(Run(a, 50).rank, 1);
    EXPECT_EQ(Run(b, 80).rank, 1);
    // Puts a clear gap in time between the two scores of 50, so that which of them came first is
    // not in doubt.
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    EXPECT_EQ(Run(c, 50).rank, 3); // ties with A, who reached 50 first
    const auto worse = Run(b, 10); // a worse run leaves the best alone
    EXPECT_EQ(worse.best, 80);
    EXPECT_EQ(worse.rank, 1);
    Run(d, 20);
    Run(d, 90); // an improvement moves D up and out of its old score
    // D's 90 replaced its 20, B kept 80 in spite of the later 10, and A stands before C at 50
    // because A got there first.
    const auto top = store_->Top({"endless", 0}, 10);
    ASSERT_EQ(top.size(), 4u);
    const std::int64_t order[] = {d, b, a, c};
    const std::int64_t scores[] = {90, 80, 50, 50};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(top[i].playerId, order[i]) << i;
        EXPECT_EQ(top[i].score, scores[i]) << i;
        EXPECT_EQ(top[i].rank, static_cast<std::int64_t>(i) + 1);
        // Top and RankOf are separate queries and have to agree, above all on the tie at places 3
        // and 4.
        EXPECT_EQ(store_->RankOf({"endless", 0}, order[i]), static_cast<std::int64_t>(i) + 1);
    }
    EXPECT_EQ(store_->Top({"endless", 0}, 2).size(), 2u);
    // The boards are apart: a level's board knows nothing of endless runs.
    EXPECT_TRUE(store_->Top({"level", 3}, 10).empty());
    Run(c, 7, {"level", 3});
    EXPECT_EQ(store_->RankOf({"level", 3}, c), 1);
    // Rank 0 means that the player has no place on that board, as real ranks start at 1.
    EXPECT_EQ(store_->RankOf({"level", 4}, c), 0);
    // Counts every accepted run and not just the bests: six endless ones, including B's worse run
    // and D's first, and one on a level.
    EXPECT_EQ(store_->ReadCounters().runsVerified, 7);
}

// Twelve players score 100, 95 and so on down to 45, so the player at index i has rank i + 1. The
// one at index 6 stands seventh, and two neighbours on either side give indexes 4 to 8 with ranks
// 5 to 9.
TEST_P(StoreTest, AroundGivesTheNeighboursWithTheirRanks) {
    std::vector<std::int64_t> ids;
    for (int i = 0; i < 12; ++i) {
        ids.push_back(Player("P" + std::to_string(i)));
        Run(ids.back(), 100 - i * 5);
    }
    const auto near = store_->Around({"endless", 0}, ids[6], 2);
    ASSERT_EQ(near.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(near[static_cast<std::size_t>(k)].playerId, ids[static_cast<std::size_t>(4 + k)]);
        EXPECT_EQ(near[static_cast<std::size_t>(k)].rank, 5 + k);
    }
    // Nobody stands above the leader, so the window is cut short to the leader and two below. It
    // is not filled up with more players from further down.
    const auto first = store_->Around({"endless", 0}, ids[0], 2);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].rank, 1);
    // A player without a run has no place to look around, which gives an empty list and not an
    // error.
    EXPECT_TRUE(store_->Around({"endless", 0}, Player("new"), 2).empty());
}

TEST_P(StoreTest, ARankAmongASeededBoardCountsEveryoneAhead) {
    // 20 000 players on scores 0..999, each score held by twenty: a player's rank is everyone above
    // plus the earlier holders of the same score.
    std::vector<std::int64_t> scores;
    for (int i = 0; i < 20000; ++i)
        scores.push_back(i % 1000);
    store_->SeedBoard({"endless", 0}, scores);
    const std::int64_t me = Player("me");
    // Scores 501 to 999 are 499 values with 20 holders each, 9980 players ahead. The 20 seeded at
    // 500 were there earlier and win the tie, so this run comes in at 10001.
    const auto o = Run(me, 500);
    EXPECT_EQ(o.rank, 499 * 20 + 20 + 1);
    EXPECT_EQ(store_->Top({"endless", 0}, 1).at(0).score, 999);
}

TEST_P(StoreTest, RepeatedEventIdsAreStoredOnceAndCountersOutliveTheConnection) {
    const std::int64_t p = Player("E");
    const std::string a = "123e4567-e89b-42d3-a456-426614174000", b = "123e4567-e89b-42d3-a456-426614174001";
    // The repeat sits inside a single batch here, so ids must be checked against the batch's own
    // events as well as those stored before.
    auto o = store_->AddEvents(p, {{a, "{}"}, {b, "{}"}, {a, "{}"}});
    EXPECT_EQ(o.stored, 2);
    EXPECT_EQ(o.duplicates, 1);
    o = store_->AddEvents(p, {{b, "{}"}});
    EXPECT_EQ(o.stored, 0);
    EXPECT_EQ(o.duplicates, 1);
    const std::string once = "123e4567-e89b-42d3-a456-426614174009";
    EXPECT_TRUE(store_->AddCrash(p, once, R"({"report":"x"})"));
    EXPECT_FALSE(store_->AddCrash(p, once, R"({"report":"x"})"));
    EXPECT_TRUE(store_->AddFeedback(p, once, R"({"text":"y"})")); // ids are per inbox
    EXPECT_TRUE(store_->AddFeedback(p, "", R"({"text":"z"})"));
    EXPECT_TRUE(store_->AddFeedback(p, "", R"({"text":"z"})")); // no id: nothing to tell them apart
    // A rejected run is remembered by its replay's hash. Sending it again adds nothing, and
    // ReplaySeen reports it although it was never accepted.
    EXPECT_TRUE(store_->AddRejectedRun(p, "hash-1", "diverged"));
    EXPECT_FALSE(store_->AddRejectedRun(p, "hash-1", "diverged"));
    EXPECT_TRUE(store_->ReplaySeen("hash-1"));
    // Closes the store and opens the database afresh, so the counters below must come from what
    // was written and not from memory.
    store_.reset();
    std::string error;
    store_ = tdserver::OpenStore(url_, error);
    ASSERT_TRUE(store_) << error;
    const auto c = store_->ReadCounters();
    EXPECT_EQ(c.eventsStored, 2);
    EXPECT_EQ(c.runsRejected, 1);
    EXPECT_EQ(c.crashes, 1);
    // One message with an id and two without make three, and the crash sent twice counts once.
    EXPECT_EQ(c.feedback, 3);
    EXPECT_EQ(c.players, 1);
    EXPECT_EQ(store_->SchemaVersion(), 2);
}

TEST_P(StoreTest, TheSameReplayIsOneRun) {
    const std::int64_t p = Player("R");
    AcceptedRun r;
    r.playerId = p;
    r.board = {"endless", 0};
    r.score = 10;
    r.replayHash = "same";
    // AddRun itself reports the repeat, so the caller need not ask ReplaySeen first. The second
    // call leaves the count of verified runs at one.
    EXPECT_FALSE(store_->AddRun(r).duplicate);
    EXPECT_TRUE(store_->AddRun(r).duplicate);
    EXPECT_TRUE(store_->ReplaySeen("same"));
    EXPECT_EQ(store_->ReadCounters().runsVerified, 1);
}

// A database of the first version (no client ids on reports) is brought forward, its rows kept.
TEST_P(StoreTest, AnOlderDatabaseIsBroughtForward) {
    const std::int64_t p = Player("old");
    EXPECT_TRUE(store_->AddCrash(p, "", R"({"report":"before"})"));
    store_.reset();
    // Turns a current database back into the first version by removing what the second one added.
    // Each index goes before its column, because SQLite won't drop a column that is still indexed.
    const std::string back = "DELETE FROM schema_version WHERE version = 2; DROP INDEX crashes_client;"
                             " ALTER TABLE crashes DROP COLUMN client_id; DROP INDEX feedback_client;"
                             " ALTER TABLE feedback DROP COLUMN client_id;";
    if (GetParam() == StoreKind::Sqlite) {
        sqlite3* db = nullptr;
        // The first 7 characters are the \"sqlite:\" prefix; what remains is the path that SQLite
        // opens.
        ASSERT_EQ(sqlite3_open(url_.substr(7).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, back.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    } else {
        pqxx::connection c(url_);
        pqxx::work w(c);
        w.exec(back);
        // Without the commit, the transaction would be rolled back when it goes out of scope and
        // the database would stay at version 2.
        w.commit();
    }
    std::string error;
    store_ = tdserver::OpenStore(url_, error);
    ASSERT_TRUE(store_) << error;
    EXPECT_EQ(store_->SchemaVersion(), 2);
    // The crash added before the step back must still be there, and the checks after it show that
    // ids are told apart again.
    EXPECT_EQ(store_->ReadCounters().crashes, 1);
    const std::string id = "0190a1b2-c3d4-7e5f-8a6b-7c8d9e0f1a2b";
    EXPECT_TRUE(store_->AddCrash(p, id, R"({"report":"after"})"));
    EXPECT_FALSE(store_->AddCrash(p, id, R"({"report":"after"})"));
}

TEST_P(StoreTest, ADatabaseFromANewerServerIsLeftAlone) {
    store_.reset();
    // Records version 3, one above the 2 this store knows, through a direct connection while the
    // store is closed.
    const std::string bump = "INSERT INTO schema_version(version) VALUES(3)";
    if (GetParam() == StoreKind::Sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(url_.substr(7).c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, bump.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else {
        pqxx::connection c(url_);
        pqxx::work w(c);
        w.exec(bump);
        w.commit();
    }
    std::string error;
    // Opening must give no store at all, and the message must say that the database is newer, so
    // that whoever runs the server learns the cause.
    EXPECT_FALSE(tdserver::OpenStore(url_, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         KindName);

} // namespace
