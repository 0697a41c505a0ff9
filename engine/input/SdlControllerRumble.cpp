/*
 * Drives the rumble of one game controller through SDL. HasController and Rumble both go through
 * Find, which starts SDL's controller subsystem on first use, keeps the open controller while it
 * stays attached and otherwise opens the first one available. A controller plugged in later is
 * therefore found by the next call.
 */
#include "engine/core/Log.h"
#include "engine/input/ControllerRumble.h"
#include <SDL.h>
#include <string>

namespace td {

ControllerRumble::~ControllerRumble() {
    if (controller_) SDL_GameControllerClose(static_cast<SDL_GameController*>(controller_));
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool ControllerRumble::Find() {
    if (failed_) return false;
    if (!subsystem_) {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            Log::Warning(std::string("No game controller support, so no rumble: ") + SDL_GetError());
            // Remembered so that a failed start is logged once and not tried again.
            failed_ = true;
            return false;
        }
        subsystem_ = true;
    }
    auto* c = static_cast<SDL_GameController*>(controller_);
    if (c && SDL_GameControllerGetAttached(c)) return true;
    if (c) SDL_GameControllerClose(c);
    controller_ = nullptr;
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        if (SDL_GameController* opened = SDL_GameControllerOpen(i)) {
            controller_ = opened;
            return true;
        }
    }
    return false;
}

bool ControllerRumble::HasController() {
    return Find();
}

bool ControllerRumble::Rumble(std::uint16_t strong, std::uint16_t weak, std::uint32_t ms) {
    if (!Find()) return false;
    // SDL returns 0 when the rumble was started.
    return SDL_GameControllerRumble(static_cast<SDL_GameController*>(controller_), strong, weak, ms) == 0;
}

} // namespace td
