/*
 * Checks how content files are parsed, read into records and reported on when something is wrong.
 * Text goes through ContentFile::Parse or Load, then ReadCars pulls typed fields out of the
 * records, and the problems gather in the file's error list. Syntax errors and duplicate keys show
 * up at parsing and leave the file unloaded, while missing, mistyped or out-of-range fields show
 * up only when a reader asks for them. The expected messages are compared as exact text in most
 * tests, so rewording one in the reader means changing the tables here.
 */
#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "engine/core/Log.h"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace td;

namespace {

// These initial values are not the defaults of the format: ReadCars assigns each field, so a car
// without "Size" gets (1, 2) and one without "Engine" gets power 1, not 0.
struct Car {
    std::string name;
    float speed = 0;
    int price = 0;
    Color tint;
    Vec2 size;
    std::vector<int> levels;
    bool vip = false;
    int unlock = 0;
    float power = 0;
};

// A small catalogue reader in the style the game's loaders use.
bool ReadCars(ContentFile& file, std::vector<Car>& out) {
    // "Name" is both a field of the record and the label that error messages quote after the
    // index, as in cars[1] "Police".
    JsonReader root = file.Root();
    for (JsonReader& r : root.Records("cars", "Name")) {
        Car c;
        c.name = r.Req<std::string>("Name");
        c.speed = r.Req<float>("Speed", 0, 100);
        // The arguments after the field name are the default, then the lowest and highest value
        // accepted; Req takes no default, so its numbers are the range alone.
        c.price = r.Opt<int>("Price", 0, 0, 1'000'000);
        c.tint = r.Opt<Color>("Tint", Color::White());
        c.size = r.Opt<Vec2>("Size", Vec2(1, 2));
        c.levels = r.OptList<int>("Levels");
        c.vip = r.Opt<bool>("Vip", false);
        // The result is the position in the list, not the text: "Level" gives 2, and a missing
        // field gives the default index 0. Reordering the choices changes what is stored.
        c.unlock = r.OptChoice("Unlock", {"Coins", "Video", "Level"}, 0);
        // A car without "Engine" still yields a reader here, whose Opt hands back the default 1,
        // so no test for presence is needed.
        c.power = r.OptRecord("Engine").Opt<float>("Power", 1);
        // This comes after the reads because a field counts as unknown when nothing has asked for
        // it; placed earlier, it would come before fields that are legitimate.
        r.RejectUnknownFields();
        // The car is added even when some of its fields had problems, because reads carry on after
        // an error to list them all. Callers must look at the return value before using the cars.
        out.push_back(c);
    }
    return file.Ok();
}

// Collects error-level log messages for as long as it lives. The listener holds a pointer to this
// object, so the destructor has to remove it by its id, or a later message would write into a dead
// vector.
struct LogCapture {
    LogCapture() {
        id = Log::LogMessageReceived().Add([this](LogLevel l, std::string_view m) {
            if (l == LogLevel::Error) errors.emplace_back(m);
        });
    }
    ~LogCapture() { Log::LogMessageReceived().Remove(id); }
    std::vector<std::string> errors;
    ListenerId id = 0;
};

} // namespace

TEST(Content, ReadsEveryValueForm) {
    auto file = ContentFile::Parse("cars.json", R"({
        // comments are allowed
        "cars": [
            {"Name": "Runner", "Speed": 12.5, "Price": 250, "Tint": "#FF8000", "Size": [2, 3.5],
             "Levels": [1, 2, 3], "Vip": true, "Unlock": "Level", "Engine": {"Power": 4}},
            {"Name": "Ghost", "Speed": 0, "Tint": "#00000080"},
            {"Name": "Mint", "Speed": 100, "Tint": [0.5, 0.25, 0]}
        ]
    })");
    std::vector<Car> cars;
    ASSERT_TRUE(ReadCars(file, cars)) << (file.Errors().empty() ? "" : file.Errors()[0]);
    ASSERT_EQ(cars.size(), 3u);
    EXPECT_EQ(cars[0].name, "Runner");
    EXPECT_EQ(cars[0].speed, 12.5f);
    EXPECT_EQ(cars[0].price, 250);
    // Hex pairs are divided by 255: FF is 1, 80 is 128 / 255 and 00 is 0. Six digits leave alpha
    // at 1, while the Ghost car's eight digits set it to 128 / 255.
    EXPECT_EQ(cars[0].tint, Color(1, 128 / 255.0f, 0, 1));
    EXPECT_EQ(cars[0].size, Vec2(2, 3.5f));
    EXPECT_EQ(cars[0].levels, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(cars[0].vip);
    EXPECT_EQ(cars[0].unlock, 2);
    EXPECT_EQ(cars[0].power, 4);
    // Defaults for what is left out.
    EXPECT_EQ(cars[1].price, 0);
    EXPECT_EQ(cars[1].size, Vec2(1, 2));
    EXPECT_TRUE(cars[1].levels.empty());
    EXPECT_FALSE(cars[1].vip);
    EXPECT_EQ(cars[1].power, 1);
    EXPECT_EQ(cars[1].tint, Color(0, 0, 0, 128 / 255.0f));
    // A three-number colour is accepted as well, with alpha filled in as 1.
    EXPECT_EQ(cars[2].tint, Color(0.5f, 0.25f, 0, 1));
}

TEST(Content, ProblemsNameFileRecordAndField) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> errors;
    };
    // Indexes in messages count from 0. The faulty record stands second in most cases, behind a
    // valid one, so the prefix also proves that the right record is named.
    const std::string p = "cars.json: cars[1] \"Police\": ";
    const Case cases[] = {
        {"missing field",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police"}]})",
         {p + "field \"Speed\": missing (expected number)"}},
        {"wrong type",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": "fast"}]})",
         {p + "field \"Speed\": expected number, got string"}},
        {"out of range",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 250}]})",
         {p + "field \"Speed\": 250 is out of range 0..100"}},
        {"integer with a fraction",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 1, "Price": 1.5}]})",
         {p + "field \"Price\": expected integer, got 1.5"}},
        {"colour text",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 1, "Tint": "#12345"}]})",
         {p + "field \"Tint\": expected colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] of 0..1, got "
              "\"#12345\""}},
        {"colour channel above 1",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 1, "Tint": [1, 2, 0]}]})",
         {p +
          "field \"Tint\": expected colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] of 0..1, got [1,2,0]"}},
        {"vector of the wrong length",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 1, "Size": [1]}]})",
         {p + "field \"Size\": expected [x, y], got [1]"}},
        {"nested record",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 1, "Engine": {"Power": true}}]})",
         {"cars.json: cars[1] \"Police\".Engine: field \"Power\": expected number, got boolean"}},
        {"list element",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 1, "Levels": [1, "x"]}]})",
         {p + "field \"Levels[1]\": expected integer, got string"}},
        {"name not in the choices",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Speed": 1, "Unlock": "Bogus"}]})",
         {p + "field \"Unlock\": expected one of \"Coins\", \"Video\", \"Level\", got \"Bogus\""}},
        {"misspelt field: every problem is listed",
         R"({"cars": [{"Name": "A", "Speed": 1}, {"Name": "Police", "Sped": 3, "Vip": 1}]})",
         {p + "field \"Speed\": missing (expected number)",
          p + "field \"Vip\": expected true or false, got number", p + "field \"Sped\": unknown field"}},
        {"unlabelled record",
         R"({"cars": [{"Speed": 1}]})",
         {"cars.json: cars[0]: field \"Name\": missing (expected string)"}},
        {"element not a record", R"({"cars": [5]})", {"cars.json: cars[0]: expected record, got number"}},
        {"array missing", R"({})", {"cars.json: field \"cars\": missing (expected array of records)"}},
        {"array of the wrong kind",
         R"({"cars": {}})",
         {"cars.json: field \"cars\": expected array of records, got object"}},
        {"top level not an object",
         R"([1, 2])",
         {"cars.json: expected an object at the top level, got array"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto file = ContentFile::Parse("cars.json", c.text);
        std::vector<Car> cars;
        EXPECT_FALSE(ReadCars(file, cars));
        // The whole list is compared, so both the order of the messages and the absence of extra
        // ones matter. In the misspelt case the two read errors come first and the unknown field
        // last.
        EXPECT_EQ(file.Errors(), c.errors);
    }
}

TEST(Content, AKeyWrittenTwiceInOneObjectIsRefused) {
    struct Case {
        const char* name;
        const char* text;
        const char* message; // empty: loads
    };
    // The check is made per object, so a key may recur in sibling records or at another depth. The
    // message names the enclosing key when there is one, here "cars", and leaves that part out at
    // the top level.
    const Case cases[] = {
        {"in a record", "{\"cars\": [{\"Name\": \"A\", \"Speed\": 1, \"Speed\": 9}]}",
         "data/cars.json: malformed JSON: the key \"Speed\" appears twice in one object (in \"cars\")"},
        {"at the top", "{\"cars\": [], /* again */ \"cars\": []}",
         "data/cars.json: malformed JSON: the key \"cars\" appears twice in one object"},
        {"the same key in two records", "{\"cars\": [{\"Name\": \"A\"}, {\"Name\": \"B\"}]}", ""},
        {"the same key at two depths", "{\"Name\": \"x\", \"cars\": [{\"Name\": \"A\"}]}", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto file = ContentFile::Parse("data/cars.json", c.text);
        if (*c.message) {
            EXPECT_FALSE(file.Loaded());
            EXPECT_EQ(file.Errors(), std::vector<std::string>{c.message});
        } else {
            // Some of these records lack the required "Speed", yet there is no error: parsing
            // alone knows nothing of the fields, and ReadCars is not called.
            EXPECT_TRUE(file.Loaded());
            EXPECT_TRUE(file.Errors().empty());
        }
    }
}

TEST(Content, MalformedJsonNamesLineAndColumn) {
    struct Case {
        const char* name;
        const char* text;
        const char* where;
    };
    // Positions count from 1 and point at the character that could not be accepted. In the
    // trailing comma case that is the closing brace at column 18, after the comma at 17. In "nope"
    // it is the "o" at column 11, since "n" could still begin null.
    const Case cases[] = {
        {"trailing comma", "{\n  \"cars\": [\n    {\"Name\": \"A\",}\n  ]\n}", "line 3, column 18"},
        {"unclosed", "{\n  \"cars\": [\n", "line 3, column 1"},
        {"bare word", "{\"cars\": nope}", "line 1, column 11"},
        {"empty file", "", "line 1, column 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        auto file = ContentFile::Parse("data/cars.json", c.text);
        EXPECT_FALSE(file.Loaded());
        ASSERT_EQ(file.Errors().size(), 1u);
        // rfind with position 0 can match only at the start, which makes this a prefix test; the
        // wording after "malformed JSON: " is left open.
        EXPECT_EQ(file.Errors()[0].rfind(std::string("data/cars.json: ") + c.where + ": malformed JSON: ", 0),
                  0u)
            << file.Errors()[0];
        EXPECT_EQ(log.errors, file.Errors()) << "each problem is logged as it is found";
        // Reading a file that did not load adds nothing.
        std::vector<Car> cars;
        EXPECT_FALSE(ReadCars(file, cars));
        EXPECT_TRUE(cars.empty());
        EXPECT_EQ(file.ErrorCount(), 1u);
    }
}

TEST(Content, LoadsFilesAndReportsMissingOnes) {
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("td-content-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path good = dir / "cars.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Load opens it.
    std::ofstream(good) << R"({"cars": [{"Name": "A", "Speed": 3}]})";

    auto file = ContentFile::Load(good.string());
    std::vector<Car> cars;
    EXPECT_TRUE(ReadCars(file, cars));
    ASSERT_EQ(cars.size(), 1u);
    EXPECT_EQ(cars[0].speed, 3);

    const std::string missing = (dir / "nope.json").string();
    auto absent = ContentFile::Load(missing);
    EXPECT_FALSE(absent.Loaded());
    EXPECT_EQ(absent.Errors(),
              std::vector<std::string>{missing + ": cannot open: No such file or directory"});
    fs::remove_all(dir);
}

TEST(Content, ListsAtMostTheFirstHundredProblemsButCountsAll) {
    std::string text = R"({"cars": [)";
    // Each record has exactly one problem, a speed of -1 below the minimum 0, so 150 records give
    // 150 errors. The comma is left out before the first record, as a stray one would make the
    // JSON malformed.
    for (int i = 0; i < 150; ++i)
        text += std::string(i ? "," : "") + R"({"Name": "x", "Speed": -1})";
    text += "]}";
    auto file = ContentFile::Parse("cars.json", text);
    std::vector<Car> cars;
    EXPECT_FALSE(ReadCars(file, cars));
    EXPECT_EQ(file.Errors().size(), ContentFile::kMaxListedErrors);
    EXPECT_EQ(file.ErrorCount(), 150u);
    // Index 99 is the hundredth record, which shows that the list keeps the first problems and
    // drops the later ones.
    EXPECT_EQ(file.Errors()[99], "cars.json: cars[99] \"x\": field \"Speed\": -1 is out of range 0..100");
}

TEST(Content, AssetsDirPrefersTheOverride) {
    SetAssetsDirOverride("/tmp/td-override-assets");
    EXPECT_EQ(AssetsDir(), "/tmp/td-override-assets");
    EXPECT_EQ(AssetPath("data/cars.json"), "/tmp/td-override-assets/data/cars.json");
    // The override outlives the call that sets it, so it is taken back before the checks below,
    // which look at the folder found without one.
    SetAssetsDirOverride({});

    // This test binary sits in the build folder beside the source tree's assets.
    ASSERT_FALSE(ExecutableDir().empty());
    EXPECT_TRUE(fs::exists(fs::path(ExecutableDir()) / "test_engine"));
    EXPECT_TRUE(fs::is_directory(AssetsDir())) << AssetsDir();
}
