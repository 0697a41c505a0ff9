// The program: reads the command line, opens the store, picks the backends and
// runs the frame loop.
#include "app/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/PrefsStore.h"
#include "scenes/SceneRegistry.h"
#include <chrono>
#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    Options opt;
    std::string error;
    if (!ParseOptions(argc, argv, opt, error)) {
        std::fprintf(stderr, "tetherdrift: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (opt.help) {
        std::fputs(Usage(), stdout);
        return 0;
    }

    std::unique_ptr<td::Prefs> prefs = td::Prefs::OpenDefault(opt.dataDir);
    if (opt.prefsDump) {
        td::DumpPrefs(*prefs, std::cout);
        return 0;
    }
    td::Prefs::SetCurrent(prefs.get());

    std::uint64_t seed =
        opt.seedSet ? opt.seed
                    : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    td::Random::InitState(seed);

    td::Engine engine;
    RegisterAllScenes(engine);
    if (!opt.scene.empty() && !engine.LoadSceneAdditive(opt.scene)) {
        std::fprintf(stderr, "tetherdrift: unknown scene \"%s\"\n", opt.scene.c_str());
        return 2;
    }

    int frames = opt.frames >= 0 ? opt.frames : 600;
    for (int i = 0; i < frames; ++i)
        engine.Tick(1.0f / 60.0f);
    engine.SendApplicationQuit();
    return 0;
}
