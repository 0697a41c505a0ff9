#pragma once
// The leaderboard screen: this device's board (the best scores, top 20, and the player's own rank,
// or a note when the player is not signed in), or with a game server the world board: the top 50
// and the player's own place in a scrolling list, and the player's name, which can be changed there.
#include "platform/GamesService.h"
#include "ui/PopupBase.h"
#include <functional>
#include <string>

namespace td {
class SceneObject;
}

namespace CorvidGames::Popup {

class LeaderboardPopup : public PopupBase {
public:
    std::string ScreenName() const override { return "leaderboard"; }
    // Asks for a new name on the world board; false when the name is not one the board takes.
    using Rename = std::function<bool(const std::string&)>;
    // Builds the popup under `parent` (inactive: PopupManager::Show reveals it). A world board
    // with `rename` gets the name field.
    static LeaderboardPopup* Build(td::SceneObject* parent, const HalyardSDK::LeaderboardView& view,
                                   Rename rename = {});
    // The characters a name on the world board may have: letters, digits, space, '-' and '_'.
    static bool NameCharacter(char32_t c);
    // The line above the list: "YOUR RANK #3  ·  BEST 42", or why there is none.
    static std::string RankLine(const HalyardSDK::LeaderboardView& view);
};

} // namespace CorvidGames::Popup
