// Missions: progress per event kind, the max and exact rules, completion at the end of
// a run, skip prices, claims, restarts, the car missions and the mission file's messages.
#include "../progress/ProgressFixture.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/BaseChallengeGroup.h"
#include "progress/ExactValueMission.h"
#include "progress/MaxValueMission.h"
#include "progress/MissionsManager.h"
#include <gtest/gtest.h>
#include <memory>

using progress_test::Launch;
using progress_test::MemoryPrefs;

namespace {

// Builds one mission without touching any store: "max" and "exact" pick the two subclasses, and
// any other string, such as "base", gives a plain BaseChallenge. The key doubles as the
// description, so missions that share a list need different keys to keep their stored values
// apart. The result is shared, which lets a test hold on to a mission and hand it to a second
// World.
std::shared_ptr<BaseChallenge> Make(const char* kind, MissionsType type, int target, bool additive = true,
                                    bool persistent = false, const char* key = "m", int reward = 10) {
    std::shared_ptr<BaseChallenge> m;
    if (std::string(kind) == "max")
        m = std::make_shared<MaxValueMission>();
    else if (std::string(kind) == "exact")
        m = std::make_shared<ExactValueMission>();
    else
        m = std::make_shared<BaseChallenge>();
    m->Type = type;
    m->Target = target;
    m->IsAdditive = additive;
    m->IsPersistent = persistent;
    m->SaveKey = key;
    m->Reward = reward;
    m->Description = key;
    return m;
}

// An app launch with the store and a missions manager over the given list.
struct World {
    // Each test creates its MemoryPrefs before its World, so the preferences are there when Reload
    // runs here and are destroyed only after the World is gone.
    explicit World(std::vector<std::shared_ptr<BaseChallenge>> list, int balance = 0) {
        launch.store->SetCurrency(balance);
        // The batch stays open until the constructor returns, so the missions and both prices are
        // in place before it closes.
        td::Engine::AwakeBatch batch(launch.engine);
        manager = launch.engine.CreateObject("Missions")->AddComponent<MissionsManager>();
        for (auto& m : list) {
            // Reload comes after Make has set SaveKey, Target and the flags. For a mission reused
            // from an earlier World it also replaces the progress still held in memory.
            m->Reload();
            manager->Missions.Add(m);
        }
        // With these two values the price runs 100, 150, 200 as skips add up; the skip test
        // depends on those sums.
        manager->BaseSkipPrice = 100;
        manager->IncrementalSkipPrice = 50;
    }
    // Runs a single frame. Tests call it before they report events, since the first mission is
    // expected to be active only from then on.
    void Start() { launch.engine.Tick(1.0f / 60); }
    Launch<> launch;
    // Not owned: the component belongs to the object created in launch.engine, so it must not be
    // used after launch is gone.
    MissionsManager* manager = nullptr;
};

// One row of the table: the values are reported one by one in order, and `completes` is the
// verdict expected once the run has ended.
struct ProgressCase {
    const char* name;
    const char* kind;
    MissionsType type;
    // When false, a base mission takes each value in place of the last one instead of summing
    // them.
    bool additive;
    int target;
    std::vector<int> values;
    bool completes;
};

class MissionProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(MissionProgress, EventsFeedTheActiveMissionAndTheRunEndJudgesIt) {
    MemoryPrefs prefs;
    const ProgressCase& c = GetParam();
    World w({Make(c.kind, c.type, c.target, c.additive)});
    w.Start();
    ASSERT_EQ(w.manager->ActiveMission, 0);
    // An event of another kind is ignored.
    MissionsManager::Report(c.type == MissionsType::Crashes ? MissionsType::Score : MissionsType::Crashes,
                            100);
    for (int v : c.values)
        MissionsManager::Report(c.type, v);
    // Progress alone completes nothing.
    EXPECT_FALSE(w.manager->Missions[0]->IsCompleted());
    // This call stands for the end of the run, and it alone may turn progress into completion.
    w.manager->CheckMissionCompleted();
    EXPECT_EQ(w.manager->Missions[0]->IsCompleted(), c.completes) << c.name;
    // The list holds one mission, so completing it leaves none to activate and the index becomes
    // -1; a failed one stays active at 0 for another run.
    EXPECT_EQ(w.manager->ActiveMission, c.completes ? -1 : 0);
}

// Several rows are chosen so that a wrong rule would flip the result. Replacing 6 by 2 leaves 2
// against a target of 5, where a sum of 8 or a maximum of 6 would pass. The values 4, 1, 4 add up
// to 9 but their best is only 4. The exact overshoot passes through 3 and ends on 4, so it fails
// only because the judgement waits for the run's end.
INSTANTIATE_TEST_SUITE_P(
    EveryKind, MissionProgress,
    ::testing::Values(
        ProgressCase{"score adds", "base", MissionsType::Score, true, 3, {1, 1, 1}, true},
        ProgressCase{"score short", "base", MissionsType::Score, true, 3, {1, 1}, false},
        ProgressCase{"perfects", "base", MissionsType::TotalPerfects, true, 2, {1, 1}, true},
        ProgressCase{"initial perfects", "base", MissionsType::ConsecInitialPerfects, true, 2, {1, 1}, true},
        ProgressCase{"fever", "base", MissionsType::TimesEnteredFever, true, 1, {1}, true},
        ProgressCase{"crashes", "base", MissionsType::Crashes, true, 2, {1}, false},
        ProgressCase{"coins", "base", MissionsType::RubiesCollected, true, 6, {2, 4}, true},
        ProgressCase{"replace keeps the last", "base", MissionsType::Score, false, 5, {6, 2}, false},
        ProgressCase{"max keeps the best streak",
                     "max",
                     MissionsType::MaxConsecPerfectCount,
                     false,
                     5,
                     {1, 2, 3, 4, 5, 1},
                     true},
        ProgressCase{"max short", "max", MissionsType::MaxConsecPerfectCount, false, 5, {4, 1, 4}, false},
        ProgressCase{"exact on target", "exact", MissionsType::Score, true, 3, {1, 1, 1}, true},
        ProgressCase{"exact overshoot", "exact", MissionsType::Score, true, 3, {1, 1, 1, 1}, false}),
    [](const auto& info) {
        std::string n = info.param.name;
        // GoogleTest accepts only letters, digits and underscores in these names, so "score adds"
        // becomes "score_adds". Two rows must not end up with the same name. The cast keeps
        // isalnum defined for negative char values.
        for (char& ch : n)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

TEST(Missions, OnlyTheActiveMissionHearsEventsAndTheListMovesOnAtTheRunEnd) {
    MemoryPrefs prefs;
    World w({Make("base", MissionsType::Score, 2, true, false, "a"),
             Make("base", MissionsType::Score, 1, true, false, "b")});
    w.Start();
    MissionsManager::Report(MissionsType::Score, 1);
    MissionsManager::Report(MissionsType::Score, 1);
    // Mission b has the same kind and a target of 1, so either report would have met its target
    // had it been listening.
    EXPECT_EQ(w.manager->Missions[1]->CurrentValue(), 0);
    w.manager->CheckMissionCompleted();
    EXPECT_EQ(w.manager->ActiveMission, 1);
    // Mission a is completed but not yet claimed, and b has no progress, which leaves one.
    EXPECT_EQ(w.manager->GetUnclaimedMissionCount(), 1);
}

TEST(Missions, SkipsGetDearerAndAnUnaffordableSkipChangesNothing) {
    MemoryPrefs prefs;
    World w({Make("base", MissionsType::Score, 9, true, false, "a"),
             Make("base", MissionsType::Score, 9, true, false, "b"),
             Make("base", MissionsType::Score, 9, true, false, "c")},
            260);
    w.Start();
    int updates = 0;
    w.manager->OnMissionsUpdate = [&updates] { ++updates; };
    EXPECT_EQ(w.manager->CurrentSkipPrice(), 100);
    // Missions are numbered from 1 here while the Missions list is indexed from 0, so skipping
    // number 3 below concerns Missions[2].
    w.manager->MissionSkipped(1);
    EXPECT_EQ(w.manager->CurrentSkipPrice(), 150);
    EXPECT_EQ(w.launch.store->Currency(), 160);
    w.manager->MissionSkipped(2);
    // The second skip costs 100 + 50 = 150, taking the balance from 160 to 10.
    EXPECT_EQ(w.launch.store->Currency(), 10);
    w.manager->MissionSkipped(3); // 200 needed, 10 there
    EXPECT_FALSE(w.manager->Missions[2]->IsSkipped());
    EXPECT_EQ(w.launch.store->Currency(), 10);
    EXPECT_EQ(updates, 3) << "the failed skip still refreshes the listener";
    EXPECT_EQ(w.manager->ActiveMission, 2);
    EXPECT_EQ(w.manager->GetSkippedMissionCount(), 2);
}

TEST(Missions, AClaimPaysTheRewardAndIsStored) {
    MemoryPrefs prefs;
    World w({Make("base", MissionsType::Score, 1, true, false, "a", 75)}, 5);
    w.Start();
    MissionsManager::Report(MissionsType::Score, 1);
    w.manager->CheckMissionCompleted();
    w.manager->MissionClaimed(1, nullptr);
    EXPECT_EQ(w.launch.store->Currency(), 80);
    // The stored flags use the SaveKey with a suffix, so key "a" gives "aClaimed" and
    // "aCompleted"; changing a SaveKey would lose track of both.
    EXPECT_EQ(prefs->GetInt("aClaimed"), 1);
    EXPECT_EQ(prefs->GetInt("aCompleted"), 1);
    EXPECT_EQ(w.manager->GetClaimedMissionCount(), 1);
    EXPECT_EQ(w.manager->GetUnclaimedMissionCount(), 0);
}

TEST(Missions, RestartsKeepPersistentProgressAndReadCompletedAsTheTarget) {
    MemoryPrefs prefs;
    auto run = Make("base", MissionsType::Score, 10, true, false, "run");
    auto total = Make("base", MissionsType::Score, 10, true, true, "total");
    {
        // `total` is placed first so that it is the active mission and receives the report. The
        // inner scope ends this launch before the second one begins.
        World w({total, run});
        w.Start();
        MissionsManager::Report(MissionsType::Score, 4);
        // Persistent progress is already in the preferences under the bare SaveKey, with no run
        // end needed to write it.
        EXPECT_EQ(prefs->GetInt("total"), 4);
    }
    // Writes a stored state where the flag and the progress disagree: completed, yet only 3 of 10.
    // Reading it back must give 10, so the flag wins over the number.
    prefs->SetInt("runCompleted", 1);
    prefs->SetInt("run", 3);
    World w({total, run});
    w.Start();
    EXPECT_EQ(total->CurrentValue(), 4);
    EXPECT_EQ(run->CurrentValue(), 10) << "a completed mission reads its progress as the target";
}

TEST(Missions, CarMissions) {
    EXPECT_EQ(MissionsManager::CarRewardFor(30), 38);
    EXPECT_EQ(MissionsManager::CarRewardFor(40), 39);
    EXPECT_EQ(MissionsManager::CarRewardFor(50), 40);
    // Neighbours of the three rewarded numbers, and 1, must give -1, which rules out a range or
    // rounding rule.
    for (int n : {1, 29, 31, 49, 51})
        EXPECT_EQ(MissionsManager::CarRewardFor(n), -1) << n;
}

TEST(MissionFile, TheShippedListLoadsWithItsCarMissions) {
    BaseChallengeGroup list;
    std::vector<std::string> errors;
    ASSERT_TRUE(BaseChallengeGroup::Load(list, errors)) << (errors.empty() ? "" : errors[0]);
    EXPECT_GE(list.Count(), 50);
    // The set drops repeated kinds, so its size is the number of distinct kinds in the list; the
    // progress table above uses seven as well.
    std::set<MissionsType> kinds;
    for (auto& m : list)
        kinds.insert(m->Type);
    EXPECT_EQ(kinds.size(), 7u) << "every event kind feeds some mission";
}

TEST(MissionFile, ABadRecordIsOneMessageNamingFileRecordAndField) {
    std::string text = "{\"missions\": [";
    // Fifty records, of which only index 7 is wrong: its Target is the string "ten" instead of a
    // number. The other 49 must not add messages of their own.
    for (int i = 0; i < 50; ++i) {
        if (i) text += ",";
        text += "{\"Name\": \"M" + std::to_string(i) +
                "\", \"Description\": \"d\", \"Type\": \"Score\", \"Target\": " +
                (i == 7 ? std::string("\"ten\"") : std::string("3")) + ", \"SaveKey\": \"k" +
                std::to_string(i) + "\", \"Reward\": 5}";
    }
    text += "]}";
    BaseChallengeGroup list;
    std::vector<std::string> errors;
    EXPECT_FALSE(BaseChallengeGroup::Parse("data/missions.json", text, list, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("data/missions.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("missions[7]"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Target"), std::string::npos) << errors[0];
    // Loading is all or nothing: the 49 good records are not kept when one is bad.
    EXPECT_EQ(list.Count(), 0);
}

TEST(MissionFile, ASaveKeyMustBeUsableAsAStoredKey) {
    struct Case {
        std::string key; // JSON text of the key
        const char* why;
    };
    const Case cases[] = {
        {"\"\"", "must not be empty"},
        {"\"a\\u0000b\"", "must not hold control characters"},
        {"\"tab\\there\"", "must not hold control characters"},
        {"\"" + std::string(101, 'k') + "\"", "is longer than 100 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::string text = "{\"missions\": [";
        for (int i = 0; i < 50; ++i) {
            if (i) text += ",";
            // Only record 4 gets the key under test; the others get k0, k1 and so on, all
            // different, so the single message can only be about that key.
            text += "{\"Name\": \"M" + std::to_string(i) +
                    "\", \"Description\": \"d\", \"Type\": \"Score\", \"Target\": 3, \"SaveKey\": " +
                    (i == 4 ? c.key : "\"k" + std::to_string(i) + "\"") + ", \"Reward\": 5}";
        }
        text += "]}";
        BaseChallengeGroup list;
        std::vector<std::string> errors;
        EXPECT_FALSE(BaseChallengeGroup::Parse("data/missions.json", text, list, errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("missions[4]"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.why), std::string::npos) << errors[0];
    }
}

} // namespace
