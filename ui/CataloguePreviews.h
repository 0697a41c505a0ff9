#pragma once
// Paints the pictures the catalogue records name (every car's normal and
// fever picture, every road skin's market preview) once at start-up, so
// market and reward screens can look them up by name in the sprite factory.
#include "market/CarVaryGroup.h"

void PaintCataloguePreviews(const CarVaryGroup& cars, const CarVaryGroup& roads);
