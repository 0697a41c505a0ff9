// The player's language and comfort choices: stored at once, read back after a restart, and the
// run's options win for that run without being stored.
#include "common/PlayerSettings.h"
#include "engine/content/Language.h"
#include "engine/prefs/PrefsStore.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The settings are static and outlive a test, so both ends of the fixture reset them. The store
// becomes current before anything reads a setting, and it is detached in TearDown while the prefs
// member still exists.
struct PlayerSettingsTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    void SetUp() override {
        td::Prefs::SetCurrent(prefs.get());
        PlayerSettings::Reset();
        PlayerSettings::RegisterLanguages();
    }
    void TearDown() override {
        PlayerSettings::Reset();
        PlayerSettings::ApplyLanguage("en");
        td::Prefs::SetCurrent(nullptr);
    }
};

TEST_F(PlayerSettingsTest, ComfortChoicesAreStoredAndTheRunOptionsWinWithoutStoring) {
    EXPECT_FALSE(PlayerSettings::ReduceFlashing());
    EXPECT_TRUE(PlayerSettings::ScreenShake());
    PlayerSettings::SetReduceFlashing(true);
    PlayerSettings::SetScreenShake(false);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs->GetInt(PlayerSettings::REDUCE_FLASHING_KEY, -1), 1);
    EXPECT_EQ(prefs->GetInt(PlayerSettings::SCREEN_SHAKE_KEY, -1), 0);
    PlayerSettings::Reset(); // as after a restart
    EXPECT_TRUE(PlayerSettings::ReduceFlashing());
    EXPECT_FALSE(PlayerSettings::ScreenShake());

    PlayerSettings::SetReduceFlashing(false);
    PlayerSettings::SetScreenShake(true);
    // Both arguments are true, which means flashing reduced and shake off. That is the opposite of
    // what was just stored, so the getters can only pass if the run's options win.
    PlayerSettings::ForceForRun(true, true);
    EXPECT_TRUE(PlayerSettings::ReduceFlashing());
    EXPECT_FALSE(PlayerSettings::ScreenShake());
    EXPECT_EQ(prefs->GetInt(PlayerSettings::REDUCE_FLASHING_KEY, -1), 0) << "the option is not stored";
    EXPECT_EQ(prefs->GetInt(PlayerSettings::SCREEN_SHAKE_KEY, -1), 1);
}

TEST_F(PlayerSettingsTest, TheRunOptionThenThePickThenTheSystemChooseTheLanguage) {
    // By POSIX rules LC_ALL and LC_MESSAGES outrank LANG, so they are set too, to keep the host's
    // locale out of the result.
    setenv("LC_ALL", "", 1);
    setenv("LC_MESSAGES", "", 1);
    setenv("LANG", "fr_FR.UTF-8", 1);
    // Only the language part of fr_FR.UTF-8 counts.
    EXPECT_EQ(PlayerSettings::ChooseLanguage({}), "fr");
    EXPECT_EQ(PlayerSettings::ChooseLanguage("ru"), "ru");
    PlayerSettings::PickLanguage("de");
    EXPECT_EQ(prefs->GetString(PlayerSettings::LANGUAGE_KEY, ""), "de");
    EXPECT_EQ(td::Language::Code(), "de") << "a pick shows at once";
    EXPECT_EQ(td::Language::Text("settings.language"), "Sprache");
    EXPECT_EQ(PlayerSettings::ChooseLanguage({}), "de");
    EXPECT_EQ(PlayerSettings::ChooseLanguage("es"), "es") << "the run's option still wins";
    PlayerSettings::PickLanguage("");
    EXPECT_EQ(PlayerSettings::ChooseLanguage({}), "fr") << "no pick: the system's again";
    // The C locale names no language, so the choice falls back to English.
    setenv("LANG", "C", 1);
    EXPECT_EQ(PlayerSettings::ChooseLanguage({}), "en");
}

} // namespace
