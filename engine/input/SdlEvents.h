#pragma once
// The SDL driver of platform events: translates SDL's events into the engine's
// PlatformEvent, and reads them from SDL's queue. The only place input code
// meets SDL.
#include "engine/core/PlatformEvent.h"
#include <cstdint>

union SDL_Event;

namespace td {

// Maps an SDL key code (SDL_Keycode) to a Key; Key::None when unmapped.
Key KeyFromSdl(std::int32_t sdlKeycode);

// Stops SDL from turning touches into mouse events and the mouse into touches,
// so that one press is never counted twice. Call before SDL_Init.
void ApplySdlInputHints();

// What an SDL event says in the engine's words. Mouse events synthesized from
// touches, touches synthesized from the mouse, and mouse buttons other than
// the left one come out as None.
PlatformEvent FromSdlEvent(const SDL_Event& ev);

// Reads SDL's queue. Game controllers are opened as they are plugged in (those present at
// the start arrive as plugged in too) and closed when taken out; the left stick is read as
// four direction buttons, pressed past half way and let go under a third.
class SdlEventSource : public PlatformEventSource {
public:
    SdlEventSource() = default;
    ~SdlEventSource() override;
    SdlEventSource(const SdlEventSource&) = delete;
    SdlEventSource& operator=(const SdlEventSource&) = delete;

    bool Poll(PlatformEvent& out) override;
    // Starts SDL's game controller support (Poll does it on its first call).
    bool OpenControllers();
    int OpenControllerCount() const;

private:
    static constexpr int kMaxPads = 4;
    struct Pad {
        void* controller = nullptr; // SDL_GameController
        std::int32_t id = -1;       // SDL's instance id
        bool dir[4] = {};           // the stick pressed up, down, left, right
    };
    Pad* PadOf(std::int32_t id);
    bool Stick(const SDL_Event& ev, PlatformEvent& out);

    Pad pads_[kMaxPads];
    bool started_ = false, failed_ = false;
    // The stick may move two directions at once: the second waits here.
    PlatformEvent pending_[4];
    int pendingCount_ = 0;
};

} // namespace td
