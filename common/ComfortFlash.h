#pragma once
// A bright flash effect (a crash, the finish fireworks) that stays dark while the player has
// asked for reduced flashing. Sits on the flash's object and switches its renderer.
#include "common/PlayerSettings.h"
#include "engine/core/Component.h"
#include "engine/render/Renderer.h"

class ComfortFlash : public td::Component {
public:
    td::Renderer* flash = nullptr;

    void Update() override {
        if (flash) {
            const bool allowed = !PlayerSettings::ReduceFlashing();
            if (flash->td::Component::Enabled() != allowed) flash->SetEnabled(allowed);
        }
    }
};
