#pragma once
// The rules the game relies on in the car and road-skin catalogues. The loader
// applies them to every load and the content validator reports them, so a
// catalogue the game cannot live with never reaches a player.
#include "common/SharedTypes.h"
#include "market/CarVaryGroup.h"
#include <array>
#include <string>
#include <string_view>
#include <vector>

struct CatalogueProblem {
    enum class Catalogue { Cars, Roads };
    Catalogue catalogue = Catalogue::Cars;
    int index = -1;    // the record's position; -1 for the catalogue as a whole
    std::string field; // empty for the record as a whole
    std::string what;
};

class CatalogueRules {
public:
    // Names as the data files write them, in enum order.
    static constexpr std::array<std::string_view, 8> UnlockTypeNames = {
        "VideoWatch", "WithRubies", "DailyReward", "LikeSocial", "Default", "VIP", "Level", "Mission"};
    static constexpr std::array<std::string_view, 8> CarTypeNames = {
        "NormalCar", "PoliceCar", "BatCar", "PinkCar", "RainbowCar", "FireCar", "LightCar", "RedLightCar"};

    // Opponents of a racing level are drawn from ids 0..43.
    static constexpr int MinCars = 44;
    // A new player's car (the default of "GameCarIndex").
    static constexpr int DefaultCarIndex = 4;
    // Won by missions 30, 40 and 50.
    static constexpr std::array<int, 3> MissionCarIndices = {38, 39, 40};
    // "ClaimedCars" runs from 0 to 4: one car per value 1..4.
    static constexpr int DailyCarCount = 4;
    // The racing levels draw one opponent per slot from these id ranges (top excluded).
    static constexpr std::array<std::array<int, 2>, 4> OpponentSlots = {
        {{0, 10}, {10, 21}, {21, 32}, {32, 41}}};
    static constexpr int MinRoadSkins = 5;
    // The default of "GameRoadIndex".
    static constexpr int DefaultRoadIndex = 0;

    static std::vector<CatalogueProblem> Check(const CarVaryGroup& cars, const CarVaryGroup& roads);

    static std::string_view Name(CarUnlockType t) { return UnlockTypeNames[static_cast<std::size_t>(t)]; }
    static std::string_view Name(CarTypes t) { return CarTypeNames[static_cast<std::size_t>(t)]; }
};
