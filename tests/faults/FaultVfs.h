#pragma once
// A fault injector of our own for the save store: a SQLite VFS laid over the default one
// that counts the writes reaching the store's files (the database, its write-ahead log and
// its journal, not the shared index) and, as asked, fails write N and the ones after it with
// a full disk, or kills the process just before write N.
#include <csignal>
#include <cstring>
#include <sqlite3.h>

namespace fault {

struct Plan {
    long failAt = 0;    // 1-based; 0: no write fails
    long failCount = 1; // writes failed from failAt on; -1: all of them
    long killAt = 0;    // 1-based; 0: never
};

namespace detail {

struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool store;
};

inline sqlite3_vfs*& Real() {
    static sqlite3_vfs* real = nullptr;
    return real;
}
inline Plan& Current() {
    static Plan plan;
    return plan;
}
inline long& Seen() {
    static long seen = 0;
    return seen;
}

inline sqlite3_file* R(sqlite3_file* f) {
    return reinterpret_cast<File*>(f)->real;
}

inline int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    if (reinterpret_cast<File*>(f)->store) {
        const long n0 = ++Seen();
        const Plan& p = Current();
        if (p.killAt > 0 && n0 == p.killAt) std::raise(SIGKILL);
        if (p.failAt > 0 && n0 >= p.failAt && (p.failCount < 0 || n0 < p.failAt + p.failCount))
            return SQLITE_FULL;
    }
    return R(f)->pMethods->xWrite(R(f), data, n, at);
}

inline const sqlite3_io_methods* Methods() {
    static const sqlite3_io_methods m = {
        3,
        [](sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); },
        [](sqlite3_file* f, void* d, int n, sqlite3_int64 at) {
            return R(f)->pMethods->xRead(R(f), d, n, at);
        },
        &Write,
        [](sqlite3_file* f, sqlite3_int64 size) { return R(f)->pMethods->xTruncate(R(f), size); },
        [](sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return R(f)->pMethods->xFileSize(R(f), size); },
        [](sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); },
        [](sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); },
        [](sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); },
        [](sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); },
        [](sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
            return R(f)->pMethods->xShmMap(R(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) {
            return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
        },
        [](sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); },
        [](sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); },
        [](sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
            return R(f)->pMethods->xFetch(R(f), at, n, out);
        },
        [](sqlite3_file* f, sqlite3_int64 at, void* p) { return R(f)->pMethods->xUnfetch(R(f), at, p); },
    };
    return &m;
}

inline int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->store = name && std::strstr(name, "prefs.sqlite3") && !std::strstr(name, "-shm");
    const int rc = Real()->xOpen(Real(), name, file->real, flags, outFlags);
    // The default files here are all of the third version, as the methods above assume.
    file->base.pMethods = rc == SQLITE_OK && file->real->pMethods ? Methods() : nullptr;
    return rc;
}

} // namespace detail

// Lays the injector over the default VFS (once per process) and sets the plan; the count
// starts again from 0.
inline void Arm(const Plan& plan) {
    using namespace detail;
    static sqlite3_vfs vfs;
    if (!Real()) {
        Real() = sqlite3_vfs_find(nullptr);
        vfs = *Real();
        vfs.zName = "td-faults";
        vfs.szOsFile = static_cast<int>(sizeof(File)) + Real()->szOsFile;
        vfs.pNext = nullptr;
        vfs.xOpen = &Open;
        vfs.xDelete = [](sqlite3_vfs*, const char* n, int sync) { return Real()->xDelete(Real(), n, sync); };
        vfs.xAccess = [](sqlite3_vfs*, const char* n, int flags, int* out) {
            return Real()->xAccess(Real(), n, flags, out);
        };
        vfs.xFullPathname = [](sqlite3_vfs*, const char* n, int size, char* out) {
            return Real()->xFullPathname(Real(), n, size, out);
        };
        vfs.xRandomness = [](sqlite3_vfs*, int n, char* out) { return Real()->xRandomness(Real(), n, out); };
        vfs.xSleep = [](sqlite3_vfs*, int us) { return Real()->xSleep(Real(), us); };
        vfs.xCurrentTime = [](sqlite3_vfs*, double* t) { return Real()->xCurrentTime(Real(), t); };
        vfs.xGetLastError = [](sqlite3_vfs*, int n, char* out) {
            return Real()->xGetLastError(Real(), n, out);
        };
        vfs.xCurrentTimeInt64 = [](sqlite3_vfs*, sqlite3_int64* t) {
            return Real()->xCurrentTimeInt64(Real(), t);
        };
        sqlite3_vfs_register(&vfs, 1);
    }
    Current() = plan;
    Seen() = 0;
}

// Store writes since the last Arm.
inline long Writes() {
    return detail::Seen();
}

} // namespace fault
