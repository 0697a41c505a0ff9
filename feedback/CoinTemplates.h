#pragma once
// The pooled coin objects, built by code: the flying coin icon of the payouts,
// the coin pickup that lies on the road and the falling coin piece of screens.
#include "framework/ObjectPooler.h"

namespace td {
class SceneObject;
}

namespace CoinTemplates {

td::SceneObject* BuildRubyIcon(td::SceneObject* parent);
td::SceneObject* BuildRubyItem(td::SceneObject* parent);
td::SceneObject* BuildUIRubyPiece(td::SceneObject* parent);

// A payout flies at most 50 icons; pickups lie up to six to a straight on a few straights at once.
void AddCoinPoolEntries(CorvidGames::ObjectPooler& pool);

} // namespace CoinTemplates
