/*
 * Checks a key-value store by writing values through Prefs and reading them back, from memory or
 * from a SQLite file that is often closed and opened again in between. The damage tests share one
 * path: make a store, spoil its bytes or rows behind its back, pin the clock so the names of files
 * moved aside are known, capture the log, reopen, then compare values, files and messages. Order
 * matters there, because opening is what repairs or moves a file. The last tests cover clock ticks
 * kept in the same store as decimal text.
 */
#include "engine/core/Log.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/MemoryPrefsBackend.h"
#include "engine/prefs/PrefsDump.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include <algorithm>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <sqlite3.h>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace td;

namespace {

// A folder of its own for one test, deleted with its contents at the end of the scope. Declare it
// before any store that lives in it: locals are destroyed in reverse order, so the store then
// closes its files before the folder goes.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the six X's in the buffer it is given, which is why the name sits in a
        // writable string. On failure the path stays empty.
        std::string tmpl = (fs::temp_directory_path() / "td-prefs-XXXXXX").string();
        path_ = mkdtemp(tmpl.data()) ? tmpl : std::string();
    }
    ~TempDir() {
        std::error_code ec;
        // Tests make folders read-only; give them back before cleaning up.
        for (auto& e : fs::recursive_directory_iterator(path_, ec))
            fs::permissions(e.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        // The loop above visits what is inside the folder but not the folder itself, whose write
        // permission is needed to delete its entries.
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& s) const { return fs::path(path_) / s; }
    const std::string& str() const { return path_; }

private:
    std::string path_;
};

// Collects the messages logged during its lifetime. Tests create it just before the call they
// watch, so that messages from setting up do not count. The listener holds a pointer to this
// object and is removed in the destructor.
struct LogCapture {
    LogCapture() {
        id = Log::LogMessageReceived().Add(
            [this](LogLevel l, std::string_view m) { lines.emplace_back(l, std::string(m)); });
    }
    ~LogCapture() { Log::LogMessageReceived().Remove(id); }
    // Lines of that level containing every part.
    int Count(LogLevel level, std::initializer_list<std::string> parts = {}) const {
        int n = 0;
        for (const auto& [l, m] : lines) {
            // Starts from the level and is cleared by the first part not found; as a bool it adds
            // 0 or 1 to the count. With no parts given, each line of the level counts.
            bool all = l == level;
            for (const auto& p : parts)
                all = all && m.find(p) != std::string::npos;
            n += all;
        }
        return n;
    }
    std::vector<std::pair<LogLevel, std::string>> lines;
    ListenerId id = 0;
};

// A file that does not exist reads as an empty string, which callers rely on when they look for a
// log that may not be there.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so the
// bytes are in place before the next step opens the file.
void writeBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// The same length and seed give the same bytes on each call, so a test can build its garbage a
// second time to compare instead of keeping a copy. Unsigned arithmetic wraps by definition, which
// keeps the sequence well defined.
std::string garbage(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (auto& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

// True when the current user can still create files in `dir` (root ignores permission bits).
bool canWriteIn(const fs::path& dir) {
    const fs::path probe = dir / ".probe";
    const bool ok = static_cast<bool>(std::ofstream(probe));
    std::error_code ec;
    fs::remove(probe, ec);
    return ok;
}

// Changes the file through a connection of its own, past the store. Several statements may stand
// in one text. A failed ASSERT leaves only this helper; the calling test carries on.
void sqlExec(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

} // namespace

TEST(PrefsFile, ValuesPersistAcrossReopen) {
    TempDir tmp;
    // Neither folder exists yet, so opening the store has to create both levels.
    const fs::path dir = tmp / "nested/data";
    {
        // This store lives in an inner block, so it is closed before the second one opens and the
        // values below can come only from the file.
        auto prefs = Prefs::OpenDefault(dir.string());
        ASSERT_TRUE(prefs->Persistent());
        EXPECT_EQ(prefs->Location(), (dir / "prefs.sqlite3").string());
        EXPECT_TRUE(prefs->SetInt("CurrencyKey", 1250));
        EXPECT_TRUE(prefs->SetFloat("HighScore", 87.25f));
        EXPECT_TRUE(prefs->SetString("drift_mode", "3"));
        prefs->SetInt("Changed", 1);
        prefs->SetInt("Changed", 2);
        prefs->SetInt("Retyped", 5);
        prefs->SetString("Retyped", "now text");
    }
    auto prefs = Prefs::OpenDefault(dir.string());
    EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), 1250);
    EXPECT_EQ(prefs->GetFloat("HighScore", 0), 87.25f);
    EXPECT_EQ(prefs->GetString("drift_mode", "2"), "3");
    EXPECT_EQ(prefs->GetInt("Changed", 0), 2);
    EXPECT_EQ(prefs->GetString("Retyped"), "now text");
    EXPECT_TRUE(prefs->HasKey("CurrencyKey"));
    EXPECT_FALSE(prefs->HasKey("currencykey")) << "keys are case-sensitive";
    EXPECT_EQ(prefs->GetInt("Absent", 7), 7);
    // Five keys from seven writes: "Changed" and "Retyped" were each written twice, and the later
    // write replaced the earlier one even where the type changed.
    EXPECT_EQ(prefs->Entries().size(), 5u);
}

TEST(PrefsFile, WritesAreCommittedInWalModeAndSyncedByTheWriterThread) {
    TempDir tmp;
    const fs::path file = tmp / "prefs.sqlite3";
    // The temporary store is destroyed at the end of this statement, so the file is closed again
    // before the reopening below.
    Prefs::OpenFile(file.string())->SetInt("first", 1);

    // Reopened, so the per-connection setting must have been applied again.
    auto prefs = Prefs::OpenFile(file.string());
    auto* sqlite = dynamic_cast<SqlitePrefsBackend*>(&prefs->Backend());
    ASSERT_NE(sqlite, nullptr);
    EXPECT_EQ(sqlite->Pragma("journal_mode"), "wal");
    // The store's own connection never waits for the disk; its writer thread syncs and
    // checkpoints on a connection of its own (NORMAL).
    EXPECT_TRUE(sqlite->HasWriter());
    // 0 is SQLite's OFF: a commit on this connection returns without a disk sync, which leaves the
    // syncing to the writer.
    EXPECT_EQ(sqlite->Pragma("synchronous"), "0");

    ASSERT_TRUE(prefs->SetInt("CurrencyKey", 42));
    EXPECT_TRUE(fs::exists(file.string() + "-wal"));
    // Another connection sees the write while the store is still open: it was committed.
    sqlite3* db = nullptr;
    // A second, read-only connection sees committed data only, so finding the row proves that no
    // transaction was left open. It also shows the layout: the type as a word in one column, the
    // value in another.
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = 'CurrencyKey'", -1, &stmt, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "int");
    EXPECT_EQ(sqlite3_column_int(stmt, 1), 42);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

TEST(PrefsFile, TheWriterThreadMovesAGrownLogIntoTheFileAndTheLastCloseLeavesNoLog) {
    TempDir tmp;
    const fs::path file = tmp / "prefs.sqlite3";
    {
        auto prefs = Prefs::OpenFile(file.string());
        auto* sqlite = dynamic_cast<SqlitePrefsBackend*>(&prefs->Backend());
        ASSERT_NE(sqlite, nullptr);
        ASSERT_TRUE(sqlite->HasWriter());
        // In WAL mode commits go to the "-wal" file and leave the main file as it is. Growth of
        // the main file is therefore evidence that a checkpoint copied pages into it.
        const auto fileBefore = fs::file_size(file);
        // Each commit appends a page or more to the log: well past the size that calls for a checkpoint.
        for (int i = 0; i < 1500; ++i)
            ASSERT_TRUE(prefs->SetInt("key" + std::to_string(i), i));
        // The checkpoint happens on another thread at a time the test cannot know, so it is polled
        // for every 10 ms, for about 3 seconds at most, and the wait ends as soon as one is
        // counted.
        for (int waited = 0; sqlite->CheckpointsDone() == 0 && waited < 3000; waited += 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(sqlite->CheckpointsDone(), 0) << "the writer checkpointed the log";
        EXPECT_GT(fs::file_size(file), fileBefore) << "the values reached the file itself";
        EXPECT_EQ(prefs->GetInt("key1499", -1), 1499) << "reads see every commit at once";
        // A transaction is still all or nothing while the writer works.
        EXPECT_TRUE(prefs->WriteTogether([&] {
            prefs->SetInt("a", 1);
            prefs->SetInt("b", 2);
        }));
        // The sum is 3 only when both values arrived; either one alone would give 1 or 2.
        EXPECT_EQ(prefs->GetInt("a", 0) + prefs->GetInt("b", 0), 3);
    }
    // Meaningful only after the block above has ended, since the log is in use as long as the
    // store is open.
    EXPECT_FALSE(fs::exists(file.string() + "-wal")) << "the writer closed last and folded the log in";
    auto again = Prefs::OpenFile(file.string());
    EXPECT_EQ(again->GetInt("key0", -1), 0);
    EXPECT_EQ(again->GetInt("key1499", -1), 1499);
    EXPECT_EQ(again->GetInt("b", 0), 2);
}

TEST(PrefsFile, DamagedFileIsMovedAsideAndStoreStartsFresh) {
    // Each damage function gets a path where no file exists yet; those that need a real database
    // first make one there. withWal puts garbage where SQLite expects its log, and
    // someRowsReadable says whether any value can survive.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        bool withWal;
        bool someRowsReadable = false;
    };
    const Case cases[] = {
        {"garbage bytes", [](const fs::path& f) { writeBytes(f, garbage(4096, 7)); }, true},
        {"short text file", [](const fs::path& f) { writeBytes(f, "not a database\n"); }, false},
        {"truncated database",
         [](const fs::path& f) {
             {
                 // The inner block closes the store before the cut, so the rows are in the main
                 // file and not in a log beside it. 300 values of 200 characters are at least
                 // 60,000 bytes, many pages, so the remaining half still holds whole rows.
                 auto p = Prefs::OpenFile(f.string());
                 for (int i = 0; i < 300; ++i)
                     p->SetString("key" + std::to_string(i), std::string(200, 'x'));
             }
             fs::resize_file(f, fs::file_size(f) / 2);
         },
         false, true},
        {"garbage header",
         [](const fs::path& f) {
             {
                 auto p = Prefs::OpenFile(f.string());
                 for (int i = 0; i < 300; ++i)
                     p->SetString("key" + std::to_string(i), std::string(200, 'x'));
             }
             std::string bytes = readBytes(f);
             // The first 100 bytes of a SQLite file are its header. Replacing them by the same
             // number of bytes leaves the pages with the rows where they were, but SQLite no
             // longer recognises the file.
             bytes.replace(0, 100, garbage(100, 11));
             writeBytes(f, bytes);
         },
         true, true},
        {"foreign table layout",
         [](const fs::path& f) { sqlExec(f, "CREATE TABLE prefs (a, b); INSERT INTO prefs VALUES (1, 2)"); },
         false},
    };
    // 1,700,000,000 seconds after the Unix epoch is 2023-11-14 22:13:20 UTC, the stamp on the next
    // line. With the clock pinned to it, the name of the file moved aside can be written down
    // beforehand.
    const FileTime now = FileTimeFromUnixSeconds(1'700'000'000);
    const std::string stamp = "20231114T221320Z";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp / "prefs.sqlite3";
        c.damage(file);
        if (c.withWal) writeBytes(file.string() + "-wal", garbage(1000, 3));
        // Read after the damage and before the opening, because opening moves this file away and
        // puts a new one under its name.
        const std::string before = readBytes(file);

        ScopedFileTimeOverride pinned(now);
        LogCapture log;
        auto prefs = Prefs::OpenDefault(tmp.str());
        const std::string aside = file.string() + ".damaged-" + stamp;

        ASSERT_TRUE(prefs->Persistent());
        // What can still be read is carried over, unchanged.
        const auto entries = prefs->Entries();
        // Values are carried over exactly in the cases marked as readable; in the others the fresh
        // store has to be empty.
        EXPECT_EQ(entries.empty(), !c.someRowsReadable) << entries.size();
        for (const PrefEntry& e : entries)
            EXPECT_EQ(std::get<std::string>(e.value), std::string(200, 'x')) << e.key;
        EXPECT_TRUE(readBytes(aside) == before) << "kept unchanged";
        // The log moves along under the same stamp, with "-wal" at the end of the new name, so the
        // two files still belong together by name.
        if (c.withWal) {
            EXPECT_TRUE(readBytes(aside + "-wal") == garbage(1000, 3)) << "log kept unchanged";
        }
        // Exactly one warning, naming both the old path and the new one, so a player's file can be
        // found again from the log.
        EXPECT_EQ(log.Count(LogLevel::Warning, {file.string(), aside}), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);

        prefs->SetInt("after", 3);
        // Closed before the reopening below, which shows that the fresh store really reached the
        // disk.
        prefs.reset();
        EXPECT_EQ(Prefs::OpenDefault(tmp.str())->GetInt("after", 0), 3);
    }
}

TEST(PrefsFile, AnEmptyFileOrAForeignLogIsToldAndTheStoreKeepsItsValues) {
    const FileTime now = FileTimeFromUnixSeconds(1'700'000'000);
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage; // given the store holding CurrencyKey 7
        const char* warning;                         // empty: nothing to say
        int coins;
    };
    const Case cases[] = {
        {"empty file", [](const fs::path& f) { fs::resize_file(f, 0); }, "was empty (0 bytes)", 0},
        {"garbage log beside a sound store",
         [](const fs::path& f) { writeBytes(f.string() + "-wal", garbage(3000, 4)); },
         "is no write-ahead log", 7},
        // What a kill leaves: the latest writes only in the log, which is SQLite's own.
        {"a log SQLite wrote",
         [](const fs::path& f) {
             // Builds what a killed process leaves. Closing the store would fold the log into the
             // file, so both are copied while it is open, then it is closed and the copies are
             // moved into its place. The file then holds 7 and the log 8, and reading 8 proves
             // that the log was used.
             auto p = Prefs::OpenFile(f.string());
             p->SetInt("CurrencyKey", 8);
             ASSERT_GT(fs::file_size(f.string() + "-wal"), 0u);
             const fs::path copy = f.string() + ".copy";
             fs::copy_file(f, copy);
             fs::copy_file(f.string() + "-wal", copy.string() + "-wal");
             p.reset();
             fs::remove(f.string() + "-wal");
             fs::rename(copy, f);
             fs::rename(copy.string() + "-wal", f.string() + "-wal");
         },
         "", 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp / "prefs.sqlite3";
        // Each case starts from a closed store holding 7, so an answer of 0, 7 or 8 tells whether
        // the values were lost, kept or brought up to date from the log.
        Prefs::OpenFile(file.string())->SetInt("CurrencyKey", 7);
        c.damage(file);
        // Taken before opening, which may move the log aside. In the first case there is no log
        // and this is an empty string.
        const std::string log0 = readBytes(file.string() + "-wal");

        ScopedFileTimeOverride pinned(now);
        LogCapture log;
        auto prefs = Prefs::OpenFile(file.string());
        ASSERT_TRUE(prefs->Persistent());
        EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), c.coins);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        if (*c.warning) {
            EXPECT_EQ(log.Count(LogLevel::Warning, {file.string(), c.warning}), 1);
        } else {
            EXPECT_EQ(log.Count(LogLevel::Warning), 0);
        }
        // Only this case moves a file aside, and only the log: the store beside it is sound and
        // keeps its 7.
        if (std::string(c.warning) == "is no write-ahead log") {
            EXPECT_TRUE(readBytes(file.string() + "-wal.damaged-20231114T221320Z") == log0)
                << "kept unchanged";
        }
        EXPECT_TRUE(prefs->SetInt("after", 1));
    }
}

// With the clock pinned, both openings produce the same stamp. The second file must then get "-2"
// instead of replacing the first, and the two seeds make it possible to tell which is which.
TEST(PrefsFile, SecondDamageInTheSameSecondGetsItsOwnName) {
    TempDir tmp;
    const fs::path file = tmp / "prefs.sqlite3";
    ScopedFileTimeOverride pinned(FileTimeFromUnixSeconds(1'700'000'000));
    writeBytes(file, garbage(2048, 1));
    Prefs::OpenFile(file.string());
    writeBytes(file, garbage(2048, 2));
    Prefs::OpenFile(file.string());
    EXPECT_TRUE(readBytes(file.string() + ".damaged-20231114T221320Z") == garbage(2048, 1));
    EXPECT_TRUE(readBytes(file.string() + ".damaged-20231114T221320Z-2") == garbage(2048, 2));
}

namespace {

// Opens at `target` and checks the store fell back to memory with an error naming the path,
// leaving whatever was on disk alone.
void expectMemoryFallback(const std::function<std::unique_ptr<Prefs>()>& open, const std::string& mentioned,
                          const fs::path& dir) {
    // A snapshot of names and contents, taken before the attempt to open. A subfolder adds just
    // its name, as there are no bytes to read from it.
    std::vector<std::string> before;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(dir, ec))
        before.push_back(e.path().filename().string() + ":" + readBytes(e.path()));
    LogCapture log;
    // The opening is passed in as a function so that it runs here, after the snapshot and with the
    // log already captured.
    auto prefs = open();
    ASSERT_NE(prefs, nullptr);
    EXPECT_FALSE(prefs->Persistent());
    EXPECT_EQ(prefs->Location(), "memory");
    EXPECT_EQ(log.Count(LogLevel::Error, {mentioned, "in memory"}), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "nothing was damaged";
    EXPECT_NE(prefs->OpenProblem().find(mentioned), std::string::npos) << prefs->OpenProblem();
    // The game keeps running on it.
    EXPECT_TRUE(prefs->SetInt("CurrencyKey", 9));
    EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), 9);
    std::vector<std::string> after;
    for (auto& e : fs::directory_iterator(dir, ec))
        after.push_back(e.path().filename().string() + ":" + readBytes(e.path()));
    // Directory order is unspecified and may differ between the two listings, so both are sorted
    // before they are compared.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_TRUE(after == before) << "files on disk untouched";
}

} // namespace

TEST(PrefsFile, UnusablePathFallsBackToMemory) {
    TempDir tmp;
    // Two obstacles are set up at once: no folder can be made below a regular file, and a folder
    // already has the name the database needs.
    writeBytes(tmp / "blocker", "a regular file");
    fs::create_directory(tmp / "prefs.sqlite3");
    {
        SCOPED_TRACE("data folder below a regular file");
        const std::string dir = (tmp / "blocker/sub").string();
        expectMemoryFallback([&] { return Prefs::OpenDefault(dir); }, dir, tmp / "");
    }
    {
        SCOPED_TRACE("database path is a folder");
        const std::string file = (tmp / "prefs.sqlite3").string();
        expectMemoryFallback([&] { return Prefs::OpenDefault(tmp.str()); }, file, tmp / "");
    }
}

TEST(PrefsFile, ReadOnlyFolderOrFileFallsBackToMemory) {
    TempDir tmp;
    const fs::path roDir = tmp / "ro";
    fs::create_directory(roDir);
    // Read and execute without write: the folder can be listed and entered, but nothing can be
    // created in it.
    fs::permissions(roDir, fs::perms::owner_read | fs::perms::owner_exec);
    if (canWriteIn(roDir)) GTEST_SKIP() << "permission bits do not stop this user (running as root?)";
    {
        SCOPED_TRACE("read-only folder, no file yet");
        expectMemoryFallback([&] { return Prefs::OpenDefault(roDir.string()); },
                             (roDir / "prefs.sqlite3").string(), roDir);
    }
    {
        SCOPED_TRACE("read-only file with values");
        const fs::path dir = tmp / "rofile";
        Prefs::OpenDefault(dir.string())->SetInt("CurrencyKey", 5);
        // The file is locked and then its folder too. Without write permission on the folder, no
        // log can be created beside the file and the file cannot be renamed.
        fs::permissions(dir / "prefs.sqlite3", fs::perms::owner_read);
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
        expectMemoryFallback([&] { return Prefs::OpenDefault(dir.string()); },
                             (dir / "prefs.sqlite3").string(), dir);
    }
}

namespace {

// Lets one test body run against several kinds of store: the caller supplies the writes, and the
// case decides whether the store is closed and reopened before it is read.
struct BackendCase {
    const char* name;
    // Writes through one store, then answers the store to read back from.
    std::function<std::unique_ptr<Prefs>(const std::function<void(Prefs&)>&)> roundTrip;
};

// The SQLite case keeps a reference to the folder, so the list must not outlive the TempDir it was
// made from.
std::vector<BackendCase> backendCases(const TempDir& tmp) {
    return {
        {"memory",
         [](const std::function<void(Prefs&)>& write) {
             // A store in memory has nothing to reopen, so the very store that was written to is
             // handed back.
             auto p = Prefs::InMemory();
             write(*p);
             return p;
         }},
        {"sqlite, reopened",
         [&tmp](const std::function<void(Prefs&)>& write) {
             const std::string file = (tmp / "roundtrip.sqlite3").string();
             std::error_code ec;
             // Removes what an earlier round trip left, so keys from it cannot show up. With the
             // error code, a missing file does not throw.
             fs::remove(file, ec);
             // The temporary store lives until the writes have returned and closes at the end of
             // the statement; the next line therefore reads from disk.
             write(*Prefs::OpenFile(file));
             return Prefs::OpenFile(file);
         }},
    };
}

} // namespace

TEST(Prefs, TypedValuesRoundTripAndOtherTypesReadTheDefaultWithAWarningUnlessExact) {
    // Values at the edges of each type. The last string is given its length, 10, because a
    // constructor from plain text would stop at the NUL after three characters.
    const std::vector<std::pair<std::string, PrefValue>> stored = {
        {"int zero", 0},
        {"int min", INT_MIN},
        {"int max", INT_MAX},
        {"float tenth", 0.1f},
        {"float negative zero", -0.0f},
        {"float tiny", FLT_TRUE_MIN},
        {"float infinity", INFINITY},
        {"float nan", NAN},
        {"string empty", std::string()},
        {"string unicode", std::string("Überholspur 日本")},
        {"string controls", std::string("tab\there\nnext")},
        {"string with nul", std::string("nul\0inside", 10)},
    };
    TempDir tmp;
    for (const BackendCase& backend : backendCases(tmp)) {
        SCOPED_TRACE(backend.name);
        auto prefs = backend.roundTrip([&](Prefs& p) {
            for (const auto& [key, value] : stored) {
                // A variant holds one type at a time, so exactly one of these three lines writes
                // the value.
                if (auto* i = std::get_if<int>(&value)) p.SetInt(key, *i);
                if (auto* f = std::get_if<float>(&value)) p.SetFloat(key, *f);
                if (auto* s = std::get_if<std::string>(&value)) p.SetString(key, *s);
            }
        });
        for (const auto& [key, value] : stored) {
            SCOPED_TRACE(key);
            const PrefType type = TypeOf(value);
            LogCapture log;
            if (auto* i = std::get_if<int>(&value)) {
                EXPECT_EQ(prefs->GetInt(key, 77), *i);
            }
            if (auto* f = std::get_if<float>(&value)) {
                const float got = prefs->GetFloat(key, 77);
                // NaN is not equal even to itself and needs its own check. The other floats are
                // compared as bytes, because == would take -0 and 0 for the same.
                if (std::isnan(*f)) {
                    EXPECT_TRUE(std::isnan(got));
                } else {
                    EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << got; // bit-exact, keeps -0
                }
            }
            if (auto* s = std::get_if<std::string>(&value)) {
                EXPECT_EQ(prefs->GetString(key, "default"), *s);
            }
            // Reading a value as its own type must log nothing. This has to stand before the
            // mismatched reads, which add warnings to the same capture.
            EXPECT_EQ(log.lines.size(), 0u);

            // These few convert exactly to the other number type (the conversions have their own test).
            const bool exactAsInt = key == "float negative zero";
            // INT_MIN is -2^31, a power of two, and fits a float exactly. INT_MAX is 2^31 - 1 and
            // needs 31 bits where a float has 24, so it reads as the default and warns.
            const bool exactAsFloat = key == "int zero" || key == "int min";
            if (type != PrefType::Int) {
                EXPECT_EQ(prefs->GetInt(key, 77), exactAsInt ? 0 : 77);
                EXPECT_EQ(log.Count(LogLevel::Warning, {key, PrefTypeName(type), "read as int"}),
                          exactAsInt ? 0 : 1);
            }
            if (type != PrefType::Float) {
                EXPECT_EQ(prefs->GetFloat(key, 7.5f),
                          exactAsFloat ? static_cast<float>(std::get<int>(value)) : 7.5f);
                EXPECT_EQ(log.Count(LogLevel::Warning, {key, PrefTypeName(type), "read as float"}),
                          exactAsFloat ? 0 : 1);
            }
            // Numbers are not turned into text at all, so there is no exact case here: the default
            // comes back and one warning is logged.
            if (type != PrefType::String) {
                EXPECT_EQ(prefs->GetString(key, "default"), "default");
                EXPECT_EQ(log.Count(LogLevel::Warning, {key, PrefTypeName(type), "read as string"}), 1);
            }
            // A read under the wrong type must not remove the key.
            EXPECT_TRUE(prefs->HasKey(key));
        }
    }
}

namespace {

// Persistent until told to fail, like a disk that fills up mid-session.
class FailingBackend : public PrefsBackend {
public:
    bool failWrites = false;
    bool Read(std::string_view key, PrefValue& out) override { return inner.Read(key, out); }
    bool Write(std::string_view key, const PrefValue& value) override {
        // When writes fail, the inner store is not touched and still holds the old value, as after
        // a disk write that did not happen.
        return !failWrites && inner.Write(key, value);
    }
    bool List(std::vector<PrefEntry>& out) override { return inner.List(out); }
    bool Keep(std::string_view key, std::string_view reason) override { return inner.Keep(key, reason); }
    // Claims to be on disk although the values are in memory, so that Prefs has a lasting store to
    // lose when a write fails.
    bool Persistent() const override { return true; }
    std::string Location() const override { return "/full/disk/prefs.sqlite3"; }
    MemoryPrefsBackend inner;
};

} // namespace

TEST(Prefs, FailedWriteKeepsEveryValueInMemory) {
    auto backend = std::make_unique<FailingBackend>();
    // Ownership moves into prefs on the next line, so a plain pointer is kept to switch on the
    // failure later. It is not used again once a write has failed and prefs has turned to memory.
    FailingBackend* raw = backend.get();
    Prefs prefs(std::move(backend));
    EXPECT_TRUE(prefs.SetInt("CurrencyKey", 100));
    EXPECT_TRUE(prefs.SetString("drift_mode", "1"));
    raw->failWrites = true;

    LogCapture log;
    // The answer is false because the value did not reach the lasting store, yet 150 is kept and
    // read back below.
    EXPECT_FALSE(prefs.SetInt("CurrencyKey", 150));
    EXPECT_EQ(log.Count(LogLevel::Error, {"/full/disk/prefs.sqlite3", "in memory"}), 1);
    EXPECT_FALSE(prefs.Persistent());
    EXPECT_EQ(prefs.GetInt("CurrencyKey", 0), 150);
    // Written before the failure, so it has to be carried from the failed backend into memory
    // along with the new value.
    EXPECT_EQ(prefs.GetString("drift_mode"), "1");
    // After the switch a write succeeds again and answers true, although nothing reaches the disk;
    // Persistent() is what tells the difference.
    EXPECT_TRUE(prefs.SetFloat("HighScore", 3));
    EXPECT_EQ(prefs.GetFloat("HighScore"), 3);
}

TEST(Prefs, CurrentIsTheStoreSetUntilItIsDestroyed) {
    auto prefs = Prefs::InMemory();
    // Takes a plain pointer, and ownership stays with the test. That is why destroying the store
    // has to clear the current one: otherwise Current() would answer a reference to a dead object.
    Prefs::SetCurrent(prefs.get());
    EXPECT_EQ(&Prefs::Current(), prefs.get());
    Prefs::Current().SetInt("IsNewUser", 1);
    EXPECT_EQ(prefs->GetInt("IsNewUser"), 1);
    prefs.reset();
    EXPECT_FALSE(Prefs::HasCurrent());
}

TEST(Prefs, DumpListsEveryKeySortedWithTypeAndRoundTrippingValue) {
    // Keys sort by byte, capitals before small letters. Tabs separate the columns and newlines the
    // entries, so both are escaped inside keys and values, the backslash is doubled, and control
    // characters become \x and two digits. Floats get up to nine significant digits, enough to
    // tell any two apart.
    const std::string expected = "Alpha\tint\t1\n"
                                 "CurrencyKey\tint\t-5\n"
                                 "HighScore\tfloat\t0.100000001\n"
                                 "big\tfloat\t16777216\n"
                                 "empty\tstring\t\n"
                                 "nul\\x00key\tstring\tesc\\x1b[2J bell\\x07 del\\x7f\n"
                                 "third\tfloat\t0.333333343\n"
                                 "we\\tird\tstring\ta\\tb\\nc\\\\d\n";
    TempDir tmp;
    for (const BackendCase& backend : backendCases(tmp)) {
        SCOPED_TRACE(backend.name);
        auto prefs = backend.roundTrip([](Prefs& p) {
            // Written out of order, so that the sorted output cannot come from the order of
            // writing. The key with a NUL is given its length, 7, to keep the part after it.
            p.SetString("we\tird", "a\tb\nc\\d");
            p.SetString(std::string("nul\0key", 7), "esc\x1b[2J bell\x07 del\x7f");
            p.SetFloat("HighScore", 0.1f);
            p.SetInt("CurrencyKey", -5);
            p.SetFloat("third", 1.0f / 3.0f);
            p.SetFloat("big", 16777216.0f);
            p.SetString("empty", "");
            p.SetInt("Alpha", 1);
        });
        std::ostringstream out;
        DumpPrefs(*prefs, out);
        EXPECT_EQ(out.str(), expected);
    }
    // Parses the printed digits back to show that they name the very same floats, which the
    // shorter 0.1 in the source does not make obvious.
    EXPECT_EQ(std::strtof("0.100000001", nullptr), 0.1f);
    EXPECT_EQ(std::strtof("0.333333343", nullptr), 1.0f / 3.0f);
}

TEST(Prefs, AValueOfAnotherTypeReadsAsThatValueWhenItConvertsExactly) {
    struct Case {
        PrefValue stored;
        PrefType read;
        std::optional<PrefValue> reads; // none: the default, with the stored value kept aside
    };
    // 3e9 is above INT_MAX, 2147483647, and 16777217 is 2^24 + 1, which no float holds. "208.0" is
    // whole and reads as 208, but a leading space or a trailing letter is refused. "0.1" is
    // accepted as its nearest float, while "0.1000000000001" has digits a float would lose.
    const Case cases[] = {
        {208.0f, PrefType::Int, 208},
        {-3.0f, PrefType::Int, -3},
        {208.5f, PrefType::Int, std::nullopt},
        {3e9f, PrefType::Int, std::nullopt},
        {NAN, PrefType::Int, std::nullopt},
        {std::string("208"), PrefType::Int, 208},
        {std::string("-17"), PrefType::Int, -17},
        {std::string("208.0"), PrefType::Int, 208},
        {std::string(" 208"), PrefType::Int, std::nullopt},
        {std::string("208x"), PrefType::Int, std::nullopt},
        {std::string("2147483648"), PrefType::Int, std::nullopt},
        {std::string(), PrefType::Int, std::nullopt},
        {208, PrefType::Float, 208.0f},
        {16777217, PrefType::Float, std::nullopt},
        {std::string("87.25"), PrefType::Float, 87.25f},
        {std::string("0.1"), PrefType::Float, 0.1f},
        {std::string("0.1000000000001"), PrefType::Float, std::nullopt},
        {std::string("fast"), PrefType::Float, std::nullopt},
        {208, PrefType::String, std::nullopt},
        {1.5f, PrefType::String, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored) + " read as " + PrefTypeName(c.read));
        // The value is written straight into the backend, past the typed setters, and the plain
        // pointer also gives access to what was kept aside afterwards.
        auto backend = std::make_unique<MemoryPrefsBackend>();
        MemoryPrefsBackend* memory = backend.get();
        Prefs prefs(std::move(backend));
        memory->Write("CurrencyKey", c.stored);
        LogCapture log;
        PrefValue got;
        if (c.read == PrefType::Int) got = prefs.GetInt("CurrencyKey", 77);
        if (c.read == PrefType::Float) got = prefs.GetFloat("CurrencyKey", 7.5f);
        if (c.read == PrefType::String) got = prefs.GetString("CurrencyKey", "default");
        if (c.reads) {
            EXPECT_EQ(got, *c.reads);
            EXPECT_TRUE(log.lines.empty());
            EXPECT_TRUE(memory->Kept().empty());
        } else {
            // The default has to match the type asked for: 77, 7.5 or "default", as passed to the
            // getter above.
            EXPECT_EQ(got, c.read == PrefType::Int     ? PrefValue(77)
                           : c.read == PrefType::Float ? PrefValue(7.5f)
                                                       : PrefValue(std::string("default")));
            EXPECT_EQ(log.Count(LogLevel::Warning, {"CurrencyKey", "prefs_kept"}), 1);
            ASSERT_EQ(memory->Kept().size(), 1u);
            // Types are compared instead of values, because one of the stored values is NaN and
            // would not equal itself.
            EXPECT_EQ(TypeOf(memory->Kept()[0].value), TypeOf(c.stored));
        }
    }
}

namespace {

// Reads the table of kept values directly from the file, oldest first. quote() makes the stored
// form visible: text in quotes, a blob as X'00FF', a number bare. If the table does not exist,
// preparing fails and the list is empty.
std::vector<std::pair<std::string, std::string>> keptRows(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> rows;
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, type || ' ' || quote(value) FROM prefs_kept ORDER BY rowid", -1,
                           &stmt, nullptr) == SQLITE_OK)
        while (sqlite3_step(stmt) == SQLITE_ROW)
            rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                              reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

} // namespace

TEST(PrefsFile, AValueTheGameCannotReadIsKeptAsideBeforeItIsOverwritten) {
    struct Case {
        const char* name;
        const char* sql; // puts the foreign value under CurrencyKey
        const char* kept;
    };
    // The SQL can make rows the typed setters cannot, such as a blob labelled "int". 4294967296 is
    // 2^32, which SQLite stores as an integer but an int cannot hold.
    const Case cases[] = {
        {"text that is no number",
         "UPDATE prefs SET type = 'string', value = 'lots' WHERE key = 'CurrencyKey'", "string 'lots'"},
        {"a fraction", "UPDATE prefs SET type = 'float', value = 208.5 WHERE key = 'CurrencyKey'",
         "float 208.5"},
        {"a blob", "UPDATE prefs SET type = 'int', value = x'00ff' WHERE key = 'CurrencyKey'", "int X'00FF'"},
        {"beyond int", "UPDATE prefs SET value = 4294967296 WHERE key = 'CurrencyKey'", "int 4294967296"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp / "prefs.sqlite3";
        Prefs::OpenFile(file.string())->SetInt("CurrencyKey", 1);
        sqlExec(file, c.sql);
        {
            auto prefs = Prefs::OpenFile(file.string());
            LogCapture log;
            EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), 0);
            EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), 0);
            // Both reads warn, but only one row may be kept, as checked further down.
            EXPECT_EQ(log.Count(LogLevel::Warning, {"CurrencyKey", "prefs_kept"}), 2);
            // This overwrite would destroy the original value for good if the failed read had not
            // put it aside first.
            prefs->SetInt("CurrencyKey", 0); // what the game does with a balance it read as 0
        }
        EXPECT_EQ(Prefs::OpenFile(file.string())->GetInt("CurrencyKey", -1), 0);
        // Opened after the stores above are closed, so the kept row is known to be in the file and
        // not just in memory.
        const auto kept = keptRows(file);
        ASSERT_EQ(kept.size(), 1u) << "kept once, however often read";
        EXPECT_EQ(kept[0], std::make_pair(std::string("CurrencyKey"), std::string(c.kept)));
    }
}

namespace {

// A store the game made: a balance of 208 and `n` longer values, closed (so checkpointed).
void makeStore(const fs::path& file, int n) {
    auto p = Prefs::OpenFile(file.string());
    p->SetInt("CurrencyKey", 208);
    for (int i = 0; i < n; ++i) {
        // Three padded digits give key000 to key299 in the larger stores: six characters and the
        // closing NUL, well within 16.
        char key[16];
        std::snprintf(key, sizeof key, "key%03d", i);
        p->SetString(key, std::string(200, 'x'));
    }
}

// Answers the first column of the first row as an int, or 0 when the query fails or finds nothing.
// SQLite numbers pages from 1, so 0 cannot be mistaken for a page. It is also used for a plain row
// count.
int pageOf(const fs::path& file, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    int page = 0;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
        page = sqlite3_column_int(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return page;
}

// Overwrites bytes without changing the length, so the other pages keep their offsets. The
// position must lie inside the file, or replace() throws.
void patchBytes(const fs::path& file, std::size_t at, const std::string& bytes) {
    std::string all = readBytes(file);
    all.replace(at, bytes.size(), bytes);
    writeBytes(file, all);
}

// The root of the key index as an empty leaf page: every lookup by key misses.
void emptyKeyIndex(const fs::path& file) {
    const int root =
        pageOf(file, "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND tbl_name = 'prefs'");
    // 0 would mean that the index was not found, and page 1 holds the file header and the schema,
    // so neither may be patched.
    ASSERT_GT(root, 1);
    const std::size_t page = 4096;
    // Pages are numbered from 1, so page 3, for example, starts at (3 - 1) * 4096 = 8192. The
    // explicit length 8 is needed because the text contains NULs. The rest of the page stays as it
    // was, and the table with the rows is not touched.
    patchBytes(file, (root - 1) * page, std::string("\x0A\0\0\0\0\x10\0\0", 8));
}

} // namespace

TEST(PrefsFile, ADamagedStoreKeepsEveryValueThatCanStillBeRead) {
    // A case states what has to come out of the damage: which balance, whether the long values all
    // survive, whether the file is repaired where it is or moved aside, and words the warning must
    // contain.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        int rows;         // keyNNN values in the store
        bool movedAside;  // otherwise repaired in place
        int balance;      // CurrencyKey afterwards
        bool allLongKeys; // all keyNNN values survive (otherwise some, not all)
        const char* warns;
    };
    const Case cases[] = {
        {"key index (one page) emptied", emptyKeyIndex, 20, false, 208, true, "rebuilt"},
        // Its other pages are then never used, which could also mean lost rows: the file goes aside.
        {"key index (several pages) emptied", emptyKeyIndex, 300, true, 208, true, "301 values"},
        {"key index emptied, then a second row written for a key",
         [](const fs::path& f) {
             // The emptied index no longer finds the first CurrencyKey row, so SQLite accepts a
             // second one for the same key. Of the two, the later 300 has to win, and the 208 goes
             // to the kept values. The count is 21: twenty long values and one balance.
             emptyKeyIndex(f);
             sqlExec(f, "INSERT INTO prefs VALUES ('CurrencyKey', 'int', 300)");
         },
         20, true, 300, true, "21 values"},
        {"garbage in header bytes 40-59",
         [](const fs::path& f) { patchBytes(f, 40, std::string(20, '\xA5')); }, 300, true, 208, true,
         "mending"},
        {"header byte 18 says the file is of a newer format",
         [](const fs::path& f) { patchBytes(f, 18, std::string(1, '\xFF')); }, 300, true, 208, true,
         "301 values"},
        {"a leaf page of the table scribbled over",
         [](const fs::path& f) {
             // dbstat lists the pages of the database, and OFFSET 4 takes the fifth leaf of the
             // table in page order. The balance was written first and is expected to survive, so
             // the page destroyed must not be the one holding it.
             const int leaf =
                 pageOf(f, "SELECT pageno FROM dbstat WHERE name = 'prefs' AND pagetype = 'leaf' "
                           "ORDER BY pageno LIMIT 1 OFFSET 4");
             ASSERT_GT(leaf, 1);
             patchBytes(f, (leaf - 1) * 4096, garbage(4096, 9));
         },
         300, true, 208, false, "some rows could not be read"},
    };
    const FileTime now = FileTimeFromUnixSeconds(1'700'000'000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir tmp;
        const fs::path file = tmp / "prefs.sqlite3";
        makeStore(file, c.rows);
        c.damage(file);
        // The bytes as the store will find them, kept to prove that the file moved aside was not
        // altered by the rescue.
        const std::string damaged = readBytes(file);

        ScopedFileTimeOverride pinned(now);
        LogCapture log;
        auto prefs = Prefs::OpenDefault(tmp.str());
        ASSERT_TRUE(prefs->Persistent());
        EXPECT_EQ(prefs->Location(), file.string());
        // The path and the words of the case must stand in one and the same line, and that line
        // must appear once.
        EXPECT_EQ(log.Count(LogLevel::Warning, {file.string(), c.warns}), 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        const std::string aside = file.string() + ".damaged-20231114T221320Z";
        EXPECT_EQ(fs::exists(aside), c.movedAside);
        if (c.movedAside) {
            EXPECT_TRUE(readBytes(aside) == damaged) << "the damaged file is kept as found";
        }

        EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), c.balance);
        int longKeys = 0;
        // Counts values whose key begins with "key" and whose text is whole. CurrencyKey does not
        // begin that way, so the std::get for a string is never tried on its int.
        for (const PrefEntry& e : prefs->Entries())
            if (e.key.rfind("key", 0) == 0 && std::get<std::string>(e.value) == std::string(200, 'x'))
                ++longKeys;
        if (c.allLongKeys) {
            EXPECT_EQ(longKeys, c.rows);
        } else {
            // The scribbled page costs some rows but not the others: nothing saved and nothing
            // lost would both be wrong here.
            EXPECT_GT(longKeys, 0);
            EXPECT_LT(longKeys, c.rows);
        }
        // A write lands once and reads back, in this session and the next.
        ASSERT_TRUE(prefs->SetInt("CurrencyKey", 209));
        EXPECT_EQ(prefs->GetInt("CurrencyKey", 0), 209);
        prefs.reset();
        // Counted in the table itself, because a leftover second row for the key would not show in
        // a lookup through the store.
        EXPECT_EQ(pageOf(file, "SELECT count(*) FROM prefs WHERE key = 'CurrencyKey'"), 1);
        EXPECT_EQ(Prefs::OpenFile(file.string())->GetInt("CurrencyKey", 0), 209);
        // In a SQLite header these two bytes are the write and read versions, 1 for a rollback
        // journal and 2 for WAL. The 0xFF planted in one case must not have been carried into the
        // fresh file.
        const std::string header = readBytes(file).substr(18, 2);
        EXPECT_TRUE(header == "\x01\x01" || header == "\x02\x02") << "the fresh file can be written";
        // Only the case with two rows for one key ends at 300, and there the losing value has to
        // be found among the kept ones.
        if (c.balance == 300) {
            EXPECT_EQ(keptRows(file),
                      (std::vector<std::pair<std::string, std::string>>{{"CurrencyKey", "int 208"}}));
        }
    }
}

TEST(FileTime, TextAndCalendarConversions) {
    for (FileTime t : {FileTime{0}, FileTime{-1}, FileTime{133'444'736'001'234'567}, FileTime{INT64_MIN},
                       FileTime{INT64_MAX}}) {
        // Starts at a number that none of the inputs has, so a parse that answers true without
        // setting it is noticed.
        FileTime back = 12345;
        EXPECT_TRUE(ParseFileTime(FileTimeToString(t), back));
        EXPECT_EQ(back, t);
    }
    EXPECT_EQ(FileTimeToString(133'444'736'001'234'567), "133444736001234567");
    EXPECT_EQ(FileTimeToUtcStamp(0), "16010101T000000Z");
    EXPECT_EQ(FileTimeToUtcStamp(FileTimeFromUnixSeconds(0)), "19700101T000000Z");
    // Noon on 29 February 2024, a leap day. The line below it checks a time before the Unix epoch,
    // where the seconds are negative.
    EXPECT_EQ(FileTimeToUtcStamp(FileTimeFromUnixSeconds(1'709'208'000)), "20240229T120000Z");
    EXPECT_EQ(FileTimeToUtcStamp(FileTimeFromUnixSeconds(-1)), "19691231T235959Z");
    // Five ticks after -1 s is still before zero. Rounding down gives -1, whereas plain integer
    // division would cut toward zero and give 0.
    EXPECT_EQ(FileTimeToUnixSeconds(FileTimeFromUnixSeconds(-1) + 5), -1);
}

TEST(FileTime, NowFollowsTheSystemClockUnlessPinned) {
    // A clock still pinned by another test would make the comparison with the system time
    // meaningless, so the test stops here.
    ASSERT_FALSE(HasFileTimeOverride());
    const std::time_t before = std::time(nullptr);
    // Read between two calls of time(), so its value is bracketed from both sides whenever the
    // test happens to run.
    const std::int64_t now = FileTimeToUnixSeconds(FileTimeNow());
    const std::time_t after = std::time(nullptr);
    // time() may read the coarse clock, which lags the precise one by a tick across a second.
    EXPECT_GE(now, before);
    EXPECT_LE(now, after + 1);
    {
        // Overrides nest: leaving the inner one brings back 1000, not the system clock, and
        // leaving the outer one ends the pinning.
        ScopedFileTimeOverride outer(1000);
        {
            ScopedFileTimeOverride inner(2000);
            EXPECT_EQ(FileTimeNow(), 2000);
        }
        EXPECT_EQ(FileTimeNow(), 1000);
    }
    EXPECT_FALSE(HasFileTimeOverride());
}

TEST(FileTime, TimestampKeys) {
    // 2023-11-14 22:13:20.1234567 UTC
    const FileTime now = 133'444'736'001'234'567;
    // One stored value is read in two ways: as the timestamp itself and as whole seconds passed
    // since then.
    struct Case {
        const char* name;
        std::optional<PrefValue> stored;
        FileTime reads;
        std::int64_t elapsed;
        const char* warningMentions; // null: no warning
    };
    // A second is 10,000,000 ticks, so 909,000,000 ticks are 90.9 s and count as 90. Absent or
    // unreadable values read as now, hence 0 elapsed; a time in the future also gives 0. For
    // INT64_MIN the distance to now is about 9.36e18 ticks, more than a signed 64-bit number
    // holds, yet the seconds have to come out right.
    const Case cases[] = {
        {"absent", std::nullopt, now, 0, nullptr},
        {"same instant", FileTimeToString(now), now, 0, nullptr},
        {"90.9 s ago, truncated", FileTimeToString(now - 909'000'000), now - 909'000'000, 90, nullptr},
        {"0.9 s ago", FileTimeToString(now - 9'000'000), now - 9'000'000, 0, nullptr},
        {"clock set back: stored in the future", FileTimeToString(now + 100'000'000), now + 100'000'000, 0,
         nullptr},
        {"Unix epoch", FileTimeToString(kFileTimeUnixEpoch), kFileTimeUnixEpoch, 1'700'000'000, nullptr},
        {"earliest representable", FileTimeToString(INT64_MIN), INT64_MIN, 935'681'677'285, nullptr},
        {"not a number", std::string("yesterday"), now, 0, "\"yesterday\""},
        {"empty", std::string(), now, 0, "\"\""},
        {"trailing junk", std::string("133444736001234567x"), now, 0, "\"133444736001234567x\""},
        {"too large", std::string("99999999999999999999"), now, 0, "\"99999999999999999999\""},
        {"stored as int", PrefValue(5), now, 0, "int"},
    };
    ScopedFileTimeOverride pinned(now);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto prefs = Prefs::InMemory();
        if (c.stored) {
            // The cases store text or an int, so these two lines cover them; an absent value
            // leaves the key unset.
            if (auto* s = std::get_if<std::string>(&*c.stored)) prefs->SetString("DailyRewardTimestamp", *s);
            if (auto* i = std::get_if<int>(&*c.stored)) prefs->SetInt("DailyRewardTimestamp", *i);
        }
        LogCapture log;
        EXPECT_EQ(ReadTimestamp(*prefs, "DailyRewardTimestamp"), c.reads);
        EXPECT_EQ(ElapsedSecondsSince(*prefs, "DailyRewardTimestamp"), c.elapsed);
        if (c.warningMentions) {
            // Two warnings are expected because each of the two calls above reads the key and
            // complains on its own.
            EXPECT_EQ(log.Count(LogLevel::Warning, {"\"DailyRewardTimestamp\"", c.warningMentions}), 2);
        } else {
            EXPECT_TRUE(log.lines.empty());
        }
    }
}

TEST(FileTime, WrittenTimestampIsDecimalTextAndReadsBack) {
    auto prefs = Prefs::InMemory();
    const FileTime t = 133'444'736'001'234'567;
    // Ticks of this size do not fit the store's int, and a float would round them, so they are
    // written as text.
    EXPECT_TRUE(WriteTimestamp(*prefs, "Corvid_Timestamp", t));
    EXPECT_EQ(prefs->GetString("Corvid_Timestamp"), "133444736001234567");
    EXPECT_EQ(ReadTimestamp(*prefs, "Corvid_Timestamp", 0), t);

    // Pins the clock three seconds after the stored time. Writing "now" then replaces the stored
    // value, which takes the elapsed time from 3 to 0.
    ScopedFileTimeOverride pinned(t + 3 * kFileTimeTicksPerSecond);
    EXPECT_EQ(ElapsedSecondsSince(*prefs, "Corvid_Timestamp"), 3);
    WriteTimestampNow(*prefs, "Corvid_Timestamp");
    EXPECT_EQ(ElapsedSecondsSince(*prefs, "Corvid_Timestamp"), 0);
    EXPECT_EQ(ReadTimestamp(*prefs, "Corvid_Timestamp"), t + 3 * kFileTimeTicksPerSecond);
}
