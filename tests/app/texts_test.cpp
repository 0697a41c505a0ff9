// Every text the player sees comes from the language tables: with pseudo texts on, every
// screen, an endless run and a race show no plain letter (a text made in code, or one a new
// screen brought without adding it to assets/lang), and nothing on them overflows in German.
#include "ChildProcess.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using app_test::Exec;
using app_test::ProcResult;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The strings of a report's list field, as written: ["a", "b"].
std::string ListField(const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\": [");
    if (at == std::string::npos) return "(no " + key + ")";
    const std::size_t open = json.find('[', at), close = json.find(']', open);
    return json.substr(open, close - open + 1);
}

} // namespace

TEST(Texts, EveryTextOnEveryScreenComesFromTheTablesAndFits) {
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("td_texts_" + std::to_string(::getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // A player who has driven a little and claimed the day's gift, so the screens show over the menu.
    ASSERT_EQ(Exec("--headless --autopilot --seconds 20 --seed 1 --data-dir " + dir).code, 0);
    ASSERT_EQ(Exec("--headless --frames 30 --data-dir " + dir + " --do claim-daily").code, 0);
    ProcResult list = Exec("--open list");
    ASSERT_EQ(list.code, 0);
    std::vector<std::string> runs;
    std::istringstream names(list.out);
    for (std::string n; std::getline(names, n);)
        if (!n.empty()) runs.push_back("--frames 90 --open " + n);
    runs.push_back("--autopilot --seconds 20");
    runs.push_back("--autopilot --seconds 25 --level 2");
    const std::string report = dir + "/r.json";
    for (const std::string& run : runs) {
        for (const char* lang : {"en", "de"}) {
            const bool pseudo = std::string(lang) == "en";
            ProcResult r = Exec("--headless --seed 1 --data-dir " + dir + " --lang " + lang + " --report " +
                                    report + " " + run,
                                pseudo ? "env TD_PSEUDO_TEXTS=1" : "");
            ASSERT_EQ(r.code, 0) << run << "\n" << r.out;
            const std::string json = ReadAll(report);
            if (pseudo) {
                EXPECT_EQ(ListField(json, "text_untranslated"), "[]") << run;
            }
            EXPECT_EQ(ListField(json, "text_overflows"), "[]") << lang << " " << run;
        }
    }
    std::filesystem::remove_all(dir);
}
