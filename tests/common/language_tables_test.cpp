// The tables the game ships: every language has every English id with the same placeholders
// and the plural forms it needs, and every text of the game's data is known to them.
#include "common/PlayerSettings.h"
#include "engine/content/Assets.h"
#include "engine/content/Language.h"
#include "levels/LevelManager.h"
#include "progress/BaseChallengeGroup.h"
#include <gtest/gtest.h>

TEST(ShippedTexts, EveryLanguageIsWholeAndEveryDataTextIsTranslated) {
    PlayerSettings::RegisterLanguages();
    ASSERT_EQ(td::Language::Available().size(), 6u);
    td::StringTable en;
    std::vector<std::string> problems;
    ASSERT_TRUE(en.LoadFile(td::AssetPath("lang/en.json"), problems));
    EXPECT_GE(en.Size(), 150u);
    for (const td::Language::Info& l : td::Language::Available()) {
        td::StringTable table;
        ASSERT_TRUE(table.LoadFile(td::AssetPath("lang/" + l.code + ".json"), problems)) << l.code;
        td::Language::CheckTable(en, table, l.code, l.code, problems);
    }
    for (const std::string& p : problems)
        ADD_FAILURE() << p;

    // Shown in Russian, no mission goal or level text stays in English.
    ASSERT_TRUE(PlayerSettings::ApplyLanguage("ru"));
    std::string shown;
    BaseChallengeGroup missions;
    ASSERT_TRUE(BaseChallengeGroup::Load(missions, problems));
    for (auto& m : missions)
        EXPECT_TRUE(td::Language::FromEnglish(shown, "missions.goal.", m->Description)) << m->Description;
    std::vector<CorvidGames::BaseLevel> levels;
    ASSERT_TRUE(CorvidGames::LevelManager::LoadFile({}, levels, problems));
    for (const auto& l : levels) {
        EXPECT_TRUE(td::Language::FromEnglish(shown, "levels.names.", l.Description)) << l.Description;
        EXPECT_TRUE(td::Language::FromEnglish(shown, "levels.goal.", l.ThreeRequireString))
            << l.ThreeRequireString;
        EXPECT_TRUE(td::Language::FromEnglish(shown, "levels.prize.", l.TwoStarString)) << l.TwoStarString;
    }
    td::Language::FromEnglish(shown, "missions.goal.", "Collect 40 coins");
    EXPECT_EQ(shown, "Соберите 40 монет");
    PlayerSettings::ApplyLanguage("en");
}
