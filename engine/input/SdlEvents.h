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

class SdlEventSource : public PlatformEventSource {
public:
    bool Poll(PlatformEvent& out) override;
};

} // namespace td
