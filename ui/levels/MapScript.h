#pragma once
// The level map: terrain pieces on the ground around a level's track (dunes,
// sand tiles, wetlands, jungle, a village), shown only in level mode. The
// pieces lie still on the ground and wrap round the view, so the country never
// runs out however far the level goes; the road is drawn over them.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include <vector>

namespace td {
class Engine;
class SpriteRenderer;
} // namespace td

class MapScript : public td::Component {
public:
    // The repeating tile of ground around the camera (wider and taller than any view).
    static constexpr float kTileW = 22.0f, kTileH = 32.0f;

    std::vector<td::SpriteRenderer*> mapItems;
    std::vector<td::SpritePtr> deserts, sandTiles, wetlands, jungles, cunzhuang;

    // The map's object with its pieces (given the map's own sprites) and its five sets.
    static MapScript* Build(td::Engine& e, int items = 28);

    // The set for a level: 1 deserts, 2 sand tiles, 3 wetlands, 4 jungles, 5 the village; null
    // for any other level (the map keeps its own sprites).
    const std::vector<td::SpritePtr>* SetFor(int level) const;
    // Every map item gets a sprite drawn at random from the set.
    void UpdateMapSprite(const std::vector<td::SpritePtr>& set);
    // A piece's place for a camera at `camera`: fixed on the ground, wrapped into the tile.
    static td::Vec2 Place(td::Vec2 base, td::Vec2 camera);

    void Start() override;
    void LateUpdate() override;

private:
    std::vector<td::Vec2> bases_;
};
