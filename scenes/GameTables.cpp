/*
 * Registers the layers on every call but the sprites only on the first, because the initialiser of
 * a static local runs just once.
 */
#include "scenes/GameTables.h"
#include "common/GameLayers.h"
#include "engine/render/SpriteFactory.h"
#include "feedback/CoinSprite.h"
#include "scenes/HudParts.h"
#include "scenes/LevelHud.h"
#include "track/PinSprite.h"

void RegisterGameTables() {
    GameLayers::Register();
    static const bool sprites = [] {
        RegisterCoinSprite();
        RegisterPinSprite();
        RegisterLevelHudSprites();
        hud::RegisterHudSprites();
        return true;
    }();
    (void)sprites;
}
