#pragma once
// The leaderboard screen of the desktop games service: the best scores (top 20) and
// the player's own rank, or a note when the player is not signed in.
#include "platform/GamesService.h"
#include "ui/PopupBase.h"

namespace td {
class SceneObject;
}

namespace CorvidGames::Popup {

class LeaderboardPopup : public PopupBase {
public:
    std::string ScreenName() const override { return "leaderboard"; }
    // Builds the popup under `parent` (inactive: PopupManager::Show reveals it).
    static LeaderboardPopup* Build(td::SceneObject* parent, const HalyardSDK::LeaderboardView& view);
    // The line above the list: "YOUR RANK #3  ·  BEST 42", or why there is none.
    static std::string RankLine(const HalyardSDK::LeaderboardView& view);
};

} // namespace CorvidGames::Popup
