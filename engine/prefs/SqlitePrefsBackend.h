#pragma once
// Preferences in one SQLite file: table prefs(key TEXT PRIMARY KEY, type, value).
// WAL journal with synchronous=NORMAL keeps every committed write through an
// application crash or kill at a fraction of the cost of an fsync per write.
#include "engine/prefs/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace td {

enum class SqliteOpenStatus {
    Ok,
    // The file exists but is no usable preferences database (not a database,
    // corrupt, or a table we cannot read). Moving it aside and starting again helps.
    Damaged,
    // The file cannot be opened or written (permissions, missing folder, locked by
    // another process). Nothing is wrong with its contents as far as we know.
    Failed,
};

class SqlitePrefsBackend final : public PrefsBackend {
public:
    struct OpenResult {
        std::unique_ptr<SqlitePrefsBackend> backend; // set only when status is Ok
        SqliteOpenStatus status = SqliteOpenStatus::Failed;
        std::string message; // SQLite's reason when status is not Ok
    };
    // Opens or creates the file; does not log, the caller decides what a failure means.
    static OpenResult Open(const std::string& path);

    ~SqlitePrefsBackend() override;
    SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
    SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

    bool Read(std::string_view key, PrefValue& out) override;
    bool Write(std::string_view key, const PrefValue& value) override;
    bool List(std::vector<PrefEntry>& out) override;
    bool Persistent() const override { return true; }
    std::string Location() const override { return path_; }
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;

    // The value of a PRAGMA on this connection as text ("wal", "1"...); empty on failure.
    std::string Pragma(std::string_view name);

private:
    SqlitePrefsBackend(sqlite3* db, std::string path);
    bool prepare();
    bool decode(sqlite3_stmt* stmt, int typeCol, int valueCol, std::string_view key, PrefValue& out);

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
};

} // namespace td
