/*
 * Checks how the level factory picks the current level, steps to the next one and hands it to the
 * road factory. The fixture installs an in-memory preference store and a level manager with three
 * small levels, which the factory then works on. The chosen level lives in two places, the stored
 * preference and a plain field, and the tests treat them separately. The road factory keeps its
 * level mode in static members, so that state outlives a single test.
 */
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "track/RoadFactory.h"
#include <gtest/gtest.h>
#include <memory>

using namespace CorvidGames;

namespace {

struct LevelFactoryTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Engine engine;
    LevelFactory* factory = nullptr;

    void SetUp() override {
        // Installed before the components are created, so whatever they read or write goes to this
        // store.
        td::Prefs::SetCurrent(prefs.get());
        auto* manager = engine.CreateObject("LevelManager")->AddComponent<LevelManager>();
        // The digit marks each level throughout: level "2" is the Racing one, has ColorLevel 2 and
        // a road string ending in 2. List indices start at 0, so it sits at index 1.
        for (const char* name : {"1", "2", "3"}) {
            BaseLevel l;
            l.Name = name;
            l.Type = name[0] == '2' ? LevelModeTypes::Racing : LevelModeTypes::Timing;
            l.ColorLevel = name[0] - '0';
            l.entry.LevelRoadString = std::string("2 2 2 2 2 2 ") + name;
            manager->levelList.push_back(l);
        }
        factory = engine.CreateObject("LevelFactory")->AddComponent<LevelFactory>();
    }
    void TearDown() override {
        // This flag is static and would otherwise leak into the next test.
        RoadFactory::LevelModeOn = false;
        td::Prefs::SetCurrent(nullptr);
    }
};

// The getters follow the store, while the fields keep their configured start values until
// SetCurrentLevel writes both.
TEST_F(LevelFactoryTest, PropertiesReadAndWriteTheStoredChoiceWhileTheFieldsStartConfigured) {
    prefs->SetInt("CurrentLevel", 2);
    prefs->SetInt("IsLevelMode", 1);
    EXPECT_EQ(factory->CurrentLevel(), 2);
    EXPECT_TRUE(factory->IsLevelMode());
    EXPECT_EQ(factory->currentLevel, 0);
    EXPECT_FALSE(factory->isLevelMode);
    factory->SetIsLevelMode(false);
    factory->SetCurrentLevel(1);
    // The default of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs->GetInt("IsLevelMode", -1), 0);
    EXPECT_EQ(prefs->GetInt("CurrentLevel"), 1);
    EXPECT_EQ(factory->currentLevel, 1);
}

TEST_F(LevelFactoryTest, TheGameAdvancesUpToTheLevelBeforeTheLast) {
    EXPECT_FALSE(factory->IsLastLevel());
    factory->UpdateCurrentLevel();
    EXPECT_EQ(factory->currentLevel, 1);
    // With three levels, index 1 already counts as the last: a second update leaves it there,
    // though a next level still exists.
    EXPECT_TRUE(factory->IsLastLevel());
    EXPECT_FALSE(factory->IsCurrentLevelTimeLevel());
    factory->UpdateCurrentLevel();
    EXPECT_EQ(factory->currentLevel, 1);
    ASSERT_NE(factory->GetNextBaseLevel(), nullptr);
    EXPECT_EQ(factory->GetNextBaseLevel()->Name, "3");
    // Index 2 is set by hand because UpdateCurrentLevel does not go that far.
    factory->currentLevel = 2;
    EXPECT_EQ(factory->GetNextBaseLevel(), nullptr);
    EXPECT_EQ(factory->GetCurrentLevelEntrye().LevelRoadString, "2 2 2 2 2 2 3");
    factory->currentLevel = 7;
    EXPECT_EQ(factory->GetCurrentBaseLevel(), nullptr);
}

TEST_F(LevelFactoryTest, TheTrackIsTheCurrentLevelsOnlyInLevelMode) {
    RoadFactory* road = engine.CreateObject("RoadFactory")->AddComponent<RoadFactory>();
    factory->currentLevel = 1;
    EXPECT_FALSE(factory->ApplyToTrack(*road));
    EXPECT_FALSE(RoadFactory::LevelModeOn);
    factory->isLevelMode = true;
    EXPECT_TRUE(factory->ApplyToTrack(*road));
    EXPECT_TRUE(RoadFactory::LevelModeOn);
    EXPECT_EQ(RoadFactory::CurrentLevelType, LevelModeTypes::Racing);
    EXPECT_EQ(RoadFactory::colorLevel, 2);
    EXPECT_EQ(road->levelRoads.LevelRoadString, "2 2 2 2 2 2 2");
    // A level number past the list plays the endless track rather than nothing.
    factory->currentLevel = 9;
    // A refused call also switches off the level mode that the earlier successful call turned on.
    EXPECT_FALSE(factory->ApplyToTrack(*road));
    EXPECT_FALSE(RoadFactory::LevelModeOn);
}

} // namespace
