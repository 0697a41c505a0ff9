#include "engine/prefs/SqlitePrefsBackend.h"
#include "engine/core/Log.h"
#include "engine/prefs/FileTime.h"
#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace td {
namespace {

// SQLite's memory comes from free lists of a few block sizes, filled as SQLite first asks and
// kept: once the first saves have sized them, saving or reading a value takes nothing from the heap
// (a drift that saves a streak must not allocate in the middle of play).
class SqliteHeap {
public:
    static void Install() {
        static std::once_flag once;
        std::call_once(once, [] {
            static const sqlite3_mem_methods methods{&Malloc,  &Free, &Realloc,  &Size,
                                                     &Roundup, &Init, &Shutdown, nullptr};
            // Refused when SQLite was already started by someone else; it then keeps its own.
            sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
        });
    }

private:
    // Block sizes 32, 48, 64, 96, ... up to 768 KiB, each counting a 16-byte header.
    static constexpr int kClasses = 30;
    static constexpr std::uint32_t kLarge = 0xffffffffu;
    struct alignas(16) Header {
        std::uint32_t cls;
        std::uint32_t capacity; // usable bytes after the header
        Header* next;           // while free
    };
    static std::size_t ClassSize(int c) { return (c % 2 ? 48u : 32u) << (c / 2); }
    static int ClassFor(std::size_t n) {
        for (int c = 0; c < kClasses; ++c)
            if (ClassSize(c) >= n + sizeof(Header)) return c;
        return -1;
    }
    static Header*& FreeList(int c) {
        static Header* lists[kClasses] = {};
        return lists[c];
    }
    static std::mutex& Lock() {
        static std::mutex m;
        return m;
    }
    static void* Malloc(int n) {
        if (n <= 0) return nullptr;
        const int c = ClassFor(static_cast<std::size_t>(n));
        Header* h = nullptr;
        if (c < 0) {
            h = static_cast<Header*>(std::malloc(sizeof(Header) + static_cast<std::size_t>(n)));
            if (!h) return nullptr;
            h->cls = kLarge;
            h->capacity = static_cast<std::uint32_t>(n);
            return h + 1;
        }
        {
            std::lock_guard<std::mutex> g(Lock());
            if ((h = FreeList(c))) FreeList(c) = h->next;
        }
        if (!h) {
            h = static_cast<Header*>(std::malloc(ClassSize(c)));
            if (!h) return nullptr;
            h->cls = static_cast<std::uint32_t>(c);
            h->capacity = static_cast<std::uint32_t>(ClassSize(c) - sizeof(Header));
        }
        return h + 1;
    }
    static void Free(void* p) {
        if (!p) return;
        Header* h = static_cast<Header*>(p) - 1;
        if (h->cls == kLarge) {
            std::free(h);
            return;
        }
        std::lock_guard<std::mutex> g(Lock());
        h->next = FreeList(static_cast<int>(h->cls));
        FreeList(static_cast<int>(h->cls)) = h;
    }
    static void* Realloc(void* p, int n) {
        if (!p) return Malloc(n);
        Header* h = static_cast<Header*>(p) - 1;
        if (n > 0 && static_cast<std::uint32_t>(n) <= h->capacity && h->cls != kLarge) return p;
        void* q = Malloc(n);
        if (!q) return nullptr;
        std::memcpy(q, p, std::min<std::size_t>(h->capacity, static_cast<std::size_t>(n)));
        Free(p);
        return q;
    }
    static int Size(void* p) { return p ? static_cast<int>((static_cast<Header*>(p) - 1)->capacity) : 0; }
    static int Roundup(int n) {
        const int c = ClassFor(static_cast<std::size_t>(n));
        return c < 0 ? n : static_cast<int>(ClassSize(c) - sizeof(Header));
    }
    static int Init(void*) { return SQLITE_OK; }
    static void Shutdown(void*) {}
};

// Long enough to ride out a second instance committing a write, short enough not to stall a frame.
constexpr int kBusyTimeoutMs = 100;

const char* bindableText(std::string_view s) {
    // A null pointer would bind SQL NULL rather than an empty string.
    return s.data() ? s.data() : "";
}

SqliteOpenStatus classify(int rc) {
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
        return SqliteOpenStatus::Damaged;
    default:
        return SqliteOpenStatus::Failed;
    }
}

// Runs one statement to completion; `first` receives the first column of the first row.
int exec(sqlite3* db, const char* sql, std::string* first = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    bool gotRow = false;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (first && !gotRow) {
            const unsigned char* text = sqlite3_column_text(stmt, 0);
            first->assign(text ? reinterpret_cast<const char*>(text) : "");
        }
        gotRow = true;
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

class StatementReset {
public:
    explicit StatementReset(sqlite3_stmt* s) : s_(s) {}
    ~StatementReset() {
        sqlite3_reset(s_);
        // Bound text is not copied, so no pointer may outlive the call.
        sqlite3_clear_bindings(s_);
    }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    sqlite3_stmt* s_;
};

// True when new files can be made next to `path`.
bool folderWritable(const std::string& path) {
    std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (dir.empty()) dir = ".";
    return ::access(dir.c_str(), W_OK) == 0;
}

int integrityCheck(sqlite3* db, std::vector<std::string>& problems) {
    problems.clear();
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        problems.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Every problem the check found lies in an index, which REINDEX rebuilds from the table.
bool onlyIndexProblems(const std::vector<std::string>& problems) {
    if (problems.empty()) return false;
    for (const std::string& p : problems) {
        const bool index = (p.rfind("row ", 0) == 0 && p.find(" missing from index ") != std::string::npos) ||
                           p.rfind("wrong # of entries in index ", 0) == 0 ||
                           p.rfind("non-unique entry in UNIQUE index ", 0) == 0;
        if (!index) return false;
    }
    return true;
}

constexpr const char* kCreateKept =
    "CREATE TABLE IF NOT EXISTS prefs_kept (key TEXT NOT NULL, type TEXT, value, "
    "reason TEXT NOT NULL, kept_at TEXT NOT NULL)";

void bindRow(sqlite3_stmt* stmt, const StoredRow& r) {
    sqlite3_bind_text(stmt, 1, r.key.c_str(), static_cast<int>(r.key.size()), SQLITE_STATIC);
    sqlite3_bind_text(stmt, 2, r.type.c_str(), static_cast<int>(r.type.size()), SQLITE_STATIC);
    switch (r.storage) {
    case SQLITE_INTEGER:
        sqlite3_bind_int64(stmt, 3, r.integer);
        break;
    case SQLITE_FLOAT:
        sqlite3_bind_double(stmt, 3, r.real);
        break;
    case SQLITE_TEXT:
        sqlite3_bind_text(stmt, 3, r.bytes.c_str(), static_cast<int>(r.bytes.size()), SQLITE_STATIC);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(stmt, 3, r.bytes.data(), static_cast<int>(r.bytes.size()), SQLITE_STATIC);
        break;
    default:
        sqlite3_bind_null(stmt, 3);
    }
}

std::string columnBytes(sqlite3_stmt* stmt, int col) {
    const void* p = sqlite3_column_type(stmt, col) == SQLITE_BLOB ? sqlite3_column_blob(stmt, col)
                                                                  : sqlite3_column_text(stmt, col);
    const int n = sqlite3_column_bytes(stmt, col);
    return p ? std::string(static_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

// Reads the table row by row in rowid order. A damaged page stops a scan, so the scan starts
// again further on, stepping over ever larger gaps, until the rows run out.
bool salvageFrom(sqlite3* db, SalvagedRows& out) {
    // Lets SQLite read a file shorter than its header says (it refuses it otherwise). Nothing
    // is written through this connection.
    exec(db, "PRAGMA writable_schema=ON");
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT rowid, key, type, value FROM prefs WHERE rowid >= ?1 ORDER BY rowid",
                           -1, &stmt, nullptr) != SQLITE_OK)
        return false;
    std::unordered_map<std::string, std::size_t> at; // key -> index in out.rows
    sqlite3_int64 from = 1;
    sqlite3_int64 gap = 1;
    bool complete = true;
    for (int restarts = 0; restarts < 48; ++restarts) {
        sqlite3_bind_int64(stmt, 1, from);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const sqlite3_int64 rowid = sqlite3_column_int64(stmt, 0);
            StoredRow r;
            r.key = columnBytes(stmt, 1);
            r.type = columnBytes(stmt, 2);
            r.storage = sqlite3_column_type(stmt, 3);
            r.integer = sqlite3_column_int64(stmt, 3);
            r.real = sqlite3_column_double(stmt, 3);
            if (r.storage == SQLITE_TEXT || r.storage == SQLITE_BLOB) r.bytes = columnBytes(stmt, 3);
            auto [it, fresh] = at.try_emplace(r.key, out.rows.size());
            if (fresh) {
                out.rows.push_back(std::move(r));
            } else {
                // The later row is the later write.
                out.older.push_back(std::move(out.rows[it->second]));
                out.rows[it->second] = std::move(r);
            }
            from = rowid < INT64_MAX ? rowid + 1 : rowid;
            gap = 1;
        }
        sqlite3_reset(stmt);
        if (rc == SQLITE_DONE) break;
        complete = false;
        if (from > INT64_MAX - gap) break;
        from += gap;
        gap *= 2;
    }
    sqlite3_finalize(stmt);
    out.complete = complete;
    return true;
}

// Reads the rows of `bytes` written to a copy beside `path` (with a copy of the log when the
// header says the file uses one); the copy is removed again.
bool salvageFromCopy(const std::string& path, const std::string& bytes, bool withLog, SalvagedRows& out) {
    namespace fs = std::filesystem;
    const std::string copy = path + ".mending";
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(copy + suffix, ec);
    {
        std::ofstream o(copy, std::ios::binary | std::ios::trunc);
        if (!(o << bytes)) return false;
    }
    if (withLog && fs::exists(path + "-wal", ec)) fs::copy_file(path + "-wal", copy + "-wal", ec);
    bool ok = false;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) ==
        SQLITE_OK) {
        SalvagedRows rows;
        if (salvageFrom(db, rows) && !rows.rows.empty()) {
            out = std::move(rows);
            ok = true;
        }
    }
    sqlite3_close(db);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        fs::remove(copy + suffix, ec);
    return ok;
}

// A copy of the file whose header fields that make SQLite refuse it (format numbers, text
// encoding, vacuum settings, payload fractions) are set back to what this store writes. A
// header that is garbage throughout is written anew, for each page size the file's length
// allows; the pages behind it are often whole. The file itself is left as found.
bool salvageFromMendedCopy(const std::string& path, SalvagedRows& out) {
    namespace fs = std::filesystem;
    std::string bytes;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static constexpr char kMagic[] = "SQLite format 3";
    if (bytes.size() < 512) return false;
    const bool hadMagic = std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0;
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xff);
    };
    auto get32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    std::error_code ec;
    char mode = 0; // 2: the file uses a write-ahead log
    if (hadMagic) {
        const auto b18 = static_cast<unsigned char>(bytes[18]), b19 = static_cast<unsigned char>(bytes[19]);
        mode = (b18 == 2 || b19 == 2) ? 2 : 1;
    } else {
        mode = fs::exists(path + "-wal", ec) ? 2 : 1;
    }
    bytes[18] = bytes[19] = mode;
    bytes[21] = 64;
    bytes[22] = 32;
    bytes[23] = 32;
    if (get32(44) < 1 || get32(44) > 4) put32(44, 4); // schema format
    put32(48, 0);                                     // suggested cache size
    put32(52, 0);                                     // no auto-vacuum
    if (get32(56) != 1) put32(56, 1);                 // UTF-8, the only encoding written here
    put32(64, 0);                                     // no incremental vacuum
    // The sizes a page may have, the likeliest first; the file's length is a whole number of pages.
    static constexpr std::uint32_t kPageSizes[] = {4096u, 1024u, 2048u, 8192u, 16384u, 32768u, 65536u, 512u};
    auto setPageSize = [&](std::uint32_t pageSize) {
        const std::uint32_t stored = pageSize == 65536 ? 1 : pageSize;
        bytes[16] = static_cast<char>(stored >> 8);
        bytes[17] = static_cast<char>(stored & 0xff);
    };
    if (hadMagic) {
        if (salvageFromCopy(path, bytes, mode == 2, out)) return true;
        // A damaged page-size field makes every page unreadable: keep the size whose pages read.
        const std::string asFound = bytes.substr(16, 2);
        for (std::uint32_t pageSize : kPageSizes) {
            if (bytes.size() % pageSize != 0) continue;
            setPageSize(pageSize);
            if (bytes.substr(16, 2) != asFound && salvageFromCopy(path, bytes, mode == 2, out)) return true;
        }
        return false;
    }

    std::memcpy(bytes.data(), kMagic, sizeof kMagic);
    bytes[20] = 0; // no bytes reserved at the end of each page
    put32(24, 1);  // change counter, equal to the version-valid-for number below
    put32(32, 0);  // no free-list pages
    put32(36, 0);
    put32(40, 1); // schema cookie
    put32(60, 0); // user version
    put32(68, 0); // application id
    std::fill(bytes.begin() + 72, bytes.begin() + 92, '\0');
    put32(92, 1);
    put32(96, SQLITE_VERSION_NUMBER);
    for (std::uint32_t pageSize : kPageSizes) {
        if (bytes.size() % pageSize != 0) continue;
        setPageSize(pageSize);
        put32(28, static_cast<std::uint32_t>(bytes.size() / pageSize));
        if (salvageFromCopy(path, bytes, mode == 2, out)) return true;
    }
    return false;
}

SalvagedRows salvage(sqlite3* db, const std::string& path) {
    SalvagedRows out;
    if (salvageFrom(db, out) && !out.rows.empty()) return out;
    out = {};
    if (salvageFromMendedCopy(path, out)) out.mendedHeader = true;
    return out;
}

} // namespace

std::vector<PrefEntry> SalvagedRows::Entries() const {
    std::vector<PrefEntry> out;
    out.reserve(rows.size());
    for (const StoredRow& r : rows) {
        PrefValue v;
        if (r.storage == SQLITE_INTEGER && r.type != "float" && r.integer >= INT_MIN && r.integer <= INT_MAX)
            v = static_cast<int>(r.integer);
        else if (r.storage == SQLITE_INTEGER || r.storage == SQLITE_FLOAT)
            v = static_cast<float>(r.storage == SQLITE_FLOAT ? r.real : static_cast<double>(r.integer));
        else if (r.storage == SQLITE_NULL && r.type == "float")
            v = std::numeric_limits<float>::quiet_NaN();
        else if (r.storage == SQLITE_TEXT)
            v = r.bytes;
        else
            continue;
        out.push_back(PrefEntry{r.key, std::move(v)});
    }
    return out;
}

// The writer thread: its own connection, woken when the log has grown, checkpointing it
// into the file (which syncs both). It closes its connection last, so that the final
// checkpoint of the session is its work too.
struct SqlitePrefsBackend::Writer {
    // SQLite's own default size of log before a checkpoint.
    static constexpr int kCheckpointPages = 1000;
    sqlite3* db = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool due = false, stopping = false;
    std::atomic<int> checkpoints{0};
    std::atomic<bool> failed{false};
    SaveFault fault = SaveFault::None; // guarded by mutex
    std::string detail;                // guarded by mutex

    void Run() {
        for (;;) {
            bool stop = false;
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return due || stopping; });
                stop = stopping;
                due = false;
            }
            if (stop) break;
            Checkpoint();
        }
        sqlite3_close(db); // the last connection: checkpoints the rest and removes the log
        db = nullptr;
    }
    void Checkpoint() {
        const int rc = sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        if (rc == SQLITE_OK) {
            checkpoints.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) return; // the next one will do
        std::lock_guard lock(mutex);
        const int primary = rc & 0xff;
        fault = primary == SQLITE_FULL                                 ? SaveFault::DiskFull
                : primary == SQLITE_READONLY || primary == SQLITE_PERM ? SaveFault::ReadOnly
                                                                       : SaveFault::CannotWrite;
        detail = std::string("moving the saved values into the file failed: ") + sqlite3_errmsg(db);
        failed.store(true, std::memory_order_release);
    }
    void Wake() {
        {
            std::lock_guard lock(mutex);
            due = true;
        }
        wake.notify_one();
    }
    void Stop() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        wake.notify_one();
        if (thread.joinable()) thread.join();
    }
};

SqlitePrefsBackend::SqlitePrefsBackend(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefsBackend::~SqlitePrefsBackend() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(list_);
    sqlite3_close(db_);
    if (writer_) writer_->Stop();
}

int SqlitePrefsBackend::walHook(void* self, sqlite3*, const char*, int pages) {
    auto* b = static_cast<SqlitePrefsBackend*>(self);
    if (pages >= Writer::kCheckpointPages && b->writer_) b->writer_->Wake();
    return SQLITE_OK;
}

bool SqlitePrefsBackend::startWriter() {
#ifdef __EMSCRIPTEN__
    return false; // no threads: SQLite checkpoints on this connection
#else
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        exec(db, "PRAGMA synchronous=NORMAL") != SQLITE_OK) {
        Log::Warning("prefs: no writer connection to \"" + path_ + "\" (" +
                     (db ? sqlite3_errmsg(db) : "out of memory") + "); saves sync on the main thread");
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    writer_ = std::make_unique<Writer>();
    writer_->db = db;
    writer_->thread = std::thread([w = writer_.get()] { w->Run(); });
    // This connection never syncs nor checkpoints: a commit appends to the log and returns.
    sqlite3_wal_hook(db_, &SqlitePrefsBackend::walHook, this);
    return true;
#endif
}

int SqlitePrefsBackend::CheckpointsDone() const {
    return writer_ ? writer_->checkpoints.load(std::memory_order_relaxed) : 0;
}

void SqlitePrefsBackend::reportWriterFault() {
    if (!writer_ || !writer_->failed.exchange(false, std::memory_order_acquire)) return;
    SaveProblem p;
    {
        std::lock_guard lock(writer_->mutex);
        p.fault = writer_->fault;
        p.detail = "prefs: \"" + path_ + "\": " + writer_->detail;
    }
    p.forPlayer = SaveFaultText(p.fault);
    Log::Error(p.detail);
    Prefs::ReportProblem(std::move(p));
}

SqlitePrefsBackend::OpenResult SqlitePrefsBackend::Open(const std::string& path) {
    SqliteHeap::Install();
    OpenResult result;
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        result.status = classify(rc);
        result.message = raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        sqlite3_close(raw);
        return result;
    }
    // From here the backend owns the connection and closes it on every way out.
    std::unique_ptr<SqlitePrefsBackend> backend(new SqlitePrefsBackend(raw, path));
    sqlite3* db = raw;
    auto fail = [&](int code, std::string why) {
        result.status = classify(code);
        result.message = std::move(why);
        return std::move(result);
    };
    // The file is no usable store: hand back every row that can still be read from it.
    auto damaged = [&](std::string why) {
        result.status = SqliteOpenStatus::Damaged;
        result.message = std::move(why);
        result.salvaged = salvage(db, path);
        return std::move(result);
    };

    // Until the file has passed its checks nothing may change it: a damaged file and its
    // write-ahead log are kept as found. Closing would otherwise checkpoint the log into
    // the file and delete it.
    int on = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
#ifndef __EMSCRIPTEN__
    // Nothing this connection does waits for the disk: the writer thread syncs (made NORMAL
    // below where it cannot run).
    exec(db, "PRAGMA synchronous=OFF");
#endif

    // The full check: the quick one does not compare the key index with the table, and a
    // broken index makes reads miss keys and writes add a second row for a key.
    std::vector<std::string> problems;
    if ((rc = integrityCheck(db, problems)) != SQLITE_OK) {
        // An error while reading the file (rather than one of access) means its contents are
        // unusable: "unsupported file format", "file is not a database", a damaged schema.
        const int primary = rc & 0xff;
        if (primary == SQLITE_ERROR || classify(rc) == SqliteOpenStatus::Damaged)
            return damaged(sqlite3_errmsg(db));
        return fail(rc, sqlite3_errmsg(db));
    }
    // SQLite quietly opens read-only a file it may not write, or whose header says it is of a
    // newer format (known once the check has read the header); every write would then fail.
    // Only a folder we cannot write in is a reason to stay off the disk: otherwise the file is
    // replaced by a fresh store holding its rows.
    if (sqlite3_db_readonly(db, "main") == 1) {
        if (!folderWritable(path)) return fail(SQLITE_READONLY, "the file and its folder are read-only");
        // A file we may write that SQLite still will not (a header of a newer format) is damaged.
        result.readOnly = ::access(path.c_str(), W_OK) != 0;
        return damaged(result.readOnly ? "the file cannot be written (read-only)"
                                       : "its header says it is of a newer format than this game writes");
    }
    if (!(problems.size() == 1 && problems[0] == "ok")) {
        if (onlyIndexProblems(problems) && exec(db, "REINDEX") == SQLITE_OK &&
            integrityCheck(db, problems) == SQLITE_OK && problems.size() == 1 && problems[0] == "ok") {
            result.repaired = "its key index did not match its values and was rebuilt; every value kept";
        } else {
            std::string why =
                "integrity check failed: " + (problems.empty() ? std::string("?") : problems[0]);
            if (problems.size() > 1) why += " (and " + std::to_string(problems.size() - 1) + " more)";
            return damaged(why);
        }
    }

    std::string tables;
    rc = exec(db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &tables);
    if (rc != SQLITE_OK) return damaged(sqlite3_errmsg(db));
    const bool hadTable = tables != "0";
    if (!hadTable) {
        // A store that was ever written holds its table from its first write on.
        std::string pages;
        if (exec(db, "PRAGMA page_count", &pages) == SQLITE_OK && pages != "0") result.tableMissing = true;
    }
    if (hadTable && !backend->prepare()) {
        // Something else left a table of that name whose columns do not fit.
        rc = sqlite3_errcode(db);
        if ((rc & 0xff) == SQLITE_ERROR || classify(rc) == SqliteOpenStatus::Damaged)
            return damaged(std::string("unexpected table layout: ") + sqlite3_errmsg(db));
        return fail(rc, std::string("unexpected table layout: ") + sqlite3_errmsg(db));
    }

    std::string mode;
    if ((rc = exec(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if (mode != "wal")
        Log::Warning("prefs: \"" + path + "\" cannot use a write-ahead log (journal mode \"" + mode +
                     "\"); writes will be slower");
    // Per connection, so it is set on every open (OFF since the first statement when the writer
    // thread takes the syncing; NORMAL again if it cannot start).
    if (!hadTable) {
        rc = exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        if (!backend->prepare()) return fail(sqlite3_errcode(db), sqlite3_errmsg(db));
    }

    int off = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &off);
    if (mode != "wal" || !backend->startWriter())
        if ((rc = exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    result.status = SqliteOpenStatus::Ok;
    result.backend = std::move(backend);
    return result;
}

bool SqlitePrefsBackend::Restore(const SalvagedRows& salvaged) {
    if (exec(db_, "BEGIN IMMEDIATE") != SQLITE_OK) return false;
    bool ok = true;
    sqlite3_stmt* insert = nullptr;
    ok = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)", -1,
                            &insert, nullptr) == SQLITE_OK;
    for (std::size_t i = 0; ok && i < salvaged.rows.size(); ++i) {
        const StoredRow& r = salvaged.rows[i];
        bindRow(insert, r);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        sqlite3_clear_bindings(insert);
    }
    sqlite3_finalize(insert);
    if (ok && !salvaged.older.empty()) {
        const std::string stamp = FileTimeToUtcStamp(FileTimeNow());
        sqlite3_stmt* keep = nullptr;
        ok = exec(db_, kCreateKept) == SQLITE_OK &&
             sqlite3_prepare_v2(db_,
                                "INSERT INTO prefs_kept (key, type, value, reason, kept_at) "
                                "VALUES (?1, ?2, ?3, 'an older row of a key stored twice', ?4)",
                                -1, &keep, nullptr) == SQLITE_OK;
        for (std::size_t i = 0; ok && i < salvaged.older.size(); ++i) {
            bindRow(keep, salvaged.older[i]);
            sqlite3_bind_text(keep, 4, stamp.c_str(), static_cast<int>(stamp.size()), SQLITE_STATIC);
            ok = sqlite3_step(keep) == SQLITE_DONE;
            sqlite3_reset(keep);
            sqlite3_clear_bindings(keep);
        }
        sqlite3_finalize(keep);
    }
    if (ok && exec(db_, "COMMIT") == SQLITE_OK) return true;
    exec(db_, "ROLLBACK");
    return false;
}

bool SqlitePrefsBackend::WriteFreshFile(const std::string& path, const SalvagedRows& salvaged,
                                        std::string& error) {
    SqliteHeap::Install();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "cannot create the file";
        sqlite3_close(db);
        return false;
    }
    // A rollback journal that is gone once each commit is synced: the file alone is the store.
    SqlitePrefsBackend fresh(db, path);
    std::string mode;
    const bool made =
        exec(db, "PRAGMA journal_mode=DELETE", &mode) == SQLITE_OK &&
        exec(db, "PRAGMA synchronous=FULL") == SQLITE_OK &&
        exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)") ==
            SQLITE_OK &&
        fresh.Restore(salvaged);
    if (!made) error = sqlite3_errmsg(db);
    return made;
}

bool SqlitePrefsBackend::Keep(std::string_view key, std::string_view reason) {
    if (exec(db_, kCreateKept) != SQLITE_OK) return false;
    sqlite3_stmt* keep = nullptr;
    // The same value is kept once, however often it is read.
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO prefs_kept (key, type, value, reason, kept_at) "
                           "SELECT key, type, value, ?2, ?3 FROM prefs p WHERE key = ?1 AND NOT EXISTS "
                           "(SELECT 1 FROM prefs_kept k WHERE k.key = p.key AND k.type IS p.type AND "
                           "k.value IS p.value)",
                           -1, &keep, nullptr) != SQLITE_OK)
        return false;
    const std::string stamp = FileTimeToUtcStamp(FileTimeNow());
    sqlite3_bind_text(keep, 1, bindableText(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(keep, 2, bindableText(reason), static_cast<int>(reason.size()), SQLITE_STATIC);
    sqlite3_bind_text(keep, 3, stamp.c_str(), static_cast<int>(stamp.size()), SQLITE_STATIC);
    const bool ok = sqlite3_step(keep) == SQLITE_DONE;
    sqlite3_finalize(keep);
    if (!ok)
        Log::Error("prefs: cannot keep the value of \"" + std::string(key) + "\" aside in \"" + path_ +
                   "\": " + sqlite3_errmsg(db_));
    return ok;
}

bool SqlitePrefsBackend::prepare() {
    auto prep = [&](const char* sql, sqlite3_stmt** out) {
        return sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr) == SQLITE_OK;
    };
    return prep("SELECT type, value FROM prefs WHERE key = ?1", &select_) &&
           prep("INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
                "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value",
                &upsert_) &&
           prep("SELECT key, type, value FROM prefs ORDER BY key", &list_);
}

namespace {

// The value as the game would have written it for that type column, or, when the column and
// the stored value disagree (the file was edited), the value as it is stored. False for what
// has no value of ours: a blob, a NULL that is no float, a whole number beyond int.
bool decodeValue(const char* type, sqlite3_stmt* stmt, int col, PrefValue& out) {
    const int storage = sqlite3_column_type(stmt, col);
    auto asText = [&] {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        const auto bytes = static_cast<std::size_t>(sqlite3_column_bytes(stmt, col));
        if (auto* s = std::get_if<std::string>(&out))
            s->assign(text ? text : "", bytes);
        else
            out.emplace<std::string>(text ? text : "", bytes);
        return true;
    };
    auto asInt = [&] {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, col);
        if (v < INT_MIN || v > INT_MAX) return false;
        out = static_cast<int>(v);
        return true;
    };
    if (std::strcmp(type, "float") == 0 &&
        (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER || storage == SQLITE_NULL)) {
        // SQLite stores NaN as NULL.
        out = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                     : static_cast<float>(sqlite3_column_double(stmt, col));
        return true;
    }
    switch (storage) {
    case SQLITE_INTEGER:
        return asInt();
    case SQLITE_FLOAT:
        out = static_cast<float>(sqlite3_column_double(stmt, col));
        return true;
    case SQLITE_TEXT:
        return asText();
    default:
        return false;
    }
}

} // namespace

bool SqlitePrefsBackend::decode(sqlite3_stmt* stmt, int typeCol, int valueCol, std::string_view key,
                                PrefValue& out, bool keepUnreadable) {
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, typeCol));
    type = type ? type : "";
    if (decodeValue(type, stmt, valueCol, out)) return true;
    std::string msg = "prefs: key \"" + std::string(key) + "\" in \"" + path_ +
                      "\" holds an unreadable value (type \"" + type + "\"); it reads as absent";
    if (keepUnreadable) {
        const std::string why = std::string("unreadable value of type \"") + type + "\"";
        // The statement is still on the row; copying it needs statements of its own.
        const std::string k(key);
        sqlite3_reset(stmt);
        if (Keep(k, why)) msg += " and is kept in the side table \"" + std::string(kKeptTable) + "\"";
    }
    Log::Warning(msg);
    return false;
}

bool SqlitePrefsBackend::Read(std::string_view key, PrefValue& out) {
    StatementReset reset(select_);
    sqlite3_bind_text(select_, 1, bindableText(key), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) return decode(select_, 0, 1, key, out, true);
    if (rc != SQLITE_DONE)
        Log::Error("prefs: reading \"" + std::string(key) + "\" from \"" + path_ +
                   "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

void SqlitePrefsBackend::noteFault() {
    switch (sqlite3_errcode(db_) & 0xff) {
    case SQLITE_FULL:
        lastFault_ = SaveFault::DiskFull;
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        lastFault_ = SaveFault::ReadOnly;
        break;
    default:
        lastFault_ = SaveFault::CannotWrite;
    }
}

bool SqlitePrefsBackend::Write(std::string_view key, const PrefValue& value) {
    reportWriterFault();
    StatementReset reset(upsert_);
    sqlite3_bind_text(upsert_, 1, bindableText(key), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_text(upsert_, 2, PrefTypeName(TypeOf(value)), -1, SQLITE_STATIC);
    if (const int* i = std::get_if<int>(&value)) {
        sqlite3_bind_int(upsert_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
        if (std::isnan(*f))
            sqlite3_bind_null(upsert_, 3);
        else
            sqlite3_bind_double(upsert_, 3, *f);
    } else {
        const std::string& s = std::get<std::string>(value);
        sqlite3_bind_text(upsert_, 3, s.c_str(), static_cast<int>(s.size()), SQLITE_STATIC);
    }
    // Outside Begin/Commit the step is its own transaction, committed when it returns.
    const int rc = sqlite3_step(upsert_);
    if (rc == SQLITE_DONE) return true;
    noteFault();
    Log::Error("prefs: writing \"" + std::string(key) + "\" to \"" + path_ +
               "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

bool SqlitePrefsBackend::Begin() {
    reportWriterFault();
    if (exec(db_, "BEGIN IMMEDIATE") == SQLITE_OK) return true;
    noteFault();
    Log::Error("prefs: starting a transaction on \"" + path_ + "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

bool SqlitePrefsBackend::Commit() {
    if (exec(db_, "COMMIT") == SQLITE_OK) return true;
    noteFault();
    Log::Error("prefs: committing to \"" + path_ + "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

void SqlitePrefsBackend::Rollback() {
    if (sqlite3_get_autocommit(db_) == 0) exec(db_, "ROLLBACK");
}

bool SqlitePrefsBackend::List(std::vector<PrefEntry>& out) {
    StatementReset reset(list_);
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(list_, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(list_, 0)));
        PrefValue value;
        if (decode(list_, 1, 2, key, value, false))
            out.push_back(PrefEntry{std::move(key), std::move(value)});
    }
    if (rc == SQLITE_DONE) return true;
    Log::Error("prefs: listing \"" + path_ + "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

std::string SqlitePrefsBackend::Pragma(std::string_view name) {
    for (char c : name)
        if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return {};
    std::string value;
    if (exec(db_, ("PRAGMA " + std::string(name)).c_str(), &value) != SQLITE_OK) return {};
    return value;
}

} // namespace td
