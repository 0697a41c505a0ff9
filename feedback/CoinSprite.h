#pragma once
// The "coin" sprite: a gold coin with rim, star and glint, painted in its own colours.
void RegisterCoinSprite();
