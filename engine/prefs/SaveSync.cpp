/*
 * One flag links the store's writes to the browser copy: a write sets it, a started copy clears
 * it, and a failed copy sets it again.
 */
#include "engine/prefs/SaveSync.h"
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace td {

namespace {
bool g_written = false;
} // namespace

#ifdef __EMSCRIPTEN__
extern "C" {
// Called back by the page when a copy has finished.
EMSCRIPTEN_KEEPALIVE void td_save_sync_done(int ok) {
    if (!ok) g_written = true; // try again with the next batch
}
}
#endif

void NoteSaveWritten() {
    g_written = true;
}

void SyncSavesIfWritten() {
#ifdef __EMSCRIPTEN__
    if (!g_written) return;
    // The false passed to syncfs copies memory out to IndexedDB; true would load the other way.
    const int started = EM_ASM_INT({
        if (Module.tdSyncing) return 0;
        Module.tdSyncing = true;
        FS.syncfs(
            false, function(err) {
                // Cleared on failure too, or no later copy could start.
                Module.tdSyncing = false;
                if (err)
                    console.error('tetherdrift: the saves could not be written to this browser: ' + err);
                else
                    Module.tdSaveSyncs = (Module.tdSaveSyncs || 0) + 1;
                _td_save_sync_done(err ? 0 : 1);
            });
        return 1;
    });
    // Clearing it after a refused start would lose track of writes made during the running copy.
    if (started) g_written = false;
#else
    g_written = false;
#endif
}

} // namespace td
