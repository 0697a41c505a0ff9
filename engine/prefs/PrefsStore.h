#pragma once
// The key-value preferences store: int, float and string values under
// case-sensitive string keys. Every write is committed before the call returns.
// Values are typed; a value read as another type reads as that type when it converts
// exactly (208.0 or "208" read as int give 208), and otherwise yields the caller's
// default while the stored value is copied to a side table, so that no later write
// loses it.
// Main thread only, like the rest of the game's logic.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace td {

// The order matches the alternatives of PrefValue.
enum class PrefType { Int = 0, Float = 1, String = 2 };
using PrefValue = std::variant<int, float, std::string>;

inline PrefType TypeOf(const PrefValue& v) {
    return static_cast<PrefType>(v.index());
}
// "int", "float" or "string".
const char* PrefTypeName(PrefType t);

// Why saving went wrong, as far as the player needs to know.
enum class SaveFault {
    None,
    DiskFull,    // no space left for the save file
    ReadOnly,    // the file or its folder may not be written
    CannotWrite, // any other failure to write
    CannotOpen,  // no store on disk at all: this session lives in memory
    Rebuilt,     // the file was damaged; a new one holds what could be read from it
    TableLost,   // the file holds no saved values although it was written before
};

// A save problem, in the game's words for the player and in full for the log.
struct SaveProblem {
    SaveFault fault = SaveFault::None;
    std::string forPlayer;
    std::string detail;
};
// The player's line for a fault: "Progress can't be saved: the disk is full".
const char* SaveFaultText(SaveFault fault);

struct PrefEntry {
    std::string key;
    PrefValue value;
};

class PrefsBackend {
public:
    virtual ~PrefsBackend() = default;
    // False when the key is absent or cannot be read (the backend logs the latter).
    virtual bool Read(std::string_view key, PrefValue& out) = 0;
    // True once the value is committed.
    virtual bool Write(std::string_view key, const PrefValue& value) = 0;
    // Appends every stored entry to `out`, in no particular order; false on a read failure.
    virtual bool List(std::vector<PrefEntry>& out) = 0;
    // Copies what is stored under `key` to a side table of kept values (once per distinct
    // value), so that writing the key later loses nothing; true when it is kept.
    virtual bool Keep(std::string_view key, std::string_view reason) = 0;
    // True when values outlive the process.
    virtual bool Persistent() const = 0;
    // Where the values live: a file path, or "memory".
    virtual std::string Location() const = 0;
    // Writes between Begin and Commit are committed together: all of them or none, also
    // when the process is killed half-way. Backends without durable storage need nothing.
    virtual bool Begin() { return true; }
    virtual bool Commit() { return true; }
    virtual void Rollback() {}
    // What the last failed call ran into.
    virtual SaveFault LastFault() const { return SaveFault::CannotWrite; }
};

class Prefs {
public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    explicit Prefs(std::unique_ptr<PrefsBackend> backend);
    ~Prefs();
    Prefs(const Prefs&) = delete;
    Prefs& operator=(const Prefs&) = delete;

    // `<dataDir>/prefs.sqlite3`, creating the folders; an empty dataDir means DefaultDataDir().
    // A damaged key index is rebuilt with every value kept. Any other file that is no
    // usable store (damaged, a header SQLite refuses or that says read-only) is moved aside
    // and a fresh store on disk gets every row that could still be read from it. Only a
    // store that cannot be opened or written at all (a folder that cannot be written, a
    // path that is a folder) falls back to memory. All of it is logged; never null.
    static std::unique_ptr<Prefs> OpenDefault(const std::string& dataDir = {});
    // The same rules for an explicit database file.
    static std::unique_ptr<Prefs> OpenFile(const std::string& path);
    static std::unique_ptr<Prefs> InMemory();
    // `$XDG_DATA_HOME/tetherdrift`, else `$HOME/.local/share/tetherdrift`; empty when neither is set.
    static std::string DefaultDataDir();

    int GetInt(std::string_view key, int def = 0) const;
    float GetFloat(std::string_view key, float def = 0) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;
    // True when the value was committed to this store's backend. When the backend fails,
    // the store logs an error, keeps every value in memory for the rest of the session
    // (so reads still see the write) and answers false.
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    // Runs `writes` as one commit: a kill or a failed commit keeps none of its writes, a
    // finished call keeps all of them. Nested calls join the outer one. False when the
    // writes could not be committed together (logged and reported to the problem
    // listener): the store then holds what it held before the call, and CacheGeneration()
    // has moved on, so every cached copy of a stored value reads the store again. The
    // store stays on its file; the next call tries the disk again.
    template <class Writes> bool WriteTogether(Writes&& writes) {
        // Without a transaction the writes could not be kept together, so none is made.
        const bool began = beginTogether();
        if (began) writes();
        return endTogether(began);
    }

    bool HasKey(std::string_view key) const;
    // Whatever is stored under `key`, of any type.
    bool Find(std::string_view key, PrefValue& out) const;
    // Every stored entry, sorted by key.
    std::vector<PrefEntry> Entries() const;

    bool Persistent() const { return backend_->Persistent(); }
    // Why the store fell back to memory when it was opened; empty when it did not.
    const std::string& OpenProblem() const { return openProblem_; }
    // After a write failed mid-session the store carries on in memory; it tries its file again
    // (every few seconds, at the next write) and, once that file takes a transaction, saves every
    // value there and goes back to it. This makes an attempt now; true when back on the file.
    bool TryBackToDisk();
    std::string Location() const { return backend_->Location(); }
    PrefsBackend& Backend() const { return *backend_; }

    // Moves on whenever values cached from the store may no longer match it (a transaction
    // rolled back, another store made current). Caches compare it with the one they read at.
    static std::uint32_t CacheGeneration();
    // The fault of the last WriteTogether that failed (None after one that succeeded).
    SaveFault LastFault() const { return lastFault_; }

    // Hears every save problem, once each, on the main thread: those found while the store
    // was opened (held until a listener is set) and every failed write after. One listener;
    // an empty function removes it.
    using ProblemListener = std::function<void(const SaveProblem&)>;
    static void SetProblemListener(ProblemListener listener);
    // Reports a problem to the listener (or holds it for the next one), and counts it.
    static void ReportProblem(SaveProblem problem);
    // Problems reported since the process started.
    static int ProblemCount();

    // The store game code uses. Not owning: the store must outlive its use, and
    // destroying the current store clears it. Without one, a process-wide memory
    // store answers (and a warning is logged once).
    static Prefs& Current();
    static void SetCurrent(Prefs* prefs);
    static bool HasCurrent();

private:
    bool write(std::string_view key, const PrefValue& value);
    bool beginTogether();
    bool endTogether(bool began);
    bool readTyped(std::string_view key, PrefType want, PrefValue& out) const;

    std::unique_ptr<PrefsBackend> backend_;
    mutable PrefValue scratch_;
    std::string openProblem_;
    // The file this session fell back to memory from (empty: it did not), and when to try it again.
    std::string fallenFrom_;
    std::int64_t nextDiskTryMs_ = 0;
    int togetherDepth_ = 0;
    bool togetherFailed_ = false;
    bool togetherBegan_ = false;
    SaveFault togetherFault_ = SaveFault::None;
    SaveFault lastFault_ = SaveFault::None;
};

} // namespace td
