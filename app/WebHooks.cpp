// What the page can ask the game in a browser (its tests read the saves through it).
#ifdef __EMSCRIPTEN__
#include "app/WebHooks.h"
#include "engine/prefs/PrefsStore.h"
#include "scenes/GameScenes.h"
#include <cmath>
#include <cstring>
#include <emscripten.h>

// EM_ASM's arguments are spelt $0, $1...
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

extern "C" void td_web_audio_deps(); // web/library.js: pulls in what SDL's audio uses

void WebFrameShown(long long frames) {
    if (frames == 1) {
        td_web_audio_deps();
        EM_ASM({ Module.tdFirstFrameMs = performance.now(); });
    }
    EM_ASM({ Module.tdFrames = $0; }, static_cast<double>(frames));
}

void WebStopped(const char* why) {
    EM_ASM(
        {
            if (Module.tdNotice)
                Module.tdNotice('The game stopped', [UTF8ToString($0)]);
            else if (Module.setStatus)
                Module.setStatus('The game stopped: ' + UTF8ToString($0));
        },
        why);
}

void WebExited(int code) {
    EM_ASM(
        {
            if (Module.tdExited) Module.tdExited($0);
        },
        code);
}

extern "C" {

// What this session's runs came to so far: "runs", "drifts" or "crashes"; -1 for another name.
EMSCRIPTEN_KEEPALIVE int td_run_count(const char* what) {
    if (!what) return -1;
    const RunSummary s = CollectRunSummary();
    if (std::strcmp(what, "runs") == 0) return s.runs;
    if (std::strcmp(what, "drifts") == 0) return s.drifts;
    if (std::strcmp(what, "crashes") == 0) return s.crashes;
    return -1;
}

// The saved number under key, or NaN when there is none (or it is text).
EMSCRIPTEN_KEEPALIVE double td_saved_number(const char* key) {
    td::PrefValue v;
    if (!key || !td::Prefs::HasCurrent() || !td::Prefs::Current().Find(key, v)) return std::nan("");
    if (const int* i = std::get_if<int>(&v)) return *i;
    if (const float* f = std::get_if<float>(&v)) return *f;
    return std::nan("");
}
}
#endif
