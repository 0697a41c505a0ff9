#pragma once
#include <cstdint>
#include <string>

struct Options {
    bool headless = false;
    int frames = -1; // -1: until the window closes (headless: 600)
    bool seedSet = false;
    std::uint64_t seed = 0;
    std::string dataDir;
    bool prefsDump = false;
    std::string scene;
    std::string screenshot;
    int screenshotEvery = 0; // also save FILE-NNNNN.png every this many frames
    int windowW = 540, windowH = 960;
    bool mute = false;
    bool autopilot = false;
    int autopilotNoiseMs = 0;
    std::string assets;
    bool help = false;
};

// False with a message for an unknown option or a bad value.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();
