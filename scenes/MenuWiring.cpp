/*
 * Puts the settings and feedback forms on a popup layer of their own, held in g_forms.
 * BuildMenuForms has to run first; until then both open functions return false.
 * RegisterMenuScreens binds screen names to those same functions, so opening by name follows the
 * same checks.
 */
#include "scenes/MenuWiring.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiBuild.h"
#include "framework/ScreenDirectory.h"
#include "platform/Analytics.h"
#include "ui/PopupManager.h"
#include "ui/menu/MenuForms.h"
#include <filesystem>

using CorvidGames::FeedbackFrame;
using CorvidGames::SettingFrame;
using CorvidGames::Popup::PopupManager;

namespace {
PopupManager* g_forms = nullptr;
std::string g_feedbackFile;

bool Ready() {
    return g_forms && !g_forms->IsDestroyed() && g_forms->parent;
}
// Looks for a popup of the given form type among the active ones. It uses g_forms unchecked, so
// call Ready first.
template <class T> bool IsOpen() {
    for (auto* p : g_forms->activePopups)
        if (dynamic_cast<T*>(p)) return true;
    return false;
}
} // namespace

void BuildMenuForms(td::Engine& e, const std::string& dataDir) {
    // The path is fixed once here and passed to each feedback form built later.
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
    g_forms = pm;
}

bool OpenSettingsForm() {
    if (!Ready()) return false;
    // An open form counts as success, but no second copy is built and no event is sent, so the
    // events count real openings.
    if (IsOpen<SettingFrame>()) return true;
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

void RegisterMenuScreens() {
    CorvidGames::ScreenDirectory::Register("settings", [] { return OpenSettingsForm(); });
    CorvidGames::ScreenDirectory::Register("feedback", [] { return OpenFeedbackForm(); });
}
