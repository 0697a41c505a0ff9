#pragma once
// The full-screen effects applied to the world picture before the UI is drawn
// over it. The game holds the render system's instance and sets its fields.

namespace td {

struct PostEffects {
    // 0 switches bloom off; 1 is the strong glow of fever mode.
    float bloomIntensity = 0;
    // How sharply bloom picks the bright parts: the picture is raised to this
    // power (2..4) before blurring, so dark backgrounds stay out of the glow.
    int bloomPower = 3;
    // Blends each frame with the previous ones (the speed blur of a level transition).
    bool motionBlur = false;
    // Share of the previous picture kept each frame while motion blur is on, 0..0.95.
    float frameBlending = 0.6f;
};

} // namespace td
