#pragma once
// The upgrades screen as a popup: the header, the tab row and the detail panel
// of the UpgradeHandler, and the tutorial's mask over the upgrade button.
#include "ui/PopupBase.h"

namespace td {
class SceneObject;
}

namespace CorvidGames::Upgrade {
class UpgradeHandler;
}

namespace CorvidGames::Popup {

class PopupUpgrades : public PopupBase {
public:
    std::string ScreenName() const override { return "upgrades"; }
    Upgrade::UpgradeHandler* handler = nullptr;

    // Builds the screen, inactive, under `parent`, with one tab per item of the upgrade manager.
    static PopupUpgrades* Build(td::SceneObject* parent);
};

} // namespace CorvidGames::Popup
