#pragma once
// The looks of the special car types, added to a car object built for its type:
// the police car's roof light and sparks, the bat car's neon and arrows, the
// pink car's beating overlay and hue pulse, the rainbow car's hue cycle, and
// the fire, light and red-light emitters of the plain cars that carry them.
#include "common/SharedTypes.h"

namespace td {
class Engine;
}
class Car;

void DressSpecialCar(td::Engine& e, Car& car, CarTypes type);
