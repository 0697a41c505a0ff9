#pragma once
// Spins the police car's light picture: one full turn a second, for as long as
// it lives.
#include "framework/VexBehaviour.h"

namespace td {
class UiImage;
}

class Policecarlight : public CorvidGames::VexBehaviour {
public:
    td::UiImage* image = nullptr;
    void Start() override;
};
