#pragma once
// The economy's part of the game scene: the popup layer with its dimmed
// backdrop, the offline earnings handler, the host that ties upgrades and
// offline earnings together, and the start screen's UPGRADES button (the menu's
// own when it gives one).
namespace td {
class Engine;
class UiButton;
} // namespace td
namespace CorvidGames {
class EconomyHost;
namespace Economy {
class Currency;
}
namespace Upgrade {
struct UpgradeContent;
}
} // namespace CorvidGames
class StartMenu;

CorvidGames::EconomyHost* BuildEconomyScreens(td::Engine& engine, StartMenu& start,
                                              CorvidGames::Economy::Currency* currency,
                                              const CorvidGames::Upgrade::UpgradeContent& content,
                                              bool autopilot, td::UiButton* menuUpgradesButton = nullptr);
// "upgrades" and "offline" for --open.
void RegisterEconomyScreens();
