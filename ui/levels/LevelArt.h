#pragma once
// The pictures of the level screens, painted on first use: the four cups (none,
// bronze, silver, gold), the star badges of the level list (0 to 3 stars), the
// gift box (shut and open) and the terrain pieces the level map is dressed with.
#include "engine/render/Sprite.h"
#include <string>
#include <vector>

namespace LevelArt {

// Cup by medal: 0 none, 1 bronze, 2 silver, 3 gold (the end panel's cupList order).
td::SpritePtr Cup(int index);
// Badge of 0 to 3 stars (the level button's starSprites order).
td::SpritePtr Stars(int count);
td::SpritePtr GiftBox(bool open);

// The terrain sets of the level map.
enum class Terrain { Deserts, SandTiles, Wetlands, Jungles, Villages, Meadows };
std::vector<td::SpritePtr> TerrainSet(Terrain set);

} // namespace LevelArt
