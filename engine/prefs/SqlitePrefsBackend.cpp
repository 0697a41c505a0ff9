#include "engine/prefs/SqlitePrefsBackend.h"
#include "engine/core/Log.h"
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <sqlite3.h>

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

} // namespace

SqlitePrefsBackend::SqlitePrefsBackend(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

SqlitePrefsBackend::~SqlitePrefsBackend() {
    sqlite3_finalize(select_);
    sqlite3_finalize(upsert_);
    sqlite3_finalize(list_);
    sqlite3_close(db_);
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

    // Until the file has passed its checks nothing may change it: a damaged file and its
    // write-ahead log are kept as found. Closing would otherwise checkpoint the log into
    // the file and delete it.
    int on = 1;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &on);

    // SQLite quietly opens a file it may not write read-only; every write would then fail.
    if (sqlite3_db_readonly(db, "main") == 1) return fail(SQLITE_READONLY, "the file is read-only");
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    std::string check;
    if ((rc = exec(db, "PRAGMA quick_check", &check)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if (check != "ok") return fail(SQLITE_CORRUPT, "integrity check failed: " + check);

    std::string tables;
    rc = exec(db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", &tables);
    if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    const bool hadTable = tables != "0";
    if (hadTable && !backend->prepare()) {
        // Something else left a table of that name whose columns do not fit.
        rc = sqlite3_errcode(db);
        result.status = (rc & 0xff) == SQLITE_ERROR ? SqliteOpenStatus::Damaged : classify(rc);
        result.message = std::string("unexpected table layout: ") + sqlite3_errmsg(db);
        return result;
    }

    std::string mode;
    if ((rc = exec(db, "PRAGMA journal_mode=WAL", &mode)) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if (mode != "wal")
        Log::Warning("prefs: \"" + path + "\" cannot use a write-ahead log (journal mode \"" + mode +
                     "\"); writes will be slower");
    // Per connection, so it is set on every open.
    if ((rc = exec(db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
    if (!hadTable) {
        rc = exec(db, "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)");
        if (rc != SQLITE_OK) return fail(rc, sqlite3_errmsg(db));
        if (!backend->prepare()) return fail(sqlite3_errcode(db), sqlite3_errmsg(db));
    }

    int off = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &off);
    result.status = SqliteOpenStatus::Ok;
    result.backend = std::move(backend);
    return result;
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

bool SqlitePrefsBackend::decode(sqlite3_stmt* stmt, int typeCol, int valueCol, std::string_view key,
                                PrefValue& out) {
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, typeCol));
    const int storage = sqlite3_column_type(stmt, valueCol);
    type = type ? type : "";
    if (std::strcmp(type, "int") == 0 && storage == SQLITE_INTEGER) {
        const sqlite3_int64 v = sqlite3_column_int64(stmt, valueCol);
        if (v >= INT_MIN && v <= INT_MAX) {
            out = static_cast<int>(v);
            return true;
        }
    } else if (std::strcmp(type, "float") == 0 &&
               (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER || storage == SQLITE_NULL)) {
        // SQLite stores NaN as NULL.
        out = storage == SQLITE_NULL ? std::numeric_limits<float>::quiet_NaN()
                                     : static_cast<float>(sqlite3_column_double(stmt, valueCol));
        return true;
    } else if (std::strcmp(type, "string") == 0 && storage == SQLITE_TEXT) {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, valueCol));
        const int bytes = sqlite3_column_bytes(stmt, valueCol);
        if (auto* s = std::get_if<std::string>(&out))
            s->assign(text, static_cast<std::size_t>(bytes));
        else
            out.emplace<std::string>(text, static_cast<std::size_t>(bytes));
        return true;
    }
    Log::Warning("prefs: key \"" + std::string(key) + "\" in \"" + path_ +
                 "\" holds an unreadable value (type \"" + type + "\"); it reads as absent");
    return false;
}

bool SqlitePrefsBackend::Read(std::string_view key, PrefValue& out) {
    StatementReset reset(select_);
    sqlite3_bind_text(select_, 1, bindableText(key), static_cast<int>(key.size()), SQLITE_STATIC);
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) return decode(select_, 0, 1, key, out);
    if (rc != SQLITE_DONE)
        Log::Error("prefs: reading \"" + std::string(key) + "\" from \"" + path_ +
                   "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

bool SqlitePrefsBackend::Write(std::string_view key, const PrefValue& value) {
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
    // Autocommit: the step is its own transaction, committed when it returns.
    const int rc = sqlite3_step(upsert_);
    if (rc == SQLITE_DONE) return true;
    Log::Error("prefs: writing \"" + std::string(key) + "\" to \"" + path_ +
               "\" failed: " + sqlite3_errmsg(db_));
    return false;
}

bool SqlitePrefsBackend::List(std::vector<PrefEntry>& out) {
    StatementReset reset(list_);
    int rc;
    while ((rc = sqlite3_step(list_)) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(list_, 0);
        std::string key(k ? reinterpret_cast<const char*>(k) : "",
                        static_cast<std::size_t>(sqlite3_column_bytes(list_, 0)));
        PrefValue value;
        if (decode(list_, 1, 2, key, value)) out.push_back(PrefEntry{std::move(key), std::move(value)});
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
