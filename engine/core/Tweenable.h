#pragma once
// What size, colour and alpha tweens drive on a scene object: the first
// component implementing the interface.
#include "engine/core/Math.h"

namespace td {

class ISizable {
public:
    virtual ~ISizable() = default;
    virtual Vec2 GetSize() const = 0;
    virtual void SetSize(Vec2 size) = 0;
};

class IColorable {
public:
    virtual ~IColorable() = default;
    virtual Color GetColor() const = 0;
    virtual void SetColor(Color c) = 0;
};

} // namespace td
