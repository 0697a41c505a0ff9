// The program's command line, run as a child process.
#include "ChildProcess.h"
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using app_test::Exec;
using app_test::ProcResult;

// The process id keeps test programs that run at the same time apart. A leftover folder of the
// same name is removed first, so each caller starts with an empty one.
std::string TempDir(const char* name) {
    auto dir = std::filesystem::temp_directory_path() /
               (std::string("td_cli_") + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

// The whole of a small file; empty when it cannot be read.
std::string ReadAll(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        // Appending by the count that fread returned, not up to a terminator, keeps NUL bytes; the
        // audio test reads a binary WAV file through this.
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

} // namespace

TEST(CommandLineTest, BadOptionsPrintUsageAndExitTwo) {
    // Each entry is pasted into a shell command, so the single quotes in "--frames ' 5'" are what
    // carry the leading space into the argument. Without them the shell would drop it and the
    // value would be a plain 5.
    const char* bad[] = {
        "--bogus", "--frames", "--frames -3", "--frames 1x", "--window 540", "--window 16384x16384",
        "--window 4097x64", "--window 4096x4096", "--window 63x960", "--seed abc", "--autopilot-noise 99999",
        "--data-dir", "--seconds -1", "--seconds lots", "--clock-offset 1e9", "--remote novalue",
        "--remote =5", "--report", "--level -1", "--level two", "--headless --frames 5 --level 99999",
        // Numbers are plain decimals.
        "--frames ' 5'", "--frames +5", "--seed 0x10", "--seconds 0x10", "--clock-offset ' 1'",
        "--seconds inf", "--ads fill=+1", "--ads latency=0x10",
        // Names that lead nowhere.
        "--headless --frames 2 --open no-such-screen", "--headless --frames 2 --scene no-such-scene",
        "--headless --frames 2 --assets /no/such/folder",
        // Languages are the offered codes, spelt as offered.
        "--lang", "--lang xx", "--lang DE"};
    for (const char* args : bad) {
        ProcResult r = Exec(args);
        EXPECT_EQ(r.code, 2) << args;
        // Exec joins stderr to stdout, so the usage text is found whichever of the two streams it
        // was printed on.
        EXPECT_NE(r.out.find("usage: tetherdrift"), std::string::npos) << args;
    }
}

TEST(CommandLineTest, HeadlessRunExitsCleanlyAndDumpListsKeysSorted) {
    std::string dir = TempDir("dump");
    ProcResult run = Exec("--headless --frames 5 --seed 3 --data-dir " + dir);
    EXPECT_EQ(run.code, 0) << run.out;
    // A second process reads the folder the first one filled, so the dump shows what really
    // reached the disk, not values still held in memory.
    ProcResult dump = Exec("--data-dir " + dir + " --prefs-dump");
    EXPECT_EQ(dump.code, 0) << dump.out;
    // Every line is key<TAB>type<TAB>value and the keys come sorted.
    std::string prev;
    std::size_t pos = 0, lines = 0;
    while (pos < dump.out.size()) {
        // On a last line without a newline, end is npos: substr then takes the rest of the text
        // and pos jumps to the size, which ends the loop.
        std::size_t end = dump.out.find('\n', pos);
        std::string line = dump.out.substr(pos, end - pos);
        pos = end == std::string::npos ? dump.out.size() : end + 1;
        if (line.empty()) continue;
        // With no tab at all t1 is npos, and t1 + 1 wraps to 0; the second search then finds
        // nothing either. The one check of t2 therefore catches a line with no tab as well as a
        // line with a single tab.
        std::size_t t1 = line.find('\t'), t2 = line.find('\t', t1 + 1);
        ASSERT_NE(t2, std::string::npos) << line;
        std::string type = line.substr(t1 + 1, t2 - t1 - 1);
        EXPECT_TRUE(type == "int" || type == "float" || type == "string") << line;
        std::string key = line.substr(0, t1);
        // Strictly less, so a key listed twice fails as well as one out of order. The empty prev
        // at the start lets any non-empty first key pass.
        EXPECT_LT(prev, key);
        prev = key;
        ++lines;
    }
    EXPECT_GT(lines, 0u) << "a run stores at least the first-launch flag and the selections";
    EXPECT_NE(dump.out.find("IsNewUser\tint\t1"), std::string::npos) << dump.out;
    std::filesystem::remove_all(dir);
}

namespace {

std::string ReadText(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            text.append(buf, n);
        std::fclose(f);
    }
    return text;
}

// Returns void because a gtest ASSERT leaves the function with a plain return. A failure here ends
// only this helper; the calling test goes on.
void WriteText(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    // Fails loudly when the shipped data no longer holds the expected text. Otherwise the file
    // would stay intact and the case would run the game on good data.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

} // namespace

TEST(CommandLineTest, BrokenGameDataNamesFileRecordAndFieldAndExitsTwo) {
    struct Case {
        // A name inside the data folder of the copied assets; the test puts the folder in front.
        const char* file;
        // Edits the shipped file's text.
        void (*edit)(std::string&);
        std::string message;
    };
    // The lambdas capture nothing, which is what lets them convert to the plain function pointer
    // in Case. In the cut-off road levels text, {"broken": and its trailing space make 11
    // characters, so the error is expected at column 12, just past the end.
    const Case cases[] = {
        {"settings.json", [](std::string& t) { t = "{ \"BloomMax\": \"lots\" }"; },
         "settings.json: field \"BloomMax\": expected number, got string"},
        {"settings.json",
         [](std::string& t) { ReplaceFirst(t, "\"NormalCamSize\": 8.5", "\"NormalCamSize\": -1"); },
         "settings.json: field \"NormalCamSize\": -1 is out of range"},
        {"settings.json",
         [](std::string& t) {
             // An empty list is still valid JSON of the right type, so it is the count, 0 where 1
             // to 32 are needed, that has to be refused.
             ReplaceFirst(t, "\"PerfectCamSizes\": [8.5, 9.0, 9.5]", "\"PerfectCamSizes\": []");
         },
         "settings.json: field \"PerfectCamSizes\": needs 1 to 32 sizes, each from 0.5 to 100"},
        // The same field twice in one record: the last would quietly win.
        {"cars.json",
         [](std::string& t) { ReplaceFirst(t, "\"Speed\": 5.0,", "\"Speed\": 5.0, \"Speed\": 50,"); },
         "cars.json: malformed JSON: the key \"Speed\" appears twice in one object (in \"cars\")"},
        {"road_levels.json", [](std::string& t) { t = "{\"broken\": "; },
         "road_levels.json: line 1, column 12"},
        {"road_levels.json",
         [](std::string& t) { ReplaceFirst(t, "\"PointToChange\": 8}", "\"PointToChange\": -8}"); },
         "road_levels.json: RoadLevels[1] \"Deep Teal\": field \"PointToChange\": -8 is out of range"},
        // A key with a NUL and a right-to-left override: the message goes on past both, escaped.
        {"cars.json",
         [](std::string& t) {
             // The doubled backslashes put the JSON escapes into the file as plain ASCII; the NUL
             // and the override come into being only when the parser decodes the key. The Speed
             // set on the next line is what provokes the message that has to quote this key.
             ReplaceFirst(t, "\"Key\": \"car_runabout\"", "\"Key\": \"bad\\u0000key\\u202e\"");
             ReplaceFirst(t, "\"Speed\": 5.0", "\"Speed\": 1e9");
         },
         "\"bad\\u0000key\\u202e\": field \"Speed\""},
        {"missions.json", [](std::string& t) { ReplaceFirst(t, "\"Target\": 10,", "\"Target\": -4,"); },
         "missions.json: missions[2] \"Pocket Money\": field \"Target\": -4 is out of range"},
        // A doubled space in the first level's coin string: the level and the character are named.
        {"levels.json",
         [](std::string& t) {
             // Counted from 0, "0 0  0 0" has its two spaces at 3 and 4, so character 4 in the
             // message is the second of the pair.
             ReplaceFirst(t, "\"ShowCoinString\": \"0 0 0 0", "\"ShowCoinString\": \"0 0  0 0");
         },
         "levels.json: levels[0] \"1\".entry: ShowCoinString, character 4: doubled or leading space"},
        // A prize that is no level car of the catalogue.
        {"levels.json", [](std::string& t) { ReplaceFirst(t, "\"rewardCarId\": 7", "\"rewardCarId\": 8"); },
         "levels.json: level \"5\": car 8 is no car of the catalogue won in a level"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        std::string dir = TempDir("assets");
        // The edit is made on a full copy, so the source assets stay as they are and the one
        // edited file is the only difference from a good set. TempDir empties the folder for the
        // next case, so no edit carries over.
        std::filesystem::copy(std::string(TD_SOURCE_ASSETS), dir, std::filesystem::copy_options::recursive);
        const std::string path = dir + "/data/" + c.file;
        std::string text = ReadText(path);
        c.edit(text);
        WriteText(path, text);
        ProcResult r = Exec("--headless --frames 2 --assets " + dir + " --data-dir " + dir + "/save");
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("\xE2\x80\xAE"), std::string::npos) << "no raw right-to-left override";
        std::filesystem::remove_all(dir);
    }
}

TEST(CommandLineTest, AContentSceneStartedDirectlyHasWhatTheLoaderGivesIt) {
    for (const char* scene : {"Menu", "GameScene"}) {
        SCOPED_TRACE(scene);
        std::string dir = TempDir("scene");
        ProcResult r =
            Exec(std::string("--headless --frames 60 --seed 2 --scene ") + scene + " --data-dir " + dir);
        EXPECT_EQ(r.code, 0) << r.out;
        // The exit code alone would not show an error that the game logged and then carried on
        // from.
        EXPECT_EQ(r.out.find("[error]"), std::string::npos) << r.out;
        std::filesystem::remove_all(dir);
    }
}

TEST(CommandLineTest, PrefsDumpOfAStoreThatCannotBeOpenedSaysWhyAndExitsOne) {
    std::string dir = TempDir("nodb");
    std::filesystem::create_directories(dir + "/prefs.sqlite3"); // a folder where the file belongs
    ProcResult dump = Exec("--data-dir " + dir + " --prefs-dump");
    // The exit code is 1, not 2: the option itself is well formed and it is the store that fails.
    // The tests here expect 2 for bad options and bad game data, and 1 for a file or store that
    // cannot be used.
    EXPECT_EQ(dump.code, 1) << dump.out;
    EXPECT_NE(dump.out.find("cannot be opened: \"" + dir + "/prefs.sqlite3\""), std::string::npos)
        << dump.out;
    std::filesystem::remove_all(dir);
}

TEST(CommandLineTest, ReportSumsUpTheSimulatedRunAndAnUnwritablePathFails) {
    std::string dir = TempDir("report");
    const std::string file = dir + "/r.json";
    // Taken before the child is launched, so wallMs covers its whole life plus the shell around it
    // and is an upper bound for the first-frame time that the child reports about itself.
    const auto started = std::chrono::steady_clock::now();
    ProcResult run =
        Exec("--headless --autopilot --seed 2 --seconds 5 --data-dir " + dir + " --report " + file);
    const double wallMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string json = ReadAll(file);
    ASSERT_FALSE(json.empty());
    EXPECT_NE(json.find("\"sim_seconds\": 5.0000"), std::string::npos) << json;
    // The first frame is made within the program's life, after some start-up work.
    const std::size_t first = json.find("\"first_frame_ms\": ");
    ASSERT_NE(first, std::string::npos) << json;
    // 18 is the length of the searched text: 14 letters and underscores, two quotes, a colon and a
    // space. atof therefore starts right at the number and stops at the first character after it.
    const double firstMs = std::atof(json.c_str() + first + 18);
    EXPECT_GT(firstMs, 0.0) << json;
    EXPECT_LT(firstMs, wallMs) << json;
    // 5 simulated seconds at 60 frames each make 300, however long the run really took.
    EXPECT_NE(json.find("\"frames\": 300,"), std::string::npos) << json;
    // Only the presence of these keys is checked, as timings and memory use differ from one
    // machine to the next.
    for (const char* key : {"best_score", "runs", "drifts", "perfect_drifts", "crashes", "mean_frame_us",
                            "p99_frame_us", "max_frame_us", "heap_allocs_per_frame", "bodies", "peak_rss_kb"})
        EXPECT_NE(json.find("\"" + std::string(key) + "\": "), std::string::npos) << key;
    // A run of 5 s lies wholly within the 10 s left out, so no frame counts and the maximum stays
    // at zero.
    EXPECT_NE(json.find("\"max_frame_us\": 0.0000"), std::string::npos)
        << "the longest frame leaves out the first 10 s (start-up): " << json;

    // The run itself is good here; only the report's folder is missing, so the exit code has to
    // come from the failed write.
    ProcResult bad =
        Exec("--headless --frames 2 --data-dir " + dir + " --report " + dir + "/no/such/dir/r.json");
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_NE(bad.out.find("cannot write the report"), std::string::npos) << bad.out;
    std::filesystem::remove_all(dir);
}

// A run cut off by its time limit right after a release still counts that drift with its judgement.
TEST(CommandLineTest, ReportNeverCountsMorePerfectDriftsThanDrifts) {
    std::string dir = TempDir("drifts");
    const std::string file = dir + "/r.json";
    ProcResult run =
        Exec("--headless --autopilot --seed 1 --seconds 60 --data-dir " + dir + " --report " + file);
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string json = ReadAll(file);
    ASSERT_FALSE(json.empty());
    // The quote in front of the key keeps "drifts" from matching inside "perfect_drifts". The
    // value starts key.size() + 4 further on, past two quotes, a colon and a space: 10 characters
    // for "drifts". A missing key gives -1.
    auto field = [&](const std::string& key) {
        const std::size_t at = json.find("\"" + key + "\": ");
        return at == std::string::npos ? -1 : std::atoi(json.c_str() + at + key.size() + 4);
    };
    // The lower bound makes sure the autopilot really drifted, and it also fails when the field is
    // missing, since -1 is not above 10.
    EXPECT_GT(field("drifts"), 10) << json;
    EXPECT_LE(field("perfect_drifts"), field("drifts")) << json;
    std::filesystem::remove_all(dir);
}

// The language: --lang for the run, else the desktop's (LC_ALL before LANG), else English; the report
// names it, and lists no text that does not fit.
TEST(CommandLineTest, TheLanguageComesFromTheOptionOrTheSystemAndTheReportNamesIt) {
    std::string dir = TempDir("lang");
    const std::string file = dir + "/r.json";
    // Each row sets both variables, because the child would otherwise inherit them from whoever
    // runs the tests. An empty LC_ALL counts as not set, so LANG decides; in the third row LC_ALL
    // is filled and wins over the German LANG.
    const struct {
        const char* env;
        const char* args;
        const char* lang;
    } cases[] = {{"LANG=C LC_ALL=", "", "en"},
                 {"LANG=de_DE.UTF-8 LC_ALL=", "", "de"},
                 {"LANG=de_DE.UTF-8 LC_ALL=pt_BR.UTF-8", "", "pt-BR"},
                 {"LANG=de_DE.UTF-8 LC_ALL=", "--lang ru", "ru"},
                 {"LANG=fr_FR.UTF-8 LC_ALL=", "--lang es --open settings", "es"}};
    for (const auto& c : cases) {
        // All rows share one data folder, so each run starts on the store that the one before it
        // left. The expected language still follows from the row's own option and variables.
        ProcResult run =
            Exec(std::string("--headless --frames 30 --data-dir ") + dir + " --report " + file + " " + c.args,
                 std::string("env ") + c.env);
        ASSERT_EQ(run.code, 0) << run.out;
        const std::string json = ReadAll(file);
        EXPECT_NE(json.find(std::string("\"lang\": \"") + c.lang + "\""), std::string::npos) << c.env << json;
        EXPECT_NE(json.find("\"text_overflows\": []"), std::string::npos) << c.env << json;
    }
    std::filesystem::remove_all(dir);
}

TEST(CommandLineTest, ControlCharactersInABadValueAreEchoedEscaped) {
    // The shell's printf makes the control characters (\001, ESC, BEL).
    for (const char* args : {"--headless --frames 2 --ads \"$(printf 'fill=\\001\\033[2J')\"",
                             "--headless --frames 2 --remote \"$(printf '\\007novalue')\"",
                             "--headless --frames \"$(printf '\\0335')\""}) {
        // The shell's printf reads at most three octal digits, so \0335 is ESC followed by the
        // digit 5: a number but for the control character in front of it.
        ProcResult r = Exec(args);
        EXPECT_EQ(r.code, 2) << args;
        // Printed raw, ESC would be obeyed by a terminal: the sequence ESC [2J in the first case
        // clears the screen.
        EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << args;
        EXPECT_EQ(r.out.find('\x01'), std::string::npos) << args;
        EXPECT_EQ(r.out.find('\x07'), std::string::npos) << args;
        EXPECT_NE(r.out.find("\\u00"), std::string::npos) << args << ": " << r.out;
    }
}

TEST(CommandLineTest, OpeningAnUnknownScreenIsAUsageError) {
    ProcResult r = Exec("--headless --frames 2 --open no-such-screen");
    EXPECT_EQ(r.code, 2) << r.out;
    // The message has to point to the option that lists the valid names, beyond the exit code that
    // the table of bad options already checks.
    EXPECT_NE(r.out.find("--open list"), std::string::npos) << r.out;
}

TEST(CommandLineTest, ARemoteConfigThatIsNoRegularFileIsNotReadAndTheStartGoesOn) {
    const std::string dir = TempDir("remote_fifo");
    // Nothing ever writes to this FIFO, and a plain blocking open for reading waits until a writer
    // comes.
    ASSERT_EQ(::mkfifo((dir + "/remote_config.json").c_str(), 0600), 0);
    // Bounded: a start that blocked on the FIFO is killed after 20 s and fails the test.
    ProcResult fifo = Exec("--headless --frames 30 --data-dir " + dir, "timeout 20");
    // timeout exits with 124 when it had to stop the program, so the check for 0 tells a hang from
    // a normal end.
    EXPECT_EQ(fifo.code, 0) << fifo.out;
    EXPECT_NE(fifo.out.find("is not a regular file; it is not read"), std::string::npos) << fifo.out;
    // The name must be free again, as create_symlink throws when something already exists there.
    std::filesystem::remove(dir + "/remote_config.json");
    // /dev/zero opens at once but never reaches an end of file, so reading until the end would not
    // finish.
    std::filesystem::create_symlink("/dev/zero", dir + "/remote_config.json");
    ProcResult zero = Exec("--headless --frames 30 --data-dir " + dir, "timeout 20");
    EXPECT_EQ(zero.code, 0) << zero.out;
    std::filesystem::remove(dir + "/remote_config.json");
    // The JSON is well formed, so only its size can be the reason to refuse it: 1100 * 1024 is
    // 1,126,400 padding characters, a little over 1 MiB (1,048,576). The temporary stream closes
    // at the end of the statement, so the file is complete before the game starts.
    std::ofstream(dir + "/remote_config.json") << "{\"pad\": \"" << std::string(1100 * 1024, 'x') << "\"}";
    ProcResult big = Exec("--headless --frames 30 --data-dir " + dir, "timeout 20");
    EXPECT_EQ(big.code, 0) << big.out;
    EXPECT_NE(big.out.find("more than a remote configuration can be"), std::string::npos) << big.out;
    std::filesystem::remove_all(dir);
}

TEST(CommandLineTest, AScreenshotThatCannotBeWrittenIsAFailure) {
    const std::string dir = TempDir("shot_full");
    // The two paths fail at different stages: /dev/full can be opened but every write to it
    // reports a full disk, while the other path cannot even be created.
    for (const std::string& shot : {std::string("/dev/full"), dir + "/no/such/folder/shot.png"}) {
        ProcResult r = Exec("--headless --frames 5 --data-dir " + dir + " --screenshot " + shot);
        EXPECT_EQ(r.code, 1) << shot << ": " << r.out;
        EXPECT_NE(r.out.find("could not write the screenshot"), std::string::npos) << r.out;
    }
    std::filesystem::remove_all(dir);
}

// --audio-out writes what the game plays headless as well (in place of the silent device), and a
// file that cannot be made is a failure; the report names the popups left open.
TEST(CommandLineTest, AudioOutWritesTheMixAndTheReportListsTheOpenPopups) {
    std::string dir = TempDir("audioout");
    const std::string wav = dir + "/a.wav", report = dir + "/r.json";
    ProcResult run = Exec("--headless --frames 120 --seed 1 --data-dir " + dir +
                          " --open settings --audio-out " + wav + " --report " + report);
    ASSERT_EQ(run.code, 0) << run.out;
    const std::string bytes = ReadAll(wav);
    // Stops the test here on a short file, since the fixed offsets below, up to byte 34, lie
    // within the 44-byte header.
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.substr(8, 4), "WAVE");
    EXPECT_EQ(static_cast<unsigned char>(bytes[34]), 16) << "16-bit PCM";
    // Two seconds at 44.1 kHz in stereo, as the frames ran.
    EXPECT_EQ(bytes.size(), 44u + 120u * 735u * 4u);
    EXPECT_NE(ReadAll(report).find("\"open_popups\": [\"settings\"]"), std::string::npos) << ReadAll(report);

    ProcResult bad =
        Exec("--headless --frames 2 --data-dir " + dir + " --audio-out " + dir + "/no/such/a.wav");
    EXPECT_EQ(bad.code, 1) << bad.out;
    EXPECT_NE(bad.out.find("--audio-out"), std::string::npos) << bad.out;
    std::filesystem::remove_all(dir);
}
