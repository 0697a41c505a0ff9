/*
 * Turns the two JSON documents into car and road-skin records, all or nothing. The public entry
 * points differ only in where the text comes from and all end in readBoth, which fills two local
 * groups, applies the catalogue rules and hands the groups over only when neither file has an
 * error. Readers and rules report into the content files themselves, so the messages are gathered
 * last. A bad field does not stop the reading, so one run reports as many problems as it can.
 */
#include "market/CatalogueLoader.h"
#include "engine/content/Json.h"
#include "market/CarSetup.h"
#include "market/CatalogueRules.h"
#include "market/RoadAttrs.h"
#include <memory>
#include <nlohmann/json.hpp>

namespace {

// Builds the list for error messages, each name quoted and parted by commas, such as "none",
// "center", "twin".
template <std::size_t N> std::string namesList(const std::array<std::string_view, N>& names) {
    std::string s;
    for (std::string_view n : names) {
        if (!s.empty()) s += ", ";
        s += '"';
        s += n;
        s += '"';
    }
    return s;
}

// A string field that must be one of `names`; answers its index, or `def`.
template <std::size_t N>
int choose(td::JsonReader& r, std::string_view field, const std::array<std::string_view, N>& names, int def,
           bool required) {
    const std::string expected = "one of " + namesList(names);
    if (!r.Has(field)) {
        if (required) r.Error(field, "missing (expected " + expected + ")");
        return def;
    }
    // Reports a value of the wrong kind itself.
    const std::string s = r.Opt<std::string>(field, {});
    // A value that is not a string has already been reported, so leaving here avoids a second
    // message about an empty name. The find cannot miss, because Has passed above.
    if (!r.Node()->find(field)->is_string()) return def;
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == s) return static_cast<int>(i);
    // An unknown name also falls back to `def`, so the answer is a valid index whenever `def` is
    // one; callers cast it to an enum or index a table without another check.
    r.Error(field, "expected " + expected + ", got \"" + s + "\"");
    return def;
}

// Returns a record even when fields were bad; the errors left in the file are what later refuses
// it.
std::shared_ptr<CarSetup> readCar(td::JsonReader& r) {
    auto car = std::make_shared<CarSetup>();
    car->Id = r.Req<int>("Id");
    car->Key = r.Req<std::string>("Key");
    // The index is cast straight to the enum, so the name table must stay in enum order. Index 1
    // is WithRubies, the same default SkinSetup has, and a missing field is an error anyway.
    car->UnlockType =
        static_cast<CarUnlockType>(choose(r, "UnlockType", CatalogueRules::UnlockTypeNames, 1, true));
    // An absent value counts as 0, which the rules then refuse for VideoWatch, WithRubies and
    // DailyReward cars.
    car->ValueToUnlock = r.Opt("ValueToUnlock", 0, 0, 100000000);
    car->Type = static_cast<CarTypes>(choose(r, "Type", CatalogueRules::CarTypeNames, 0, false));
    car->Speed = r.Req("Speed", 1.0f, 20.0f);
    car->SpeedPercent = r.Req("SpeedPercent", 0.0f, 1.0f);
    car->TurnSpeedPercent = r.Req("TurnSpeedPercent", 0.0f, 1.0f);
    car->levelText = r.Opt<std::string>("levelText", {});
    // Sprites are painted at start-up under names derived from the Key unless the record names its own.
    car->Image = r.Opt<std::string>("Image", car->Key);
    // A car with Key "taxi" and no names of its own gets "taxi" and "taxi_perfect".
    car->PerfectImage = r.Opt<std::string>("PerfectImage", car->Key + "_perfect");

    // The whole record may be absent, which keeps the CarLook defaults; once present, it must give
    // Shape, Body and Accent.
    td::JsonReader look = r.Record("Look");
    if (look.Present()) {
        CarLook& l = car->Look;
        l.Shape = CarLook::Shapes[static_cast<std::size_t>(choose(look, "Shape", CarLook::Shapes, 0, true))];
        l.BodyColor = look.Req<td::Color>("Body");
        l.AccentColor = look.Req<td::Color>("Accent");
        l.Stripe =
            CarLook::Stripes[static_cast<std::size_t>(choose(look, "Stripe", CarLook::Stripes, 0, false))];
        l.WindowTint = look.Opt("Window", l.WindowTint);
        look.RejectUnknownFields();
    }
    // Must follow every read of the record, since the fields asked for are the only ones that
    // count as known.
    r.RejectUnknownFields();
    return car;
}

// Works like readCar, but a road skin carries no Id: its place in the array is its index.
std::shared_ptr<RoadAttrs> readRoad(td::JsonReader& r) {
    auto road = std::make_shared<RoadAttrs>();
    road->Key = r.Req<std::string>("Key");
    road->UnlockType =
        static_cast<CarUnlockType>(choose(r, "UnlockType", CatalogueRules::UnlockTypeNames, 1, true));
    road->ValueToUnlock = r.Opt("ValueToUnlock", 0, 0, 100000000);
    road->Image = r.Opt<std::string>("Image", road->Key);

    td::JsonReader look = r.Record("Look");
    if (look.Present()) {
        RoadLook& l = road->Look;
        l.Asphalt = look.Req<td::Color>("Asphalt");
        l.Edge = look.Req<td::Color>("Edge");
        l.Glow = look.Req<td::Color>("Glow");
        l.Pattern = RoadLook::Patterns[static_cast<std::size_t>(
            choose(look, "Pattern", RoadLook::Patterns, 0, false))];
        look.RejectUnknownFields();
    }
    r.RejectUnknownFields();
    return road;
}

// How many elements the file's array holds, whatever their kind.
std::size_t arraySize(td::JsonReader& root, const char* field) {
    // A document that failed to parse or whose root is not an object counts as empty instead of
    // being searched.
    const nlohmann::json* node = root.Node();
    if (!node || !node->is_object()) return 0;
    auto it = node->find(field);
    return it != node->end() && it->is_array() ? it->size() : 0;
}

void collect(const td::ContentFile& file, std::vector<std::string>& errors) {
    // A file may count more errors than it keeps: with 25 counted and 20 kept, the closing message
    // says "and 5 more problems".
    errors.insert(errors.end(), file.Errors().begin(), file.Errors().end());
    if (file.ErrorCount() > file.Errors().size())
        errors.push_back(file.Name() + ": and " + std::to_string(file.ErrorCount() - file.Errors().size()) +
                         " more problems");
}

bool readBoth(td::ContentFile& carsFile, td::ContentFile& roadsFile, CarVaryGroup& cars, CarVaryGroup& roads,
              std::vector<std::string>& errors) {
    td::JsonReader carsRoot = carsFile.Root();
    td::JsonReader roadsRoot = roadsFile.Root();
    std::vector<td::JsonReader> carRecords = carsRoot.Records("cars", "Key");
    std::vector<td::JsonReader> roadRecords = roadsRoot.Records("roads", "Key");
    carsRoot.RejectUnknownFields();
    roadsRoot.RejectUnknownFields();

    // Filled locally so that a refused load leaves the caller's groups untouched.
    CarVaryGroup newCars, newRoads;
    for (auto& r : carRecords)
        newCars.Add(readCar(r));
    for (auto& r : roadRecords)
        newRoads.Add(readRoad(r));

    // Positions are what the rules speak of: judge them only when no element was skipped.
    const bool complete = carsFile.Loaded() && roadsFile.Loaded() &&
                          carRecords.size() == arraySize(carsRoot, "cars") &&
                          roadRecords.size() == arraySize(roadsRoot, "roads");
    // If the element at position 3 were skipped, the car from position 4 would land at 3 and its
    // correct Id would be reported as wrong.
    if (complete) {
        for (const CatalogueProblem& p : CatalogueRules::Check(newCars, newRoads)) {
            const bool isCar = p.catalogue == CatalogueProblem::Catalogue::Cars;
            // The groups were filled in the order of the reader vectors, so a problem's index also
            // picks the reader that can name the record. A negative index means the whole
            // catalogue and goes to the root.
            td::JsonReader& r = p.index < 0
                                    ? (isCar ? carsRoot : roadsRoot)
                                    : (isCar ? carRecords : roadRecords)[static_cast<std::size_t>(p.index)];
            if (p.field.empty())
                r.RecordError(p.what);
            else
                r.Error(p.field, p.what);
        }
    }

    // Has to wait until the rules have run, because their findings are added to the same files.
    collect(carsFile, errors);
    collect(roadsFile, errors);
    // One bad file refuses both catalogues, so a new car list is never paired with an old road
    // list.
    if (!carsFile.Ok() || !roadsFile.Ok()) return false;
    cars = std::move(newCars);
    roads = std::move(newRoads);
    return true;
}

} // namespace

bool CatalogueLoader::Load(CarVaryGroup& cars, CarVaryGroup& roads, std::vector<std::string>& errors) {
    return LoadFiles(td::AssetPath(CarsFile), td::AssetPath(RoadsFile), cars, roads, errors);
}

bool CatalogueLoader::LoadFiles(const std::string& carsPath, const std::string& roadsPath, CarVaryGroup& cars,
                                CarVaryGroup& roads, std::vector<std::string>& errors) {
    td::ContentFile carsFile = td::ContentFile::Load(carsPath);
    td::ContentFile roadsFile = td::ContentFile::Load(roadsPath);
    return readBoth(carsFile, roadsFile, cars, roads, errors);
}

bool CatalogueLoader::Parse(std::string carsName, std::string_view carsText, std::string roadsName,
                            std::string_view roadsText, CarVaryGroup& cars, CarVaryGroup& roads,
                            std::vector<std::string>& errors) {
    td::ContentFile carsFile = td::ContentFile::Parse(std::move(carsName), carsText);
    td::ContentFile roadsFile = td::ContentFile::Parse(std::move(roadsName), roadsText);
    return readBoth(carsFile, roadsFile, cars, roads, errors);
}
