#pragma once
// Builds the main menu's buttons over the start screen: the side columns (settings,
// feedback, the leaderboard, upgrades, daily rewards, the best score), the bottom row
// (missions, market, endless and level mode) and the top bar. A button whose screen is
// not in the game is left out.
namespace td {
class Engine;
class UiButton;
} // namespace td
namespace CorvidGames::Economy {
class Currency;
}
class MenuButtons;
class StartMenu;

struct MainMenu {
    MenuButtons* buttons = nullptr;
    td::UiButton* upgrades = nullptr; // opened by the economy host
};

MainMenu BuildMainMenu(td::Engine& engine, StartMenu& start, CorvidGames::Economy::Currency* currency,
                       int sortOrder = 5);
