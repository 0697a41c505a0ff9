#pragma once
// The size of the game picture in screen pixels (the 9:16 view inside the
// window or the headless surface). The render system keeps it current; without
// one it is the default portrait size.

namespace td {

class Screen {
public:
    static int Width();
    static int Height();
    static float Aspect() { return static_cast<float>(Width()) / static_cast<float>(Height()); }
    static void SetSize(int w, int h);

    static constexpr int kDefaultWidth = 540;
    static constexpr int kDefaultHeight = 960;
};

} // namespace td
