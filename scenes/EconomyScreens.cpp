/*
 * Builds the economy's widgets for the game scene and ties them to one EconomyHost.
 * BuildEconomyScreens takes the upgrades button it is given, or makes one on a canvas that fades
 * out when the start menu closes. It then lays out the popup layer, makes that layer's
 * PopupManager the main one, and hands the host its pointers to the currency, the offline handler,
 * the popup parent and the button. RegisterEconomyScreens looks the host up at the moment a screen
 * is asked for, so it holds no pointer to a scene.
 */
#include "scenes/EconomyScreens.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "framework/ScreenDirectory.h"
#include "progress/OfflineEarningsHandler.h"
#include "progress/UpgradeManager.h"
#include "ui/PopupManager.h"
#include "ui/StartMenu.h"
#include "ui/economy/EconomyHost.h"
#include "ui/economy/EconomyLook.h"

using namespace td;
using CorvidGames::EconomyHost;

namespace {

// Lower than the popups' order, so an open popup and its veil cover the start button.
constexpr int kButtonsOrder = 4;
constexpr int kPopupsOrder = 6; // under the coin counter (10): the balance stays in sight

UiButton* UpgradesButton(SceneObject* parent) {
    UiButton* b = UiBuild::NewButton(parent, "Upgrades", "menu.upgrades", {460, 132},
                                     CorvidGames::EconomyLook::kViolet, Color::White(), 50);
    b->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 150}, {460, 132});
    if (auto* img = b->Object().GetComponent<UiImage>()) img->SetShadow(Color{0, 0, 0, 0.3f}, {0, -8}, 14);
    UiText* label = UiBuild::LabelOf(b);
    // Moved 30 right to make room for the icon: centred at -140 and 50 wide, that one covers -165
    // to -115 of a button reaching from -230 to 230.
    label->GetRect()->SetAnchoredPosition({30, 0});
    UiImage* icon = UiBuild::NewImage(&b->Object(), "Icon", Color::White(), {50, 50});
    icon->SetSprite(SpriteFactory::Instance().Get("icon_arrow"));
    icon->SetPreserveAspect(true);
    icon->SetRaycastTarget(false);
    icon->Object().SetLocalRotation(90);
    icon->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, {-140, 0}, {50, 50});
    return b;
}

} // namespace

EconomyHost* BuildEconomyScreens(Engine& e, StartMenu& start, CorvidGames::Economy::Currency* currency,
                                 const CorvidGames::Upgrade::UpgradeContent& content, bool autopilot,
                                 UiButton* menuUpgradesButton) {
    // A button passed in is used as it is: no StartButtons canvas is made and nothing is added to
    // start.Closing, so hiding it stays with its owner.
    UiButton* upgrades = menuUpgradesButton;
    if (!upgrades) {
        // The start screen's own button: it fades with the menu when the run starts.
        Canvas* buttons = UiBuild::NewCanvas(e, "StartButtons", kButtonsOrder);
        auto* group = buttons->Object().AddComponent<UiGroup>();
        upgrades = UpgradesButton(&buttons->Object());
        SceneObject* buttonsObj = &buttons->Object();
        start.Closing.Add([group, buttonsObj] {
            // Goes off before the fade begins, so a button that is still half visible takes no
            // taps during those 0.3 seconds. The object itself is switched off only once the tween
            // completes.
            group->SetBlocksRaycasts(false);
            Tween::Value(buttonsObj, 1.0f, 0.0f, 0.3f)
                .SetOnUpdate([group](float a) { group->SetAlpha(a); })
                .SetOnComplete([buttonsObj] { buttonsObj->SetActive(false); });
        });
    }

    // The popup layer: a dark veil behind the open popups, then the popups.
    Canvas* canvas = UiBuild::NewCanvas(e, "Popups", kPopupsOrder);
    SceneObject* root = &canvas->Object();
    UiImage* dark = UiBuild::NewImage(root, "DarkBackdrop", Color::Hex(0x0B0D1A), {});
    dark->GetRect()->Stretch();
    dark->Object().SetActive(false);
    UiRect* popups = UiBuild::NewStretched(root, "PopupParent");
    auto* pm = e.CreateObject("PopupManager", root)->AddComponent<CorvidGames::Popup::PopupManager>();
    pm->parent = &popups->Object();
    pm->darkBackground = dark;
    pm->bgType = CorvidGames::Popup::PopupBackgroundType::WithDarkBG;
    // The game's own layer: the menus' and the run's popups open here, not on the shop's,
    // the forms' or the leaderboard's layer.
    CorvidGames::Popup::PopupManager::SetMain(pm);

    SceneObject* hostObj = e.CreateObject("Economy", root);
    auto* offline = hostObj->AddComponent<CorvidGames::OfflineEarningsHandler>();
    offline->SetMinimumSecondsToShowPanel(content.minimumSecondsToShowPanel);
    offline->AnimTime = content.offlineAnimTime;
    auto* host = hostObj->AddComponent<EconomyHost>();
    host->currency = currency;
    host->offline = offline;
    // The same object as pm->parent, so what the host opens lies over the same veil as the other
    // popups.
    host->popupParent = &popups->Object();
    host->upgradesButton = upgrades;
    host->autopilot = autopilot;
    return host;
}

// Both openers return false when there is no current host, so asking for a screen before the
// economy is built fails quietly.
void RegisterEconomyScreens() {
    CorvidGames::ScreenDirectory::Register("upgrades", [] {
        EconomyHost* host = EconomyHost::Current();
        return host && host->OpenUpgrades();
    });
    CorvidGames::ScreenDirectory::Register("offline", [] {
        EconomyHost* host = EconomyHost::Current();
        return host && host->OpenOffline();
    });
}
