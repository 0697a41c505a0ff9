#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    int frames = -1; // -1: until the window closes (headless: 600)
    bool seedSet = false;
    std::uint64_t seed = 0;
    std::string dataDir;
    bool prefsDump = false;
    std::string scene;
    std::string screenshot;
    int screenshotEvery = 0;          // also save FILE-NNNNN.png every this many frames
    int windowW = 540, windowH = 960; // headless picture; a window without --window fits the display
    bool windowSet = false;
    bool mute = false;
    bool autopilot = false;
    int autopilotNoiseMs = 0;
    std::string assets;
    double seconds = -1;             // simulated seconds to run (wins over --frames); -1: not given
    std::string report;              // write the run summary here as JSON
    std::string open;                // a screen or popup to open after start-up ("list": print the names)
    double clockOffsetDays = 0;      // moves the game's clock
    std::string ads;                 // options of the simulated ad network, as given
    std::vector<std::string> remote; // remote configuration values key=value, in order
    bool analyticsOff = false;
    bool gamesOffline = false;
    bool autopilotDecline = false;    // the autopilot declines every offer (continues, bonuses)
    bool draw = false;                // headless: draw every frame, not only those saved as pictures
    int level = -1;                   // a level to play (0-based index into the level list); -1: none
    std::string recordDir;            // also write every run of the session here
    std::string replay;               // a replay to play back
    std::string poseTrace;            // write every frame's pose digest of all bodies here
    std::string verify;               // a replay to re-simulate; prints the verdict and exits
    int ghost = -1;                   // --ghost: 1 on, 0 off, -1 the stored setting
    std::vector<std::string> actions; // --do: player actions to run in order once start-up settles
    std::string audioOut;             // also write the game's mixed sound to this WAV file
    std::string server;               // --server URL ("off": forget the stored one)
    std::string lang;                 // the language of this run ("": the stored or the system's)
    bool reduceFlashing = false;      // this run: no full-screen flashes, softer bloom, no fever strobe
    bool noShake = false;             // this run: the camera never shakes
    bool help = false;
};

// False with a message for an unknown option or a bad value.
bool ParseOptions(int argc, char** argv, Options& out, std::string& error);
const char* Usage();
