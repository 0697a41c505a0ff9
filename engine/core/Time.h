#pragma once
// Engine time. Read through td::Time:: from anywhere on the main thread.

namespace td {

struct TimeState {
    float deltaTime = 0;          // scaled frame delta (the fixed step while a physics step runs)
    float unscaledDeltaTime = 0;  // real frame delta
    float fixedDeltaTime = 0.02f; // physics step length in game time
    float timeScale = 1;
    float maximumDeltaTime = 1.0f / 3.0f; // a frame never counts for more than this
    int maxStepsPerFrame = 8;             // physics steps per frame before the backlog is dropped
    double time = 0;                      // game time since start
    double unscaledTime = 0;
    double fixedTime = 0;
    float accumulator = 0;
    long long frameCount = 0;
    bool inFixedStep = false;
    float frameDelta = 0; // the scaled frame delta, kept while deltaTime shows the fixed step
};

class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float dt);
    static float timeScale();
    static void SetTimeScale(float s);
    static double time();
    static double unscaledTime();
    static long long frameCount();
    static TimeState& State();
};

} // namespace td
