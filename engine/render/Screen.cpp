/*
 * Holds one picture size for the whole process; width and height change together, and non-positive
 * sizes are ignored.
 */
#include "engine/render/Screen.h"

namespace td {

namespace {
int g_w = Screen::kDefaultWidth;
int g_h = Screen::kDefaultHeight;
} // namespace

int Screen::Width() {
    return g_w;
}
int Screen::Height() {
    return g_h;
}
void Screen::SetSize(int w, int h) {
    if (w > 0 && h > 0) {
        g_w = w;
        g_h = h;
    }
}

} // namespace td
