#pragma once
// Reads the car and road-skin catalogues from assets/data/cars.json and
// assets/data/roads.json into vary groups and checks every catalogue rule. Each
// problem is one message naming the file, the record and the field; a catalogue
// with any problem is refused as a whole (the app then exits with
// BadDataExitCode).
#include "market/CarVaryGroup.h"
#include <string>
#include <string_view>
#include <vector>

class CatalogueLoader {
public:
    static constexpr const char* CarsFile = "data/cars.json";
    static constexpr const char* RoadsFile = "data/roads.json";
    static constexpr int BadDataExitCode = 2;

    // The shipped files (found through the assets folder). True when both files read cleanly and
    // every rule holds; then `cars` and `roads` hold the records. Otherwise false, the groups are
    // left as they were and `errors` receives every problem (each is also logged).
    static bool Load(CarVaryGroup& cars, CarVaryGroup& roads, std::vector<std::string>& errors);
    static bool LoadFiles(const std::string& carsPath, const std::string& roadsPath, CarVaryGroup& cars,
                          CarVaryGroup& roads, std::vector<std::string>& errors);
    // The same for text in memory; the names stand for the files in messages.
    static bool Parse(std::string carsName, std::string_view carsText, std::string roadsName,
                      std::string_view roadsText, CarVaryGroup& cars, CarVaryGroup& roads,
                      std::vector<std::string>& errors);
};
