/*
 * Gives the desktop games service a way to show its leaderboard as a popup. BuildLeaderboardScreen
 * makes a canvas with a dark backdrop and a popup manager, keeps that manager in g_layer, and
 * registers a presenter that builds a popup from each view it is handed. The presenter reads
 * g_layer at call time and returns whether the board is up.
 */
#include "scenes/LeaderboardWiring.h"
#include "engine/core/Engine.h"
#include "engine/ui/UiBuild.h"
#include "platform/DesktopGamesService.h"
#include "platform/OnlineClient.h"
#include "ui/LeaderboardPopup.h"
#include "ui/PopupManager.h"

using CorvidGames::Popup::LeaderboardPopup;
using CorvidGames::Popup::PopupManager;

namespace {
PopupManager* g_layer = nullptr;
}

void BuildLeaderboardScreen(td::Engine& e, HalyardSDK::DesktopGamesService* games) {
    // Cleared before the null check, so a build without a service reports the screen as not ready.
    g_layer = nullptr;
    if (!games) return;
    td::Canvas* canvas = td::UiBuild::NewCanvas(e, "ServicePopups", 40);
    td::SceneObject* root = &canvas->Object();
    td::UiImage* dark = td::UiBuild::NewImage(root, "DarkBackdrop", td::Color{0.04f, 0.05f, 0.1f, 0.8f}, {});
    dark->GetRect()->Stretch();
    dark->Object().SetActive(false);
    td::UiRect* popups = td::UiBuild::NewStretched(root, "Popups");
    auto* pm = e.CreateObject("ServicePopupManager", root)->AddComponent<PopupManager>();
    pm->parent = &popups->Object();
    pm->darkBackground = dark;
    pm->bgType = CorvidGames::Popup::PopupBackgroundType::WithDarkBG;
    g_layer = pm;
    games->SetPresenter([](const HalyardSDK::LeaderboardView& view) {
        if (!LeaderboardScreenReady()) return false;
        for (auto* p : g_layer->activePopups)
            if (dynamic_cast<LeaderboardPopup*>(p)) return true; // already open
        LeaderboardPopup::Rename rename;
        // Only a world board gets a rename function; for others the popup receives an empty one.
        if (view.world)
            rename = [](const std::string& name) {
                // Looked up on each rename, so a client that is gone by then gives false.
                HalyardSDK::OnlineClient* online = HalyardSDK::OnlineInbox::Client();
                return online && online->SetName(name);
            };
        LeaderboardPopup* popup = LeaderboardPopup::Build(g_layer->parent, view, std::move(rename));
        g_layer->Show(popup, 0);
        return true;
    });
}

bool LeaderboardScreenReady() {
    return g_layer && !g_layer->IsDestroyed() && g_layer->parent;
}
