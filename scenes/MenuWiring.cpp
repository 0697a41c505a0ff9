/*
 * Builds the popup layer of the main menu and opens three forms on it: settings, feedback and the
 * list of kept replays. BuildMenuForms must run first: it stores the popup manager and the folder
 * paths in file-level variables that the open functions read. An open function returns false while
 * that layer is missing and true when its form is showing, whether it was just opened or open
 * already. RegisterMenuScreens puts the same functions behind screen names.
 */
#include "scenes/MenuWiring.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/prefs/FileTime.h"
#include "engine/ui/UiBuild.h"
#include "framework/ScreenDirectory.h"
#include "platform/Analytics.h"
#include "platform/GameLauncher.h"
#include "scenes/Replays.h"
#include "ui/PopupManager.h"
#include "ui/ReplaysPopup.h"
#include "ui/menu/MenuForms.h"
#include <cstdio>
#include <ctime>
#include <filesystem>

using CorvidGames::FeedbackFrame;
using CorvidGames::SettingFrame;
using CorvidGames::Popup::PopupManager;

namespace {
PopupManager* g_forms = nullptr;
std::string g_feedbackFile;
std::string g_dataDir;

// False before BuildMenuForms has run and once the manager is marked destroyed, so no form is
// built under a missing parent.
bool Ready() {
    return g_forms && !g_forms->IsDestroyed() && g_forms->parent;
}
// Finds a form by its dynamic type among the active popups. It reads g_forms without a check, so
// call it only after Ready() has returned true.
template <class T> bool IsOpen() {
    for (auto* p : g_forms->activePopups)
        if (dynamic_cast<T*>(p)) return true;
    return false;
}
} // namespace

void BuildMenuForms(td::Engine& e, const std::string& dataDir) {
    g_dataDir = dataDir;
    // An empty data folder gives an empty file name rather than a bare relative one, which would
    // land in the working directory.
    g_feedbackFile = dataDir.empty() ? std::string()
                                     : (std::filesystem::path(dataDir) / FeedbackFrame::kFileName).string();
    td::Canvas* canvas = td::UiBuild::NewCanvas(e, "MenuForms", 30);
    td::SceneObject* root = &canvas->Object();
    td::UiImage* dark = td::UiBuild::NewImage(root, "DarkBackdrop", td::Color{0.04f, 0.05f, 0.1f, 0.8f}, {});
    dark->GetRect()->Stretch();
    dark->Object().SetActive(false);
    td::UiRect* popups = td::UiBuild::NewStretched(root, "Popups");
    auto* pm = e.CreateObject("MenuFormsManager", root)->AddComponent<PopupManager>();
    pm->parent = &popups->Object();
    pm->darkBackground = dark;
    pm->bgType = CorvidGames::Popup::PopupBackgroundType::WithDarkBG;
    // A later call replaces this pointer, so the open functions then work on the newest layer.
    g_forms = pm;
}

bool OpenSettingsForm() {
    if (!Ready()) return false;
    if (IsOpen<SettingFrame>()) return true;
    // Sent after the IsOpen test, so asking for a form that is already up counts no second click.
    HalyardSDK::Analytics::DesignEvent("setting_click");
    g_forms->Show(SettingFrame::Build(g_forms->parent), 0);
    return true;
}

bool OpenFeedbackForm() {
    if (!Ready()) return false;
    if (IsOpen<FeedbackFrame>()) return true;
    HalyardSDK::Analytics::DesignEvent("advie_click");
    g_forms->Show(FeedbackFrame::Build(g_forms->parent, g_feedbackFile), 0);
    return true;
}

namespace {

std::string Clock(double seconds, bool hundredths) {
    // Rounds once to whole hundredths and splits afterwards, so a carry reaches the minutes.
    // 83.456 s gives 8346, shown as 1:23.46 or 1:23; 59.996 s gives 6000, shown as 1:00.00 and not
    // 0:60.00.
    const long long centis = static_cast<long long>(seconds * 100.0 + 0.5);
    char text[32];
    if (hundredths)
        std::snprintf(text, sizeof text, "%lld:%02lld.%02lld", centis / 6000, centis / 100 % 60,
                      centis % 100);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld", centis / 6000, centis / 100 % 60);
    return text;
}

ReplayListRow RowOf(const replay::ReplayHeader& h) {
    ReplayListRow row;
    const double seconds = h.frames * replay::kTickSeconds;
    if (h.mode == replay::Mode::Level) {
        row.title = td::Language::Format("replays.level", {{"n", h.level + 1}});
        row.detail = h.levelPassed
                         ? td::Language::Format("replays.stars",
                                                {{"n", h.stars}, {"time", Clock(h.finishSeconds, true)}})
                         : td::Language::Format("replays.unfinished", {{"score", h.claimedScore}});
    } else {
        row.title = td::Language::Text("replays.endless");
        row.detail = td::Language::Format("replays.score",
                                          {{"score", h.claimedScore}, {"time", Clock(seconds, false)}});
    }
    const std::time_t t = static_cast<std::time_t>(td::FileTimeToUnixSeconds(h.recordedAt));
    std::tm day{};
    // If the local time cannot be worked out, row.when stays empty and the rest of the row is
    // still shown.
    if (localtime_r(&t, &day)) {
        char clock[8] = "";
        std::snprintf(clock, sizeof clock, "%02d:%02d", day.tm_hour, day.tm_min);
        row.when = td::Language::Format(
            "fmt.date_time", {{"day", day.tm_mday},
                              {"month", td::Language::Text("fmt.month." + std::to_string(day.tm_mon + 1))},
                              {"time", std::string_view(clock)}});
    }
    return row;
}

} // namespace

bool OpenReplaysList() {
    if (!Ready()) return false;
    if (IsOpen<ReplaysPopup>()) return true;
    // The list reads the folder each time it is shown, so it holds what is there now.
    auto kept = std::make_shared<std::vector<KeptReplay>>();
    ReplayListSource source;
    // The three callbacks share one list through `kept`, which outlives this function. An index
    // given to play or remove refers to the list as rows last read it, so rows must run again
    // after a deletion to renew the indices.
    source.rows = [kept] {
        *kept = ListKeptReplays(g_dataDir);
        std::vector<ReplayListRow> rows;
        for (const KeptReplay& k : *kept)
            rows.push_back(RowOf(k.header));
        return rows;
    };
    source.play = [kept](int i, std::string& problem) {
        if (i < 0 || i >= static_cast<int>(kept->size())) return false;
        return CorvidGames::LaunchGameCopy({"--replay", (*kept)[static_cast<std::size_t>(i)].path}, problem);
    };
    source.remove = [kept](int i, std::string& problem) {
        if (i < 0 || i >= static_cast<int>(kept->size())) return false;
        const std::string& path = (*kept)[static_cast<std::size_t>(i)].path;
        std::error_code ec;
        // The ghost goes first and its result is ignored, so a replay without a ghost can still be
        // deleted. The second remove sets ec anew.
        std::filesystem::remove(GhostPathFor(path), ec);
        if (!std::filesystem::remove(path, ec) || ec) {
            problem = "The replay cannot be deleted: " + ec.message();
            return false;
        }
        return true;
    };
    HalyardSDK::Analytics::DesignEvent("replays_click");
    g_forms->Show(ReplaysPopup::Create(g_forms->parent, std::move(source)), 0);
    return true;
}

void RegisterMenuScreens() {
    CorvidGames::ScreenDirectory::Register("replays", [] { return OpenReplaysList(); });
    CorvidGames::ScreenDirectory::Register("settings", [] { return OpenSettingsForm(); });
    CorvidGames::ScreenDirectory::Register("feedback", [] { return OpenFeedbackForm(); });
}
