#include "engine/prefs/PrefsStore.h"
#include "engine/core/FloatChars.h"
#include "engine/core/Log.h"
#include "engine/prefs/FileTime.h"
#include "engine/prefs/MemoryPrefsBackend.h"
#include "engine/prefs/SaveSync.h"
#include "engine/prefs/SqlitePrefsBackend.h"
#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#if defined(__unix__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace td {
namespace fs = std::filesystem;

namespace {

Prefs* g_current = nullptr;
std::uint32_t g_generation = 1;
Prefs::ProblemListener g_listener;
std::vector<SaveProblem> g_heldProblems;
int g_problemCount = 0;

// Seconds between tries of a file that could not be written.
constexpr std::int64_t kDiskRetryMs = 5000;

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The fault as the log says it.
const char* faultWords(SaveFault f) {
    switch (f) {
    case SaveFault::DiskFull:
        return "the disk is full";
    case SaveFault::ReadOnly:
        return "it is read-only";
    case SaveFault::CannotOpen:
        return "it cannot be opened";
    default:
        return "a write failed";
    }
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// SQLite keeps uncheckpointed writes and the shared index beside the database;
// they belong to it and move with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// `<path>.damaged-<UTC stamp>`, or with `-n` added when that name is taken.
std::string damagedName(const std::string& path) {
    const std::string base = path + ".damaged-" + FileTimeToUtcStamp(FileTimeNow());
    std::string target = base;
    std::error_code ec;
    // The first name has no number, so the second file within the same second ends in -2. An error
    // from exists counts as "not there" and ends the search.
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    return target;
}

// Flushes a file or a folder (the names in it) to the disk; false when that failed.
bool syncToDisk(const std::string& path, bool folder) {
#if defined(__unix__)
    const int fd = ::open(path.c_str(), O_RDONLY | (folder ? O_DIRECTORY : 0));
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    (void)path;
    (void)folder;
    return true;
#endif
}

std::string folderOf(const std::string& path) {
    const std::string dir = fs::path(path).parent_path().string();
    return dir.empty() ? std::string(".") : dir;
}

// A second name for the file as found (a hard link; a copy where links are not to be had).
bool keepUnder(const std::string& from, const std::string& to, std::error_code& ec) {
    ec.clear();
    fs::create_hard_link(from, to, ec);
    if (!ec) return true;
    ec.clear();
    fs::copy_file(from, to, ec);
    return !ec;
}

// Keeps the file and its companions, as found, under `<path>.damaged-<UTC stamp>[-n]` (or
// `.read-only-`), leaving them where they are too; the name kept, or empty.
std::string keepAside(const std::string& path, const char* why) {
    std::string target = damagedName(path);
    if (std::string_view(why) != "damaged")
        target.replace(path.size(), std::strlen(".damaged"), std::string(".") + why);
    std::error_code ec;
    if (!keepUnder(path, target, ec)) {
        Log::Error("prefs: cannot keep the " + std::string(why) + " " + quoted(path) +
                   " aside: " + ec.message());
        return {};
    }
    for (const char* suffix : kCompanions) {
        std::error_code cec;
        if (fs::exists(path + suffix, cec) && !keepUnder(path + suffix, target + suffix, cec))
            Log::Warning("prefs: cannot keep " + quoted(path + suffix) + " aside: " + cec.message());
    }
    syncToDisk(folderOf(path), true);
    return target;
}

// A rebuilt store is made under the first name, moved to the second once it is complete and
// on the disk, and renamed over the damaged one from there: a kill at any moment leaves the
// damaged store (salvaged again at the next start) or the complete new one.
std::string buildingName(const std::string& path) {
    return path + ".rebuilding";
}
std::string builtName(const std::string& path) {
    return path + ".rebuilt";
}

// Puts a complete rebuilt store in the damaged one's place. The damaged file's logs go first:
// they were kept aside before the rebuilt file was complete, and SQLite would read them into
// the new store.
bool putRebuiltInPlace(const std::string& path, std::string& why) {
    std::error_code ec;
    for (const char* suffix : kCompanions) {
        fs::remove(path + suffix, ec);
        if (ec) {
            why = "cannot remove " + quoted(path + suffix) + ": " + ec.message();
            return false;
        }
    }
    fs::rename(builtName(path), path, ec);
    if (ec) {
        why = "cannot rename the rebuilt store into place: " + ec.message();
        return false;
    }
    syncToDisk(folderOf(path), true);
    return true;
}

// The newest name a damaged store was kept under, for the message.
std::string newestKept(const std::string& path) {
    const std::string prefix = fs::path(path).filename().string() + ".damaged-";
    std::string best;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folderOf(path), ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-journal") == std::string::npos && name.find("-shm") == std::string::npos &&
            name > best)
            best = name;
    }
    return best.empty() ? std::string() : (fs::path(folderOf(path)) / best).string();
}

// A rebuild that a kill interrupted: a complete rebuilt store is put in place, a partial one
// is dropped (the damaged store is still there and is salvaged again).
void finishInterruptedRebuild(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(buildingName(path) + suffix, ec);
    if (!fs::exists(builtName(path), ec)) return;
    std::string why;
    if (!putRebuiltInPlace(path, why)) {
        Log::Error("prefs: the rebuilt store " + quoted(builtName(path)) + " could not replace " +
                   quoted(path) + ": " + why);
        return;
    }
    const std::string kept = newestKept(path);
    const std::string detail =
        "prefs: " + quoted(path) +
        " was being rebuilt from a damaged file when the game stopped; the rebuilt store "
        "is now in place" +
        (kept.empty() ? std::string() : " (the damaged file is kept as " + quoted(kept) + ")");
    Log::Warning(detail);
    Prefs::ReportProblem({SaveFault::Rebuilt, SaveFaultText(SaveFault::Rebuilt), detail});
}

// Salvaged rows into a new store that replaces the damaged file; empty, or why not.
std::string rebuild(const std::string& path, const SalvagedRows& salvaged) {
    const std::string building = buildingName(path);
    std::error_code ec;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        fs::remove(building + suffix, ec);
    std::string error;
    if (!SqlitePrefsBackend::WriteFreshFile(building, salvaged, error) || !syncToDisk(building, false)) {
        for (const char* suffix : {"", "-journal"})
            fs::remove(building + suffix, ec);
        return "the values read from it cannot be written to a new store" +
               (error.empty() ? std::string() : " (" + error + ")");
    }
    fs::rename(building, builtName(path), ec);
    if (ec) {
        fs::remove(building, ec);
        return "the new store cannot be named: " + ec.message();
    }
    syncToDisk(folderOf(path), true);
    std::string why;
    if (!putRebuiltInPlace(path, why)) return why;
    return {};
}

// The first bytes of every write-ahead log SQLite writes (its two checksum byte orders).
bool isLogHeader(const unsigned char* b) {
    return b[0] == 0x37 && b[1] == 0x7f && b[2] == 0x06 && (b[3] == 0x82 || b[3] == 0x83);
}

// Answers 0 for a missing file, a non-regular one and a failed query as well as for an empty file;
// callers that must tell these apart check separately, as OpenFile does.
std::uintmax_t sizeOf(const std::string& path) {
    std::error_code ec;
    const std::uintmax_t n = fs::is_regular_file(path, ec) ? fs::file_size(path, ec) : 0;
    return ec ? 0 : n;
}

// A log beside a store whose own header is sound, that is no log SQLite wrote. SQLite would
// quietly write over it; it is kept, under its own name, and the store opens without it.
void keepForeignLog(const std::string& path) {
    const std::string wal = path + "-wal";
    unsigned char head[16] = {};
    {
        std::ifstream in(wal, std::ios::binary);
        if (!in || !in.read(reinterpret_cast<char*>(head), 4)) return; // absent, or too short to be read
    }
    if (isLogHeader(head)) return;
    // With no database content there is no header to judge, so the log is moved straight away.
    // Otherwise the header decides, and a bad one leaves the log for moveAside to take along.
    if (sizeOf(path) > 0) {
        // A store that is itself damaged goes aside together with its log.
        std::ifstream db(path, std::ios::binary);
        static constexpr char kMagic[] = "SQLite format 3";
        // Both sizes are 16 bytes: the 15 characters of the text and its terminating zero, which
        // is part of the header too.
        if (!db.read(reinterpret_cast<char*>(head), sizeof head) ||
            std::memcmp(head, kMagic, sizeof kMagic) != 0)
            return;
    }
    const std::string target = damagedName(wal);
    std::error_code ec;
    fs::rename(wal, target, ec);
    if (ec) {
        Log::Error("prefs: " + quoted(wal) +
                   " is no write-ahead log, and moving it aside failed: " + ec.message());
        return;
    }
    Log::Warning("prefs: " + quoted(wal) +
                 " is no write-ahead log of this store (its header is wrong); kept it as " + quoted(target) +
                 " and opened the store without it");
}

// Entries seed the memory store, so salvaged values stay readable for this session. Setting
// openProblem_ is left to the callers.
std::unique_ptr<Prefs> inMemoryAfterFailure(const std::string& path, const std::string& why,
                                            std::vector<PrefEntry> entries = {}) {
    Log::Error("prefs: cannot open " + quoted(path) + ": " + why +
               "; preferences are kept in memory for this session and will not be saved");
    return std::make_unique<Prefs>(std::make_unique<MemoryPrefsBackend>(std::move(entries)));
}

// "kept 152 values (CurrencyKey, HighScore, ..., and 140 more)": what a salvage kept.
std::string describeKept(const SalvagedRows& s) {
    if (s.rows.empty()) return "nothing could be read from it";
    std::vector<std::string> keys;
    for (const StoredRow& r : s.rows)
        keys.push_back(r.key);
    std::sort(keys.begin(), keys.end());
    constexpr std::size_t kNamed = 12;
    std::string text = "kept " + std::to_string(keys.size()) + (keys.size() == 1 ? " value (" : " values (");
    // At most twelve names are listed; with 152 keys the rest of the text says 140 more.
    for (std::size_t i = 0; i < keys.size() && i < kNamed; ++i)
        text += (i ? ", " : "") + keys[i];
    if (keys.size() > kNamed) text += ", and " + std::to_string(keys.size() - kNamed) + " more";
    text += ")";
    if (!s.older.empty())
        text += "; " + std::to_string(s.older.size()) + " older duplicate row(s) went to the side table \"" +
                SqlitePrefsBackend::kKeptTable + "\"";
    if (!s.complete) text += "; some rows could not be read";
    if (s.mendedHeader) text += " (read after mending a copy of its header)";
    return text;
}

// Whole-number text: optional minus, digits, nothing else.
bool parseWhole(const std::string& s, long long& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    auto [p, ec] = std::from_chars(b, e, out);
    return ec == std::errc() && p == e && !s.empty();
}

// The stored value as `want` when it converts without loss; false otherwise.
bool convertExactly(const PrefValue& from, PrefType want, PrefValue& out) {
    // out is written only on success. Whole-number text is tried first and rejected if it lies
    // outside int, as 3000000000 does; text such as 12.0 goes through double instead.
    if (want == PrefType::Int) {
        double d = 0;
        if (const float* f = std::get_if<float>(&from)) {
            d = *f;
        } else if (const std::string* s = std::get_if<std::string>(&from)) {
            long long whole = 0;
            if (parseWhole(*s, whole)) {
                if (whole < INT_MIN || whole > INT_MAX) return false;
                out = static_cast<int>(whole);
                return true;
            }
            const char* b = s->data();
            auto [p, ec] = FromChars(b, b + s->size(), d);
            if (ec != std::errc() || p != b + s->size() || s->empty()) return false;
        } else {
            return false;
        }
        // The range is checked before the cast because converting an out-of-range double to int is
        // undefined. A stored 2.5 fails on trunc, and NaN and infinity fail on isfinite.
        if (!std::isfinite(d) || d != std::trunc(d) || d < INT_MIN || d > INT_MAX) return false;
        out = static_cast<int>(d);
        return true;
    }
    if (want == PrefType::Float) {
        if (const int* i = std::get_if<int>(&from)) {
            const float f = static_cast<float>(*i);
            // Compared as doubles, which hold every int exactly: 16777217 becomes the float
            // 16777216 and is refused, while 16777216 itself passes.
            if (static_cast<double>(f) != static_cast<double>(*i)) return false;
            out = f;
            return true;
        }
        if (const std::string* s = std::get_if<std::string>(&from)) {
            if (s->empty()) return false;
            const char* b = s->data();
            const char* e = b + s->size();
            float f = 0;
            auto [p, ec] = FromChars(b, e, f);
            if (ec != std::errc() || p != e) return false;
            // Exact: the text is the float's value, or the float's own shortest spelling of it.
            double d = 0;
            FromChars(b, e, d);
            char buf[64];
            auto [q, qec] = ToChars(buf, buf + sizeof buf, f);
            // "0.5" passes because float and double agree. "0.1" differs between them but is the
            // float's own shortest spelling, so it passes too; "0.10" meets neither test.
            if (static_cast<double>(f) != d && std::string_view(buf, static_cast<std::size_t>(q - buf)) != *s)
                return false;
            out = f;
            return true;
        }
        return false;
    }
    // Numbers are not read as text: a count read as a timestamp would be a date in 1601.
    return false;
}

std::string describeValue(const PrefValue& v) {
    if (const int* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (const float* f = std::get_if<float>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(*f));
        return buf;
    }
    return quoted(std::get<std::string>(v));
}

} // namespace

const char* PrefTypeName(PrefType t) {
    switch (t) {
    case PrefType::Int:
        return "int";
    case PrefType::Float:
        return "float";
    case PrefType::String:
        return "string";
    }
    return "?";
}

Prefs::Prefs(std::unique_ptr<PrefsBackend> backend) : backend_(std::move(backend)) {
    // Keeps backend_ non-null, which the other methods rely on when they use it unchecked.
    if (!backend_) backend_ = std::make_unique<MemoryPrefsBackend>();
}

Prefs::~Prefs() {
    if (g_current == this) g_current = nullptr;
}

std::unique_ptr<Prefs> Prefs::InMemory() {
    return std::make_unique<Prefs>(std::make_unique<MemoryPrefsBackend>());
}

// An absolute XDG_DATA_HOME wins, then the usual folder under HOME. An empty result means neither
// is usable, and OpenDefault turns that into a memory store.
std::string Prefs::DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the XDG rules say.
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return (fs::path(xdg) / "tetherdrift").string();
    const char* home = std::getenv("HOME");
    if (home && *home) return (fs::path(home) / ".local" / "share" / "tetherdrift").string();
    return {};
}

std::unique_ptr<Prefs> Prefs::OpenDefault(const std::string& dataDir) {
    const std::string dir = dataDir.empty() ? DefaultDataDir() : dataDir;
    auto fallBack = [](const std::string& path, const std::string& why) {
        auto prefs = inMemoryAfterFailure(path, why);
        prefs->openProblem_ = quoted(path) + ": " + why;
        ReportProblem({SaveFault::CannotOpen, SaveFaultText(SaveFault::CannotOpen), prefs->openProblem_});
        return prefs;
    };
    if (dir.empty())
        return fallBack(kFileName, "neither XDG_DATA_HOME nor HOME is set to find the data folder");
    std::error_code ec;
    fs::create_directories(dir, ec);
    const std::string path = (fs::path(dir) / kFileName).string();
    if (ec) return fallBack(path, "cannot create the folder " + quoted(dir) + ": " + ec.message());
    return OpenFile(path);
}

std::unique_ptr<Prefs> Prefs::OpenFile(const std::string& path) {
    finishInterruptedRebuild(path);
    keepForeignLog(path);
    // SQLite takes an empty file for a new store; a store that was written is never empty.
    std::error_code ec;
    const bool empty = fs::is_regular_file(path, ec) && sizeOf(path) == 0 && sizeOf(path + "-wal") == 0;
    auto opened = SqlitePrefsBackend::Open(path);
    if (opened.status == SqliteOpenStatus::Ok) {
        if (!opened.repaired.empty()) Log::Warning("prefs: " + quoted(path) + ": " + opened.repaired);
        if (opened.tableMissing && !empty) {
            const std::string detail = "prefs: " + quoted(path) +
                                       " holds no table of saved values although it was written before (it "
                                       "was dropped?); starting from the defaults";
            Log::Warning(detail);
            ReportProblem({SaveFault::TableLost, SaveFaultText(SaveFault::TableLost), detail});
        }
        if (empty) {
            const std::string detail =
                "prefs: " + quoted(path) +
                " was empty (0 bytes), so no saved values could be read from it; starting from the defaults";
            Log::Warning(detail);
            ReportProblem({SaveFault::TableLost, SaveFaultText(SaveFault::TableLost), detail});
        }
        return std::make_unique<Prefs>(std::move(opened.backend));
    }
    std::unique_ptr<Prefs> prefs;
    std::string problem = opened.message;
    if (opened.status == SqliteOpenStatus::Damaged) {
        const SalvagedRows salvaged = std::move(opened.salvaged);
        const std::string kept = describeKept(salvaged);
        const bool readOnly = opened.readOnly;
        const std::string what = readOnly ? "is read-only" : "is damaged (" + opened.message + ")";
        const std::string aside = keepAside(path, readOnly ? "read-only" : "damaged");
        std::string failed = aside.empty() ? std::string("it cannot be kept aside") : rebuild(path, salvaged);
        if (failed.empty()) {
            auto fresh = SqlitePrefsBackend::Open(path);
            if (fresh.status == SqliteOpenStatus::Ok) {
                const std::string detail = "prefs: " + quoted(path) + " " + what + "; kept it as " +
                                           quoted(aside) +
                                           " and put a new store holding its values in its place; " + kept;
                Log::Warning(detail);
                if (!readOnly) ReportProblem({SaveFault::Rebuilt, SaveFaultText(SaveFault::Rebuilt), detail});
                return std::make_unique<Prefs>(std::move(fresh.backend));
            }
            failed = fresh.message;
        }
        problem = failed;
        prefs = inMemoryAfterFailure(
            path,
            what + " and " + failed +
                (aside.empty() ? std::string() : " (the file as found is kept as " + quoted(aside) + ")") +
                "; " + kept,
            salvaged.Entries());
    } else {
        prefs = inMemoryAfterFailure(path, opened.message);
    }
    prefs->openProblem_ = quoted(path) + ": " + problem;
    ReportProblem({SaveFault::CannotOpen, SaveFaultText(SaveFault::CannotOpen), prefs->openProblem_});
    return prefs;
}

// False tells the getter to use its default, whether the key is absent or its value does not
// convert. The string "12" read as an int gives 12, and the stored form stays a string because
// conversions are not written back. After a failed conversion out still holds the value in its
// stored type.
bool Prefs::readTyped(std::string_view key, PrefType want, PrefValue& out) const {
    if (!backend_->Read(key, out)) return false;
    if (TypeOf(out) == want) return true;
    PrefValue converted;
    if (convertExactly(out, want, converted)) {
        out = std::move(converted);
        return true;
    }
    // The game writes the default over what it cannot read; the stored value goes aside first.
    const std::string stored = std::string(PrefTypeName(TypeOf(out))) + " " + describeValue(out);
    const bool kept = backend_->Keep(key, "stored as " + stored + ", read as " + PrefTypeName(want));
    Log::Warning("prefs: key " + quoted(std::string(key)) + " is stored as " + stored + " but was read as " +
                 PrefTypeName(want) + ", which it does not convert to exactly; using the default" +
                 (kept ? " (the stored value is kept in the side table \"prefs_kept\")" : ""));
    return false;
}

// A true result guarantees that scratch_ holds the wanted type, so std::get cannot throw here or
// in the other two getters.
int Prefs::GetInt(std::string_view key, int def) const {
    return readTyped(key, PrefType::Int, scratch_) ? std::get<int>(scratch_) : def;
}

float Prefs::GetFloat(std::string_view key, float def) const {
    return readTyped(key, PrefType::Float, scratch_) ? std::get<float>(scratch_) : def;
}

std::string Prefs::GetString(std::string_view key, std::string_view def) const {
    return readTyped(key, PrefType::String, scratch_) ? std::get<std::string>(scratch_) : std::string(def);
}

bool Prefs::SetInt(std::string_view key, int value) {
    return write(key, PrefValue(value));
}

bool Prefs::SetFloat(std::string_view key, float value) {
    return write(key, PrefValue(value));
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
    // Assigning into a string already held reuses its buffer; either branch leaves scratch_ as a
    // string for write.
    if (auto* s = std::get_if<std::string>(&scratch_))
        s->assign(value);
    else
        scratch_.emplace<std::string>(value);
    return write(key, scratch_);
}

bool Prefs::TryBackToDisk() {
    if (fallenFrom_.empty() || togetherDepth_ > 0) return false;
    nextDiskTryMs_ = steadyMs() + kDiskRetryMs;
    auto opened = SqlitePrefsBackend::Open(fallenFrom_);
    if (opened.status != SqliteOpenStatus::Ok) return false;
    std::vector<PrefEntry> entries;
    backend_->List(entries);
    // Everything the session holds, in one transaction: the file has all of it or stays as it was.
    PrefsBackend& disk = *opened.backend;
    bool saved = disk.Begin();
    for (std::size_t i = 0; saved && i < entries.size(); ++i)
        saved = disk.Write(entries[i].key, entries[i].value);
    if (!saved || !disk.Commit()) {
        disk.Rollback();
        return false;
    }
    backend_ = std::move(opened.backend);
    const std::string& where = fallenFrom_;
    const std::string detail =
        "prefs: " + quoted(where) + " can be written again; every value of this session is saved to it";
    fallenFrom_.clear();
    Log::Warning(detail);
    NoteSaveWritten();
    ReportProblem({SaveFault::None, "Progress is being saved again", detail});
    return true;
}

bool Prefs::write(std::string_view key, const PrefValue& value) {
    if (!fallenFrom_.empty() && togetherDepth_ == 0 && steadyMs() >= nextDiskTryMs_) TryBackToDisk();
    // After a failed write SQLite may have rolled the transaction back already: a later write
    // of it would then be committed on its own, half an action. None is made.
    if (togetherDepth_ > 0 && togetherFailed_) return false;
    if (backend_->Write(key, value)) {
        if (backend_->Persistent()) NoteSaveWritten();
        return true;
    }
    if (!backend_->Persistent()) return false;
    const SaveFault fault = backend_->LastFault();
    if (togetherDepth_ > 0) {
        // The whole transaction is rolled back when it ends; nothing of it goes to memory.
        if (!togetherFailed_) togetherFault_ = fault;
        togetherFailed_ = true;
        return false;
    }
    // Losing the file mid-session (disk full, folder removed) must not lose the values the
    // game goes on reading: carry on in memory with what the file held, and try the file again.
    std::vector<PrefEntry> entries;
    backend_->List(entries);
    const std::string where = backend_->Location();
    backend_ = std::make_unique<MemoryPrefsBackend>(std::move(entries));
    backend_->Write(key, value);
    fallenFrom_ = where;
    nextDiskTryMs_ = steadyMs() + kDiskRetryMs;
    const std::string detail = "prefs: " + quoted(where) + " can no longer be written (" + faultWords(fault) +
                               "); preferences are kept in memory for the rest of this session, and saved to "
                               "the file once it can be written again";
    Log::Error(detail);
    lastFault_ = fault;
    ReportProblem({fault, SaveFaultText(fault), detail});
    return false;
}

bool Prefs::beginTogether() {
    if (togetherDepth_ == 0 && !fallenFrom_.empty() && steadyMs() >= nextDiskTryMs_) TryBackToDisk();
    if (togetherDepth_++ > 0) return togetherBegan_;
    togetherFailed_ = false;
    togetherFault_ = SaveFault::None;
    togetherBegan_ = backend_->Begin();
    if (togetherBegan_) return true;
    // Without a transaction the writes could not be kept together: none of them is made.
    const SaveFault fault = backend_->LastFault();
    const std::string detail =
        "prefs: " + quoted(backend_->Location()) + " cannot start a transaction (" + faultWords(fault) + ")";
    Log::Error(detail);
    lastFault_ = fault;
    ReportProblem({fault, SaveFaultText(fault), detail});
    return false;
}

bool Prefs::endTogether(bool began) {
    if (--togetherDepth_ > 0) return began;
    if (!began) return false;
    if (!togetherFailed_ && backend_->Commit()) {
        lastFault_ = SaveFault::None;
        return true;
    }
    const SaveFault fault = togetherFailed_ ? togetherFault_ : backend_->LastFault();
    backend_->Rollback();
    // Whatever was cached from the writes of this transaction no longer holds.
    ++g_generation;
    lastFault_ = fault;
    const std::string detail = "prefs: " + quoted(backend_->Location()) +
                               " could not commit writes made together (" + faultWords(fault) +
                               "); none of them was kept";
    Log::Error(detail);
    ReportProblem({fault, SaveFaultText(fault), detail});
    return false;
}

// A value of whatever type counts, and the lookup overwrites scratch_.
bool Prefs::HasKey(std::string_view key) const {
    return backend_->Read(key, scratch_);
}

// Gives the value in its stored type, with no conversion and no side copy; ReadTimestamp needs
// this to name a wrong type in its warning.
bool Prefs::Find(std::string_view key, PrefValue& out) const {
    return backend_->Read(key, out);
}

std::vector<PrefEntry> Prefs::Entries() const {
    std::vector<PrefEntry> entries;
    backend_->List(entries);
    // Sorted here so that callers such as DumpPrefs do not depend on the order a backend lists in.
    std::sort(entries.begin(), entries.end(),
              [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
    return entries;
}

Prefs& Prefs::Current() {
    if (g_current) return *g_current;
    // Shared by all callers until a store is set. It never becomes g_current, so HasCurrent stays
    // false, and values written to it are not carried over to a store set later.
    static Prefs fallback(std::make_unique<MemoryPrefsBackend>());
    static bool warned = false;
    if (!warned) {
        warned = true;
        Log::Warning("prefs: no preferences store was set; using one in memory");
    }
    return fallback;
}

void Prefs::SetCurrent(Prefs* prefs) {
    if (prefs != g_current) ++g_generation;
    g_current = prefs;
}

std::uint32_t Prefs::CacheGeneration() {
    return g_generation;
}

const char* SaveFaultText(SaveFault fault) {
    switch (fault) {
    case SaveFault::None:
        return "";
    case SaveFault::DiskFull:
        return "Progress can't be saved: the disk is full";
    case SaveFault::ReadOnly:
        return "Progress can't be saved: the save file is read-only";
    case SaveFault::CannotWrite:
        return "Progress can't be saved: the save file can't be written";
    case SaveFault::CannotOpen:
        return "Progress can't be saved: the save file can't be opened";
    case SaveFault::Rebuilt:
        return "Your save file was damaged and has been repaired";
    case SaveFault::TableLost:
        return "Your saved progress could not be found; starting afresh";
    }
    return "";
}

void Prefs::SetProblemListener(ProblemListener listener) {
    g_listener = std::move(listener);
    if (!g_listener) return;
    std::vector<SaveProblem> held;
    held.swap(g_heldProblems);
    for (const SaveProblem& p : held)
        g_listener(p);
}

void Prefs::ReportProblem(SaveProblem problem) {
    // A notice that all is well again is told, not counted.
    if (problem.fault != SaveFault::None) ++g_problemCount;
    if (g_listener)
        g_listener(problem);
    else
        g_heldProblems.push_back(std::move(problem));
}

int Prefs::ProblemCount() {
    return g_problemCount;
}

bool Prefs::HasCurrent() {
    return g_current != nullptr;
}

} // namespace td
