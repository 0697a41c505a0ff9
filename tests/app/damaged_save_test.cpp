// The real game over damaged or unusable saves: it says what it found, keeps the damaged
// file, carries on (on what could be read, else on the defaults) and never hangs.
#include "ChildProcess.h"
#include "engine/prefs/PrefsStore.h"
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using app_test::Exec;
using app_test::ProcResult;

namespace {

constexpr int kCoins = 4321;

std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Garbage(std::size_t n, unsigned seed) {
    std::string s(n, '\0');
    for (auto& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

// A store as a few weeks of play leave it: the balance first, then enough values to fill pages.
void WriteGoodStore(const fs::path& dir) {
    auto prefs = td::Prefs::OpenDefault(dir.string());
    prefs->SetInt("CurrencyKey", kCoins);
    for (int i = 0; i < 300; ++i)
        prefs->SetString("filler" + std::to_string(i), std::string(200, 'x'));
}

// The balance in the dump's key<TAB>type<TAB>value lines; 0 when absent.
int DumpedCoins(const std::string& dump) {
    std::istringstream in(dump);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("CurrencyKey\tint\t", 0) == 0) return std::stoi(line.substr(16));
    return 0;
}

// The file in `dir` with the shortest name that starts with `prefix` (the store rather than
// its companions), or an empty path.
fs::path FindKept(const fs::path& dir, const std::string& prefix) {
    fs::path best;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        const std::string name = e.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && (best.empty() || name.size() < best.filename().string().size()))
            best = e.path();
    }
    return best;
}

struct Case {
    const char* name;
    // Damages the data folder `save` (which holds a good store) or makes another; answers the
    // folder to pass to the game.
    std::function<fs::path(const fs::path& save, const fs::path& root)> damage;
    const char* message; // in the game's output
    const char* source;  // the damaged file, as it is named before the run
    const char*
        kept;       // where its bytes are after the run: a file in the data folder, by the start of its name
    int coinsAfter; // the balance stored after the run; -1: the store still cannot be opened
    bool permissions = false; // needs a user the permission bits stop
    const char* toast = "";   // what the player is told in the game; empty: nothing
};

} // namespace

TEST(DamagedSave, TheGameSaysWhatItFoundKeepsTheFileAndCarriesOn) {
    const Case cases[] = {
        {"truncated to half",
         [](const fs::path& save, const fs::path&) {
             const fs::path f = save / "prefs.sqlite3";
             fs::resize_file(f, fs::file_size(f) / 2);
             return save;
         },
         "is damaged", "prefs.sqlite3", "prefs.sqlite3.damaged-", kCoins, false,
         "Your save file was damaged and has been repaired"},
        {"truncated to 0 bytes",
         [](const fs::path& save, const fs::path&) {
             fs::resize_file(save / "prefs.sqlite3", 0);
             return save;
         },
         "was empty (0 bytes)", "", "", 0, false, "Your saved progress could not be found; starting afresh"},
        {"garbage header",
         [](const fs::path& save, const fs::path&) {
             const fs::path f = save / "prefs.sqlite3";
             std::string bytes = ReadBytes(f);
             bytes.replace(0, 100, Garbage(100, 5));
             WriteBytes(f, bytes);
             return save;
         },
         "read after mending a copy of its header", "prefs.sqlite3", "prefs.sqlite3.damaged-", kCoins, false,
         "Your save file was damaged and has been repaired"},
        {"stale garbage log",
         [](const fs::path& save, const fs::path&) {
             WriteBytes(save / "prefs.sqlite3-wal", Garbage(5000, 9));
             return save;
         },
         "is no write-ahead log", "prefs.sqlite3-wal", "prefs.sqlite3-wal.damaged-", kCoins},
        {"a folder where the file should be",
         [](const fs::path& save, const fs::path&) {
             fs::remove(save / "prefs.sqlite3");
             fs::create_directory(save / "prefs.sqlite3");
             return save;
         },
         "kept in memory for this session", "", "", -1, false,
         "Progress can't be saved: the save file can't be opened"},
        {"a read-only data folder",
         [](const fs::path& save, const fs::path&) {
             fs::permissions(save / "prefs.sqlite3",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             fs::permissions(save, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                       fs::perms::group_exec | fs::perms::others_read |
                                       fs::perms::others_exec);
             return save;
         },
         "kept in memory for this session", "prefs.sqlite3", "prefs.sqlite3", -1, true,
         "Progress can't be saved: the save file can't be opened"},
        // A file the player may not write in a folder they may: read-only, not damaged.
        {"a read-only file",
         [](const fs::path& save, const fs::path&) {
             fs::permissions(save, fs::perms::all);
             fs::permissions(save / "prefs.sqlite3",
                             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
             return save;
         },
         "is read-only; kept it as", "prefs.sqlite3", "prefs.sqlite3.read-only-", kCoins, true},
        {"a data path that does not exist yet",
         [](const fs::path&, const fs::path& root) { return root / "new" / "deeper"; }, "", "", "", 0},
        {"a data path below a regular file",
         [](const fs::path&, const fs::path& root) {
             WriteBytes(root / "blocker", "a file");
             return root / "blocker" / "save";
         },
         "cannot create the folder", "", "", -1, false,
         "Progress can't be saved: the save file can't be opened"},
    };
    // As root the permission bits stop nobody, so that case runs as the unprivileged user.
    std::string asStopped;
    if (::geteuid() == 0)
        asStopped =
            fs::exists("/usr/bin/setpriv") ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "-";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.permissions && asStopped == "-") {
            ADD_FAILURE() << "running as root without setpriv: the read-only case cannot be made";
            continue;
        }
        const std::string prefix =
            "timeout 120" + (c.permissions && !asStopped.empty() ? " " + asStopped : "");
        const fs::path root = fs::temp_directory_path() / ("td_damaged_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::permissions(root, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
        const fs::path save = root / "save";
        WriteGoodStore(save);
        const fs::path dir = c.damage(save, root);
        const std::string damagedBytes = *c.source ? ReadBytes(dir / c.source) : std::string();

        const ProcResult run = Exec("--headless --frames 30 --seed 1 --data-dir " + dir.string(), prefix);
        EXPECT_NE(run.code, 124) << "the run hung";
        EXPECT_EQ(run.code, 0) << run.out;
        EXPECT_NE(run.out.find(c.message), std::string::npos) << run.out;
        // Only a store that is damaged is called so (not a read-only one, not a stray log).
        const bool damaged = std::string(c.kept).rfind("prefs.sqlite3.damaged-", 0) == 0;
        EXPECT_EQ(run.out.find("is damaged") != std::string::npos, damaged) << run.out;
        if (*c.toast) {
            EXPECT_NE(run.out.find(std::string("Toast: ") + c.toast), std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.out.find("Toast: "), std::string::npos) << run.out;
        }
        if (*c.source) {
            const fs::path kept = FindKept(dir, c.kept);
            ASSERT_FALSE(kept.empty()) << "no " << c.kept << "* in " << dir;
            EXPECT_TRUE(ReadBytes(kept) == damagedBytes) << kept << " is not the damaged file as found";
        }

        const ProcResult dump = Exec("--data-dir " + dir.string() + " --prefs-dump", prefix);
        if (c.coinsAfter < 0) {
            EXPECT_EQ(dump.code, 1) << dump.out;
            EXPECT_NE(dump.out.find("cannot be opened"), std::string::npos) << dump.out;
        } else {
            EXPECT_EQ(dump.code, 0) << dump.out;
            EXPECT_EQ(DumpedCoins(dump.out), c.coinsAfter) << dump.out;
            EXPECT_NE(dump.out.find("IsNewUser\tint\t"), std::string::npos) << "the run saved to the store";
        }
        std::error_code ec;
        fs::permissions(save, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root, ec);
    }
}
