/*
 * Judges two finished catalogues and returns every breach found instead of stopping at the first.
 * Check walks the cars and then the roads, passing each record to checkCar or checkRoad for the
 * rules it can break alone. Facts about the catalogue as a whole, such as which daily values and
 * body types occur, are tallied during the car walk and judged after it. A single Checker serves
 * both walks, because it holds the problem list and the Keys seen so far.
 */
#include "market/CatalogueRules.h"
#include "market/CarSetup.h"
#include "market/RoadAttrs.h"
#include <map>
#include <utility>

namespace {

using Catalogue = CatalogueProblem::Catalogue;

const char* listName(Catalogue c) {
    return c == Catalogue::Cars ? "cars" : "roads";
}

// Compares plain character ranges, so the result does not depend on the locale: "neon_2" passes,
// while "neon-2" or an accented letter fails.
bool validKey(const std::string& key) {
    if (key.empty()) return false;
    for (char ch : key)
        if (!((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_'))
            return false;
    return true;
}

class Checker {
public:
    std::vector<CatalogueProblem> problems;

    void Report(Catalogue c, int index, std::string field, std::string what) {
        problems.push_back(CatalogueProblem{c, index, std::move(field), std::move(what)});
    }

    // Keys form the names of preferences keys, and cars and road skins share that key space.
    void Key(Catalogue c, int index, const std::string& key) {
        // A malformed Key is not remembered, so two empty Keys give two reports of a bad word and
        // none of a duplicate.
        if (!validKey(key)) {
            Report(c, index, "Key", "\"" + key + "\" must be a non-empty word of letters, digits and '_'");
            return;
        }
        // emplace keeps the first owner, and each later duplicate is reported against it. Cars are
        // checked first, so if car 5 and road skin 2 share a Key, the report falls on roads[2] and
        // names cars[5].
        auto [it, added] = keys_.emplace(key, std::make_pair(c, index));
        if (!added)
            Report(c, index, "Key",
                   "\"" + key + "\" is also the Key of " + listName(it->second.first) + "[" +
                       std::to_string(it->second.second) +
                       "]; records sharing a Key share one unlocked flag and one video counter");
    }

private:
    // Each well-formed Key with the catalogue and position where it first appeared.
    std::map<std::string, std::pair<Catalogue, int>> keys_;
};

bool isMissionSlot(int index) {
    for (int m : CatalogueRules::MissionCarIndices)
        if (m == index) return true;
    return false;
}

std::string typeName(CarUnlockType t) {
    return std::string(CatalogueRules::Name(t));
}

// The checks are independent, so one car can yield several problems. `dailyAt` is shared between
// calls: entry v holds the position of the car that claimed daily value v, or -1 while it is free.
void checkCar(Checker& k, int i, const CarSetup& car,
              std::array<int, CatalogueRules::DailyCarCount + 1>& dailyAt) {
    const Catalogue C = Catalogue::Cars;
    if (car.Id != i)
        k.Report(C, i, "Id",
                 std::to_string(car.Id) + " but the car is at position " + std::to_string(i) +
                     "; Id must equal the position");
    k.Key(C, i, car.Key);

    const CarUnlockType t = car.UnlockType;
    if (i == CatalogueRules::DefaultCarIndex && t != CarUnlockType::Default)
        k.Report(C, i, "UnlockType",
                 "car " + std::to_string(i) +
                     " is a new player's car and must have unlock type Default, not " + typeName(t));
    // Together with the next check this ties slots and type both ways: a mission slot needs type
    // Mission, and type Mission needs a mission slot.
    if (isMissionSlot(i) && t != CarUnlockType::Mission)
        k.Report(C, i, "UnlockType",
                 "cars 38, 39 and 40 are the rewards of missions 30, 40 and 50 and must have unlock type "
                 "Mission, not " +
                     typeName(t));
    if (!isMissionSlot(i) && t == CarUnlockType::Mission)
        k.Report(C, i, "UnlockType",
                 "only cars 38, 39 and 40 are won by missions; this car could never be won");

    const int v = car.ValueToUnlock;
    switch (t) {
    case CarUnlockType::VideoWatch:
        if (v < 1) k.Report(C, i, "ValueToUnlock", "a VideoWatch car needs at least 1 video");
        break;
    case CarUnlockType::WithRubies:
        if (v < 1) k.Report(C, i, "ValueToUnlock", "the coin price of a WithRubies car must be positive");
        break;
    case CarUnlockType::DailyReward:
        // The range test must come first, since the value then indexes `dailyAt`, which has
        // entries 0 to 4. When two cars both ask for 2, the earlier one keeps the entry and the
        // later one is reported.
        if (v < 1 || v > CatalogueRules::DailyCarCount)
            k.Report(C, i, "ValueToUnlock",
                     std::to_string(v) + ": a daily-reward car is earned at 1 to 4 daily cars claimed");
        else if (dailyAt[static_cast<std::size_t>(v)] >= 0)
            k.Report(C, i, "ValueToUnlock",
                     std::to_string(v) + " is also the ValueToUnlock of daily-reward car cars[" +
                         std::to_string(dailyAt[static_cast<std::size_t>(v)]) + "]");
        else
            dailyAt[static_cast<std::size_t>(v)] = i;
        break;
    case CarUnlockType::LikeSocial:
        k.Report(C, i, "UnlockType", "nothing in the game unlocks a LikeSocial car");
        break;
    default:
        // Reached by Default, VIP, Level and Mission, none of which has an amount to count toward.
        if (v != 0)
            k.Report(C, i, "ValueToUnlock", "is not used by unlock type " + typeName(t) + "; leave it 0");
        break;
    }

    // The label rule also works both ways: required for these two types and refused for the
    // others.
    const bool wonSomewhere = t == CarUnlockType::Level || t == CarUnlockType::Mission;
    if (wonSomewhere && car.levelText.empty())
        k.Report(C, i, "levelText", "a " + typeName(t) + " car needs the label that tells where it is won");
    if (!wonSomewhere && !car.levelText.empty())
        k.Report(C, i, "levelText", "is shown only for Level and Mission cars");

    // Written as a negated comparison so that a NaN, which fails every comparison, is reported
    // too; the two bar checks below do the same.
    if (!(car.Speed > 0)) k.Report(C, i, "Speed", "the level-mode speed must be positive");
    if (!(car.SpeedPercent >= 0 && car.SpeedPercent <= 1)) k.Report(C, i, "SpeedPercent", "must lie in 0..1");
    if (!(car.TurnSpeedPercent >= 0 && car.TurnSpeedPercent <= 1))
        k.Report(C, i, "TurnSpeedPercent", "must lie in 0..1");
    if (car.Image.empty()) k.Report(C, i, "Image", "the car needs a picture");
    if (car.PerfectImage.empty()) k.Report(C, i, "PerfectImage", "the car needs a perfect-drift picture");
}

// Keys go through the same Checker as the cars' Keys. There is no Id to compare with the position.
void checkRoad(Checker& k, int i, const RoadAttrs& road) {
    const Catalogue R = Catalogue::Roads;
    k.Key(R, i, road.Key);
    const CarUnlockType t = road.UnlockType;
    if (i == CatalogueRules::DefaultRoadIndex && t != CarUnlockType::Default)
        k.Report(R, i, "UnlockType",
                 "road skin 0 is a new player's skin and must have unlock type Default, not " + typeName(t));
    const int v = road.ValueToUnlock;
    switch (t) {
    case CarUnlockType::VideoWatch:
        if (v < 1) k.Report(R, i, "ValueToUnlock", "a VideoWatch road skin needs at least 1 video");
        break;
    case CarUnlockType::WithRubies:
        if (v < 1)
            k.Report(R, i, "ValueToUnlock", "the coin price of a WithRubies road skin must be positive");
        break;
    case CarUnlockType::Default:
    case CarUnlockType::VIP:
        if (v != 0)
            k.Report(R, i, "ValueToUnlock", "is not used by unlock type " + typeName(t) + "; leave it 0");
        break;
    // DailyReward, LikeSocial, Level and Mission end here, and their ValueToUnlock is not judged.
    default:
        // Daily rewards, levels and missions grant cars only; a social unlock has no action.
        k.Report(R, i, "UnlockType", "nothing in the game unlocks a road skin of unlock type " + typeName(t));
        break;
    }
    if (road.Image.empty()) k.Report(R, i, "Image", "the road skin needs a market preview");
}

} // namespace

std::vector<CatalogueProblem> CatalogueRules::Check(const CarVaryGroup& cars, const CarVaryGroup& roads) {
    Checker k;
    const int carCount = cars.Count();
    // Index -1 marks a problem of the whole catalogue, which has no single record to blame.
    if (carCount < MinCars)
        k.Report(Catalogue::Cars, -1, "cars",
                 "holds " + std::to_string(carCount) + " cars; at least " + std::to_string(MinCars) +
                     " are needed, since racing opponents are drawn from ids 0 to 43");

    // One entry more than there are daily cars, so that values 1 to 4 index it directly; entry 0
    // stays unused.
    std::array<int, DailyCarCount + 1> dailyAt;
    dailyAt.fill(-1);
    std::array<bool, CarTypeNames.size()> typeUsed{};
    std::array<int, OpponentSlots.size()> plainInSlot{};
    for (int i = 0; i < carCount; ++i) {
        // The group stores base-class pointers. A null entry or a road skin among the cars fails
        // the cast, is reported and takes no part in the tallies.
        const auto* car = dynamic_cast<const CarSetup*>(cars[i].get());
        if (!car) {
            k.Report(Catalogue::Cars, i, "", "is not a car record");
            continue;
        }
        checkCar(k, i, *car, dailyAt);
        typeUsed[static_cast<std::size_t>(car->Type)] = true;
        // The upper bound is excluded, so car 10 counts for the second slot and not the first, and
        // cars from 41 on count for none.
        for (std::size_t s = 0; s < OpponentSlots.size(); ++s)
            if (i >= OpponentSlots[s][0] && i < OpponentSlots[s][1] && car->Type == CarTypes::NormalCar)
                ++plainInSlot[s];
    }
    // Catches gaps, where checkCar catches repeats: values 1, 2, 2 and 4 give one report for the
    // second 2 and one here for the missing 3.
    for (int v = 1; v <= DailyCarCount; ++v)
        if (dailyAt[static_cast<std::size_t>(v)] < 0)
            k.Report(Catalogue::Cars, -1, "cars",
                     "no daily-reward car has ValueToUnlock " + std::to_string(v) +
                         "; the daily rewards grant one car at each of 1 to 4 claimed");
    // In a catalogue that is too short, missing types and opponents may just follow from the
    // missing cars, so only the count is reported.
    if (carCount >= MinCars) {
        for (std::size_t t = 0; t < typeUsed.size(); ++t)
            if (!typeUsed[t])
                k.Report(Catalogue::Cars, -1, "cars",
                         "no car has Type " + std::string(CarTypeNames[t]) +
                             "; its body could never be driven");
        // The last slot draws again while it hits the player's car or an unlocked special car.
        const std::size_t last = OpponentSlots.size() - 1;
        // One plain car is not enough, because it may be the player's own. If the special cars in
        // ids 32 to 40 were all unlocked as well, every draw would be rejected and the loop would
        // not end.
        if (plainInSlot[last] < 2)
            k.Report(Catalogue::Cars, -1, "cars",
                     "the last opponent slot (ids " + std::to_string(OpponentSlots[last][0]) + " to " +
                         std::to_string(OpponentSlots[last][1] - 1) +
                         ") needs at least two NormalCar cars so that its draw always ends");
    }

    const int roadCount = roads.Count();
    if (roadCount < MinRoadSkins)
        k.Report(Catalogue::Roads, -1, "roads",
                 "holds " + std::to_string(roadCount) + " road skins; at least " +
                     std::to_string(MinRoadSkins) + " are needed");
    for (int i = 0; i < roadCount; ++i) {
        const auto* road = dynamic_cast<const RoadAttrs*>(roads[i].get());
        if (!road) {
            k.Report(Catalogue::Roads, i, "", "is not a road skin record");
            continue;
        }
        checkRoad(k, i, *road);
    }
    // `problems` is a member and not a local variable, so without the explicit move the return
    // would copy the list.
    return std::move(k.problems);
}
