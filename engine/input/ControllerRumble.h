#pragma once
// Rumble on the first connected game controller. The controller is looked up on
// demand, so one plugged in while the game runs is found at the next call;
// without one every call answers false and does nothing.
#include <cstdint>

namespace td {

class ControllerRumble {
public:
    ControllerRumble() = default;
    ~ControllerRumble();
    ControllerRumble(const ControllerRumble&) = delete;
    ControllerRumble& operator=(const ControllerRumble&) = delete;

    // Strong (low-frequency) and weak (high-frequency) motor intensities for ms milliseconds.
    bool Rumble(std::uint16_t strong, std::uint16_t weak, std::uint32_t ms);
    bool HasController();

private:
    bool Find();
    void* controller_ = nullptr; // SDL_GameController
    bool subsystem_ = false;
    bool failed_ = false;
};

} // namespace td
