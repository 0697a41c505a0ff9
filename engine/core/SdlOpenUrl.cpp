/*
 * Opens a URL through SDL; the view is copied first because SDL needs a null-terminated string.
 */
#include "engine/core/OpenUrl.h"
#include <SDL.h>

namespace td {

bool OpenUrl(std::string_view url, std::string& error) {
    const std::string u(url);
    if (SDL_OpenURL(u.c_str()) == 0) return true;
    const char* why = SDL_GetError();
    error = why && *why ? why : "the system could not open it";
    return false;
}

} // namespace td
