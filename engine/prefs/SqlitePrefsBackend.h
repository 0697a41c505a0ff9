#pragma once
// Preferences in one SQLite file: table prefs(key TEXT PRIMARY KEY, type, value).
// A write-ahead log keeps every committed write through an application crash or
// kill. A commit only appends to the log; whatever waits on the disk (syncing the
// log and moving it into the file, a checkpoint) is done by a writer thread of the
// store's own, on its own connection, so that no frame of play waits for the flash.
// A failure there is reported to the store's problem listener on the next write.
#include "engine/prefs/PrefsStore.h"
#include <memory>
#include <vector>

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

// One row of the prefs table as it lies in the file, whatever its type column says.
struct StoredRow {
    std::string key;
    std::string type;
    int storage = 0; // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL
    long long integer = 0;
    double real = 0;
    std::string bytes; // text or blob
};

// What could still be read from a damaged file.
struct SalvagedRows {
    // The newest row of every key read, in file order.
    std::vector<StoredRow> rows;
    // Older rows of a key that appears more than once (a broken key index lets that happen).
    std::vector<StoredRow> older;
    // Every row the table claims to hold was read.
    bool complete = false;
    // The file header had to be mended (in a copy) before anything could be read.
    bool mendedHeader = false;
    // The rows as typed values, for a store that has to carry on in memory.
    std::vector<PrefEntry> Entries() const;
};

class SqlitePrefsBackend final : public PrefsBackend {
public:
    // Values that were in the way are copied to this table, never dropped.
    static constexpr const char* kKeptTable = "prefs_kept";

    struct OpenResult {
        std::unique_ptr<SqlitePrefsBackend> backend; // set only when status is Ok
        SqliteOpenStatus status = SqliteOpenStatus::Failed;
        std::string message; // SQLite's reason when status is not Ok
        // Ok after a repair that kept every value (a rebuilt key index): what was done.
        std::string repaired;
        // Damaged: every row that could still be read.
        SalvagedRows salvaged;
        // Damaged only because the file may not be written (its folder may).
        bool readOnly = false;
        // Ok, but a file that had been written holds no table of values (it was dropped).
        bool tableMissing = false;
    };
    // Opens or creates the file, with a full integrity check of what is there; does not
    // log, the caller decides what a failure means.
    static OpenResult Open(const std::string& path);

    // Writes salvaged rows into this (fresh) store in one transaction; older duplicates go
    // to the kept table. False, with nothing written, when the transaction fails.
    bool Restore(const SalvagedRows& salvaged);
    // Makes a new store file at `path` (which must not exist) holding the rows, complete
    // and synced to the disk when this returns true: one file with no log beside it, ready
    // to be renamed over a damaged store. `error` says why not.
    static bool WriteFreshFile(const std::string& path, const SalvagedRows& salvaged, std::string& error);

    ~SqlitePrefsBackend() override;
    SqlitePrefsBackend(const SqlitePrefsBackend&) = delete;
    SqlitePrefsBackend& operator=(const SqlitePrefsBackend&) = delete;

    bool Read(std::string_view key, PrefValue& out) override;
    bool Write(std::string_view key, const PrefValue& value) override;
    bool List(std::vector<PrefEntry>& out) override;
    bool Keep(std::string_view key, std::string_view reason) override;
    bool Persistent() const override { return true; }
    std::string Location() const override { return path_; }
    bool Begin() override;
    bool Commit() override;
    void Rollback() override;
    SaveFault LastFault() const override { return lastFault_; }

    // The value of a PRAGMA on this connection as text ("wal", "1"...); empty on failure.
    std::string Pragma(std::string_view name);
    // True while the writer thread checkpoints the log (false without threads: this
    // connection then does it itself, as SQLite does by default).
    bool HasWriter() const { return writer_ != nullptr; }
    // Checkpoints the writer thread has finished (tests).
    int CheckpointsDone() const;

private:
    SqlitePrefsBackend(sqlite3* db, std::string path);
    bool prepare();
    bool decode(sqlite3_stmt* stmt, int typeCol, int valueCol, std::string_view key, PrefValue& out,
                bool keepUnreadable);

    sqlite3* db_ = nullptr;
    std::string path_;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* list_ = nullptr;
    SaveFault lastFault_ = SaveFault::CannotWrite;
    // Notes what the connection's last error means for saving.
    void noteFault();
    struct Writer;
    std::unique_ptr<Writer> writer_;
    // Starts the writer on a connection of its own; false leaves checkpoints to this one.
    bool startWriter();
    // A failure of the writer since the last call goes to the problem listener (main thread).
    void reportWriterFault();
    static int walHook(void* self, sqlite3* db, const char* name, int pages);
};

} // namespace td
