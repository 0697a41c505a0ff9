#pragma once
// The gameplay input as the game's lower folders see it: is the screen being
// touched. The input manager installs itself as the source; until it does, the
// screen reads as untouched.
class TouchInput {
public:
    virtual ~TouchInput() = default;
    virtual bool ScreenTouching() const = 0;

    // The installed source, or one that is never touched.
    static const TouchInput& Current();
    static void Install(const TouchInput* source);
};
