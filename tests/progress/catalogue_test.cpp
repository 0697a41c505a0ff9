/*
 * Checks that the catalogue loader accepts the shipped car and road data and refuses damaged
 * copies with a message that says which record and field broke a rule. The refusal test parses the
 * shipped files once, applies one small change to a copy for each case, turns the copy back into
 * text and hands it to Parse. A further test covers text that is not JSON and a file that cannot
 * be opened. Logging is switched off while errors are provoked.
 */
#include "engine/content/Assets.h"
#include "engine/core/Log.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "market/CatalogueRules.h"
#include "market/RoadAttrs.h"
#include <algorithm>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>

using nlohmann::json;

namespace {

// Reads the raw bytes. A file that cannot be opened gives an empty string rather than an error.
std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The third argument makes parse errors throw, so an unreadable shipped file, or the empty string
// readText gives for a missing one, fails the calling test.
json shipped(const char* file) {
    return json::parse(readText(td::AssetPath(file)), nullptr, true, /*ignore_comments=*/true);
}

// Lists every problem instead of printing it.
struct QuietLog {
    // Remembers the earlier setting, so the destructor restores it even when an ASSERT leaves the
    // test early, and logging that was already off stays off.
    QuietLog() : was(td::Log::Enabled()) { td::Log::SetEnabled(false); }
    ~QuietLog() { td::Log::SetEnabled(was); }
    bool was;
};

// Returns a reference into the document, so a case can assign or erase fields in place. The index
// is the position in the array, whatever the record's Id says.
json& car(json& cars, int i) {
    return cars["cars"][static_cast<std::size_t>(i)];
}
json& road(json& roads, int i) {
    return roads["roads"][static_cast<std::size_t>(i)];
}
// Drops records from the end only, so those that stay keep their positions and their Ids still
// match. An array that is already short enough is left alone.
void truncate(json& array, std::size_t size) {
    while (array.size() > size)
        array.erase(array.size() - 1);
}

} // namespace

TEST(CatalogueTest, ShippedCataloguesKeepEveryRule) {
    CarVaryGroup cars, roads;
    std::vector<std::string> errors;
    ASSERT_TRUE(CatalogueLoader::Load(cars, roads, errors)) << ::testing::PrintToString(errors);
    EXPECT_TRUE(errors.empty());
    EXPECT_GE(cars.Count(), CatalogueRules::MinCars);
    EXPECT_GE(roads.Count(), CatalogueRules::MinRoadSkins);

    // What other parts of the game take from these records.
    auto* starter = dynamic_cast<CarSetup*>(cars[4].get());
    ASSERT_NE(starter, nullptr);
    EXPECT_TRUE(starter->IsUnlocked());
    EXPECT_EQ(starter->Image, starter->Key);
    EXPECT_EQ(starter->PerfectImage, starter->Key + "_perfect");
    // rfind with position 0 tests for a prefix. The cast to a reference throws if the record is of
    // another type.
    for (int m : CatalogueRules::MissionCarIndices)
        EXPECT_EQ(dynamic_cast<CarSetup&>(*cars[m]).levelText.rfind("MISSION ", 0), 0u) << m;
    std::vector<int> dailyValues;
    for (auto& r : cars)
        if (r->UnlockType == CarUnlockType::DailyReward) dailyValues.push_back(r->UnlockValue());
    // Catalogue order does not matter, but equality with {1, 2, 3, 4} demands that each value
    // occurs exactly once.
    std::sort(dailyValues.begin(), dailyValues.end());
    EXPECT_EQ(dailyValues, (std::vector<int>{1, 2, 3, 4}));
}

// Each broken catalogue is refused, and the message names the file, the record and the field.
TEST(CatalogueTest, BrokenCataloguesNameTheRecordThatBreaksARule) {
    struct Case {
        const char* what;
        std::function<void(json& cars, json& roads)> breakIt;
        std::string expected; // part of one message
    };
    // One change may break several rules, and each case looks for a single message. Car 11 set to
    // 1, for example, both repeats the value of car 5 and leaves value 2 without a car, which is
    // why two cases share that change.
    const std::vector<Case> cases = {
        {"id not its position", [](json& c, json&) { car(c, 7)["Id"] = 8; },
         "cars.json: cars[7] \"car_trailblazer\": field \"Id\": 8 but the car is at position 7"},
        {"too few cars", [](json& c, json&) { truncate(c["cars"], 41); },
         "cars.json: field \"cars\": holds 41 cars"},
        {"car 4 not default",
         [](json& c, json&) {
             // A value is set along with the type, so the record is refused for its position as
             // car 4 and not for lack of a value.
             car(c, 4)["UnlockType"] = "WithRubies";
             car(c, 4)["ValueToUnlock"] = 100;
         },
         "cars[4] \"car_starter\": field \"UnlockType\": car 4 is a new player's car"},
        {"mission car not Mission", [](json& c, json&) { car(c, 39)["UnlockType"] = "Level"; },
         "cars[39] \"car_inferno\": field \"UnlockType\": cars 38, 39 and 40"},
        {"Mission car elsewhere",
         [](json& c, json&) {
             // The value is removed and a mission label added, so the record looks like a mission
             // car and the complaint is about its position, 10 instead of 38 to 40.
             car(c, 10)["UnlockType"] = "Mission";
             car(c, 10).erase("ValueToUnlock");
             car(c, 10)["levelText"] = "MISSION 60";
         },
         "cars[10] \"car_comet\": field \"UnlockType\": only cars 38, 39 and 40"},
        {"daily value repeated", [](json& c, json&) { car(c, 11)["ValueToUnlock"] = 1; },
         "cars[11] \"car_breeze\": field \"ValueToUnlock\": 1 is also the ValueToUnlock of daily-reward car "
         "cars[5]"},
        {"daily value missing", [](json& c, json&) { car(c, 11)["ValueToUnlock"] = 1; },
         "field \"cars\": no daily-reward car has ValueToUnlock 2"},
        {"daily value too high", [](json& c, json&) { car(c, 29)["ValueToUnlock"] = 5; },
         "cars[29] \"car_aurora\": field \"ValueToUnlock\": 5: a daily-reward car"},
        {"free coin car", [](json& c, json&) { car(c, 0).erase("ValueToUnlock"); },
         "cars[0] \"car_runabout\": field \"ValueToUnlock\": the coin price"},
        {"no videos", [](json& c, json&) { car(c, 1)["ValueToUnlock"] = 0; },
         "cars[1] \"car_pebble\": field \"ValueToUnlock\": a VideoWatch car needs"},
        {"price on a level car", [](json& c, json&) { car(c, 7)["ValueToUnlock"] = 300; },
         "cars[7] \"car_trailblazer\": field \"ValueToUnlock\": is not used by unlock type Level"},
        {"level car without label", [](json& c, json&) { car(c, 13).erase("levelText"); },
         "cars[13] \"car_sprinter\": field \"levelText\": a Level car needs"},
        {"label on a coin car", [](json& c, json&) { car(c, 2)["levelText"] = "LEVEL 3"; },
         "cars[2] \"car_dart\": field \"levelText\": is shown only for Level and Mission cars"},
        {"social car", [](json& c, json&) { car(c, 3)["UnlockType"] = "LikeSocial"; },
         "cars[3] \"car_tulip\": field \"UnlockType\": nothing in the game unlocks a LikeSocial car"},
        {"key shared with a road", [](json&, json& r) { road(r, 1)["Key"] = "car_dart"; },
         "roads.json: roads[1] \"car_dart\": field \"Key\": \"car_dart\" is also the Key of cars[2]"},
        {"key not a word", [](json& c, json&) { car(c, 6)["Key"] = "car marble"; },
         "cars[6] \"car marble\": field \"Key\": \"car marble\" must be a non-empty word"},
        {"no fire car",
         [](json& c, json&) {
             // value() returns the fallback when Type is absent, so cars without the field are
             // skipped. Removing the field is enough here, because a car without Type does not
             // count as a FireCar.
             for (auto& r : c["cars"])
                 if (r.value("Type", "") == "FireCar") r.erase("Type");
         },
         "field \"cars\": no car has Type FireCar"},
        {"last opponent slot all special",
         [](json& c, json&) {
             // Makes ids 32 to 40 all police cars, which leaves no NormalCar where at least two
             // are needed.
             for (int i = 32; i < 41; ++i)
                 car(c, i)["Type"] = "PoliceCar";
         },
         "the last opponent slot (ids 32 to 40) needs at least two NormalCar cars"},
        {"too few road skins", [](json&, json& r) { truncate(r["roads"], 4); },
         "roads.json: field \"roads\": holds 4 road skins"},
        {"road 0 not default",
         [](json&, json& r) {
             road(r, 0)["UnlockType"] = "WithRubies";
             road(r, 0)["ValueToUnlock"] = 10;
         },
         "roads[0] \"road_asphalt\": field \"UnlockType\": road skin 0 is a new player's skin"},
        {"daily road skin", [](json&, json& r) { road(r, 2)["UnlockType"] = "DailyReward"; },
         "roads[2] \"road_canyon\": field \"UnlockType\": nothing in the game unlocks a road skin of unlock "
         "type "
         "DailyReward"},
        {"free coin road", [](json&, json& r) { road(r, 3)["ValueToUnlock"] = 0; },
         "roads[3] \"road_neon\": field \"ValueToUnlock\": the coin price"},
        {"speed of the wrong kind", [](json& c, json&) { car(c, 9)["Speed"] = "fast"; },
         "cars[9] \"car_cactus\": field \"Speed\": expected number, got string"},
        {"bar out of range", [](json& c, json&) { car(c, 9)["TurnSpeedPercent"] = 1.5; },
         "cars[9] \"car_cactus\": field \"TurnSpeedPercent\": 1.5 is out of range 0..1"},
        {"unknown field", [](json& c, json&) { car(c, 12)["Colour"] = "#FFFFFF"; },
         "cars[12] \"car_boulder\": field \"Colour\": unknown field"},
        {"unknown shape", [](json& c, json&) { car(c, 8)["Look"]["Shape"] = "bus"; },
         "cars[8] \"car_courier\".Look: field \"Shape\": expected one of \"sport\""},
        {"unknown car type", [](json& c, json&) { car(c, 8)["Type"] = "TankCar"; },
         "cars[8] \"car_courier\": field \"Type\": expected one of \"NormalCar\""},
        {"missing look", [](json& c, json&) { car(c, 8).erase("Look"); },
         "cars[8] \"car_courier\": field \"Look\": missing"},
        {"record not an object", [](json& c, json&) { car(c, 20) = 5; },
         "cars.json: cars[20]: expected record, got number"},
    };

    // Parsed once and copied for each case, so the damage of one case cannot reach the next.
    const json cleanCars = shipped(CatalogueLoader::CarsFile);
    const json cleanRoads = shipped(CatalogueLoader::RoadsFile);
    QuietLog quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        json cars = cleanCars, roads = cleanRoads;
        c.breakIt(cars, roads);
        CarVaryGroup carGroup, roadGroup;
        // One record put in beforehand makes an untouched group recognisable: its count stays 1,
        // whereas a cleared group would have 0 and a group with added cars more.
        carGroup.Add(std::make_shared<CarSetup>());
        std::vector<std::string> errors;
        EXPECT_FALSE(CatalogueLoader::Parse("data/cars.json", cars.dump(), "data/roads.json", roads.dump(),
                                            carGroup, roadGroup, errors));
        // Searches all the messages, since the change may set off others before the expected one.
        EXPECT_TRUE(
            std::any_of(errors.begin(), errors.end(),
                        [&](const std::string& e) { return e.find(c.expected) != std::string::npos; }))
            << "expected a message containing\n  " << c.expected << "\ngot "
            << ::testing::PrintToString(errors);
        EXPECT_EQ(carGroup.Count(), 1) << "a refused load leaves the groups alone";
    }
}

TEST(CatalogueTest, UnreadableFilesAreReportedByName) {
    QuietLog quiet;
    CarVaryGroup cars, roads;
    std::vector<std::string> errors;
    EXPECT_FALSE(CatalogueLoader::Parse("data/cars.json", "{ \"cars\": [ {\"Id\": 0,, } ] }",
                                        "data/roads.json", "{\"roads\": []}", cars, roads, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("data/cars.json: line 1, column ", 0), 0u) << errors[0];

    errors.clear();
    // Only the cars path is bad; the roads path is the shipped file. The list was cleared first,
    // so errors[0] belongs to this call.
    EXPECT_FALSE(CatalogueLoader::LoadFiles("/nonexistent/cars.json",
                                            td::AssetPath(CatalogueLoader::RoadsFile), cars, roads, errors));
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].rfind("/nonexistent/cars.json: cannot open", 0), 0u) << errors[0];
}
