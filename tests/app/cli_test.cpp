// The program's command line, run as a child process.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct ProcResult {
    int code = -1;
    std::string out;
};

ProcResult Exec(const std::string& args) {
    std::string cmd = std::string(TD_TETHERDRIFT_BIN) + " " + args + " 2>&1";
    ProcResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), static_cast<int>(buf.size()), p))
        r.out += buf.data();
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string TempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("td_cli_") + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace

TEST(CommandLineTest, BadOptionsPrintUsageAndExitTwo) {
    const char* bad[] = {"--bogus",
                         "--frames",
                         "--frames -3",
                         "--frames 1x",
                         "--window 540",
                         "--seed abc",
                         "--autopilot-noise 99999",
                         "--data-dir",
                         "--seconds -1",
                         "--seconds lots",
                         "--clock-offset 1e9",
                         "--level 0",
                         "--remote novalue",
                         "--remote =5",
                         "--report"};
    for (const char* args : bad) {
        ProcResult r = Exec(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.out.find("usage: tetherdrift"), std::string::npos) << args;
    }
}

TEST(CommandLineTest, HeadlessRunExitsCleanlyAndDumpListsKeysSorted) {
    std::string dir = TempDir("dump");
    ProcResult run = Exec("--headless --frames 5 --seed 3 --data-dir " + dir);
    EXPECT_EQ(run.code, 0) << run.out;
    ProcResult dump = Exec("--data-dir " + dir + " --prefs-dump");
    EXPECT_EQ(dump.code, 0) << dump.out;
    // Every line is key<TAB>type<TAB>value and the keys come sorted.
    std::string prev;
    std::size_t pos = 0, lines = 0;
    while (pos < dump.out.size()) {
        std::size_t end = dump.out.find('\n', pos);
        std::string line = dump.out.substr(pos, end - pos);
        pos = end == std::string::npos ? dump.out.size() : end + 1;
        if (line.empty()) continue;
        std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos) << line;
        std::string type = line.substr(t1 + 1, t2 - t1 - 1);
        EXPECT_TRUE(type == "int" || type == "float" || type == "string") << line;
        std::string key = line.substr(0, t1);
        EXPECT_LT(prev, key);
        prev = key;
        ++lines;
    }
    EXPECT_GT(lines, 0u) << "a run stores at least the first-launch flag and the selections";
    EXPECT_NE(dump.out.find("IsNewUser\tint\t1"), std::string::npos) << dump.out;
    std::filesystem::remove_all(dir);
}

TEST(CommandLineTest, BrokenGameDataNamesFileRecordAndFieldAndExitsTwo) {
    struct Case {
        const char* file;
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"settings.json", "{ \"BloomMax\": \"lots\" }",
         "settings.json: field \"BloomMax\": expected number, got string"},
        {"missions.json",
         "{\"missions\": [{\"Name\": \"First\", \"Description\": \"d\", \"Type\": \"Drift\", \"Target\": 1, "
         "\"SaveKey\": \"k\", \"Reward\": 1}]}",
         "missions.json: missions[0] \"First\": field \"Type\""},
    };
    for (const Case& c : cases) {
        std::string dir = TempDir("assets");
        std::filesystem::copy(std::string(TD_SOURCE_ASSETS), dir, std::filesystem::copy_options::recursive);
        {
            std::FILE* f = std::fopen((dir + "/data/" + c.file).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs(c.text, f);
            std::fclose(f);
        }
        ProcResult r = Exec("--headless --frames 2 --assets " + dir + " --data-dir " + dir + "/save");
        EXPECT_EQ(r.code, 2) << c.file;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        std::filesystem::remove_all(dir);
    }
}

TEST(CommandLineTest, ReportSumsUpTheSimulatedRunAndAnUnwritablePathFails) {
    std::string dir = TempDir("report");
    const std::string file = dir + "/r.json";
    ProcResult run =
        Exec("--headless --autopilot --seed 2 --seconds 5 --data-dir " + dir + " --report " + file);
    ASSERT_EQ(run.code, 0) << run.out;
    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string json(4096, '\0');
    json.resize(std::fread(json.data(), 1, json.size(), f));
    std::fclose(f);
    EXPECT_NE(json.find("\"sim_seconds\": 5.0000"), std::string::npos) << json;
    EXPECT_NE(json.find("\"frames\": 300,"), std::string::npos) << json;
    for (const char* key : {"best_score", "runs", "drifts", "perfect_drifts", "crashes", "mean_frame_us",
                            "p99_frame_us", "heap_allocs_per_frame", "bodies", "peak_rss_kb"})
        EXPECT_NE(json.find("\"" + std::string(key) + "\": "), std::string::npos) << key;

    ProcResult bad =
        Exec("--headless --frames 2 --data-dir " + dir + " --report " + dir + "/no/such/dir/r.json");
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_NE(bad.out.find("cannot write the report"), std::string::npos) << bad.out;
    std::filesystem::remove_all(dir);
}

TEST(CommandLineTest, OpeningAnUnknownScreenIsAUsageError) {
    ProcResult r = Exec("--headless --frames 2 --open no-such-screen");
    EXPECT_EQ(r.code, 2) << r.out;
    EXPECT_NE(r.out.find("--open list"), std::string::npos) << r.out;
}
