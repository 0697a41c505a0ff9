#pragma once
// The "pin" sprite: a disc with a ring around it, white so the pin's colour tints it.
void RegisterPinSprite();
