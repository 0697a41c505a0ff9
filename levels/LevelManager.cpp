/*
 * Turns the levels file into BaseLevel records and checks it on the way, so that the rules for
 * stars, storage and track building can rely on what they read. File and text loading differ only
 * in how the content file is made; both go through Read, which reads each level's own fields, then
 * its entry, whose thresholds are checked by goal type and whose strings go to CheckLevelStrings.
 * Problems gather in the content file while reading goes on, and the caller's list is replaced
 * only when there are none.
 */
#include "levels/LevelManager.h"
#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "levels/LevelStrings.h"
#include <set>

namespace CorvidGames {

namespace {

constexpr const char* kFile = "data/levels.json";

// The position of the name in the list is cast straight to the enum, so the list must keep the
// order of LevelModeTypes. With required false, a missing field gives def.
LevelModeTypes ReadType(td::JsonReader& r, std::string_view field, bool required, LevelModeTypes def) {
    const std::initializer_list<std::string_view> names = {"Timing", "Racing", "Obstacle", "Special",
                                                           "Collecting"};
    const int i = required ? r.ReqChoice(field, names) : r.OptChoice(field, names, static_cast<int>(def));
    return static_cast<LevelModeTypes>(i);
}

void ReadEntry(td::JsonReader r, LevelModeTypes type, LevelRoadEntry& e) {
    if (!r.Present()) return;
    e.LevelRoadString = r.Req<std::string>("LevelRoadString");
    e.ShowCoinString = r.Req<std::string>("ShowCoinString");
    e.CoinPositionString = r.Req<std::string>("CoinPositionString");
    e.ObstacleString = r.Req<std::string>("ObstacleString");
    // The entry repeats the level's type because LevelStars goes by the entry's copy while the
    // track is set up from the level's Type. Left out, it takes the level's type; a different one
    // is an error, since the level would be built as one kind and scored as another.
    e.levelModeTypes = ReadType(r, "levelModeTypes", false, type);
    if (e.levelModeTypes != type)
        r.Error("levelModeTypes", std::string("must equal the level's Type ") + LevelModeTypeName(type));
    constexpr float kMaxSeconds = 3600, kMaxCoins = 10000;
    e.FinishTime = r.Opt("FinishTime", 0.f, 0.f, kMaxSeconds);
    e.FinishTimeFirst = r.Opt("FinishTimeFirst", 0.f, 0.f, kMaxSeconds);
    e.FinishTimeSecond = r.Opt("FinishTimeSecond", 0.f, 0.f, kMaxSeconds);
    e.FinishTimeThird = r.Opt("FinishTimeThird", 0.f, 0.f, kMaxSeconds);
    e.CoinCountFirst = r.Opt("CoinCountFirst", 0.f, 0.f, kMaxCoins);
    e.CoinCountSecond = r.Opt("CoinCountSecond", 0.f, 0.f, kMaxCoins);
    e.CoinCountThird = r.Opt("CoinCountThird", 0.f, 0.f, kMaxCoins);
    constexpr std::int32_t kMaxReward = 1000000;
    e.RewardFirst = r.Opt("RewardFirst", 0, 0, kMaxReward);
    e.RewardSecond = r.Opt("RewardSecond", 0, 0, kMaxReward);
    e.RewardThird = r.Opt("RewardThird", 0, 0, kMaxReward);

    // Thresholds the goal type reads must be there and in order.
    if (type == LevelModeTypes::Timing) {
        // StarsByTime tests First, Second and Third in turn, so they must not fall. With
        // FinishTime 60, the values 30, 40, 50 pass and so do 30, 30, 50, but 30, 40, 70 fails
        // because the last lies beyond the time allowed.
        if (e.FinishTime <= 0)
            r.Error("FinishTime", "a timing level needs the time allowed (> 0)");
        else if (!(e.FinishTimeFirst > 0 && e.FinishTimeFirst <= e.FinishTimeSecond &&
                   e.FinishTimeSecond <= e.FinishTimeThird && e.FinishTimeThird <= e.FinishTime))
            r.Error("FinishTimeFirst",
                    "needs 0 < FinishTimeFirst <= FinishTimeSecond <= FinishTimeThird <= FinishTime");
    } else if (type == LevelModeTypes::Collecting) {
        // Coins run the other way from times: First is the most demanding count and belongs to
        // three stars, so 30, 20, 10 passes and 10, 20, 30 does not. Third must be above 0, or a
        // run without coins would earn a star.
        if (!(e.CoinCountThird > 0 && e.CoinCountThird <= e.CoinCountSecond &&
              e.CoinCountSecond <= e.CoinCountFirst))
            r.Error("CoinCountFirst", "needs CoinCountFirst >= CoinCountSecond >= CoinCountThird > 0");
    } else if (type == LevelModeTypes::Obstacle || type == LevelModeTypes::Special) {
        // Stars by time: the thresholds, with FinishTime as the longest drive that still counts.
        if (!(e.FinishTimeFirst > 0 && e.FinishTimeFirst <= e.FinishTimeSecond &&
              e.FinishTimeSecond <= e.FinishTimeThird))
            r.Error("FinishTimeFirst", "needs 0 < FinishTimeFirst <= FinishTimeSecond <= FinishTimeThird");
    }
    r.RejectUnknownFields();

    std::string message;
    // The grammar is checked only when all four fields are there, because an absent one would be
    // judged as if it had been written badly.
    if (r.Has("LevelRoadString") && r.Has("ShowCoinString") && r.Has("CoinPositionString") &&
        r.Has("ObstacleString") && !CheckLevelStrings(e, message))
        r.RecordError(message);
}

// On failure out keeps its former contents, while errors is added to and not cleared, so a caller
// that reuses the vector also keeps the older messages.
bool Read(td::ContentFile& file, std::vector<BaseLevel>& out, std::vector<std::string>& errors) {
    td::JsonReader root = file.Root();
    std::vector<BaseLevel> levels;
    // Both sets span the whole file. The stored keys share one set across all five fields, as they
    // all name values in the same prefs: a star key equal to another level's locked key would let
    // one overwrite the other.
    std::set<std::string> names, keys;
    for (td::JsonReader& r : root.Records("levels", "Name")) {
        BaseLevel l;
        l.Name = r.Req<std::string>("Name");
        if (r.Has("Name") && !names.insert(l.Name).second) r.Error("Name", "another level has this name");
        l.Description = r.Opt<std::string>("Description", {});
        // Read before the entry, which needs the type as its default and to choose the threshold
        // checks.
        l.Type = ReadType(r, "Type", true, LevelModeTypes::Timing);
        const std::pair<const char*, std::string*> keyFields[] = {
            {"LevelRetryTimesKey", &l.LevelRetryTimesKey},
            {"LevelPlayTimeKey", &l.LevelPlayTimeKey},
            {"LevelStarKey", &l.LevelStarKey},
            {"LevelFinishKey", &l.LevelFinishKey},
            {"LevelLockedKey", &l.LevelLockedKey}};
        for (const auto& [field, value] : keyFields) {
            *value = r.Req<std::string>(field);
            // An absent key stops here, so it is not reported as empty as well.
            if (!r.Has(field)) continue;
            if (value->empty())
                r.Error(field, "the key must not be empty");
            else if (!keys.insert(*value).second)
                r.Error(field, "key \"" + *value + "\" is used twice");
        }
        l.ThreeRequireString = r.Opt<std::string>("ThreeRequireString", {});
        l.TwoRequireString = r.Opt<std::string>("TwoRequireString", {});
        l.OneRequireString = r.Opt<std::string>("OneRequireString", {});
        l.ThreeStarString = r.Opt<std::string>("ThreeStarString", {});
        l.TwoStarString = r.Opt<std::string>("TwoStarString", {});
        l.OneStarString = r.Opt<std::string>("OneStarString", {});
        l.ColorLevel = r.Opt("ColorLevel", 0, 0, 1000);
        l.carId = r.Opt("carId", -1, -1, 100000);
        l.rewardCarId = r.Opt("rewardCarId", -1, -1, 100000);
        // The index is cast to LevelRewardTypes, so the names follow that enum: "MotoCar" is at
        // index 3, its value there.
        l.rewardType = static_cast<LevelRewardTypes>(
            r.OptChoice("rewardType", {"Coin", "Car", "RainbowCar", "MotoCar", "LightCar"}, 0));
        // CompleteLevel grants a car by rewardCarId alone, with -1 meaning none, so a car prize
        // without an id would never be handed out.
        if (l.rewardType != LevelRewardTypes::Coin && l.rewardCarId < 0)
            r.Error("rewardCarId",
                    std::string("a ") + LevelRewardTypeName(l.rewardType) + " prize needs the car it grants");
        ReadEntry(r.Record("entry"), l.Type, l.entry);
        r.RejectUnknownFields();
        // A level with errors is added too, and the loop goes on, so one load can report the
        // faults of several levels.
        levels.push_back(std::move(l));
    }
    // Asked only while nothing else is wrong, so an empty list is not blamed on top of another
    // fault.
    if (root.Present() && root.Has("levels") && levels.empty() && file.Ok())
        root.Error("levels", "needs at least one level");
    root.RejectUnknownFields();
    errors.insert(errors.end(), file.Errors().begin(), file.Errors().end());
    if (!file.Ok()) return false;
    out = std::move(levels);
    return true;
}

} // namespace

std::string LevelManager::DefaultPath() {
    return td::AssetPath(kFile);
}

bool LevelManager::LoadFile(const std::string& path, std::vector<BaseLevel>& out,
                            std::vector<std::string>& errors) {
    // An empty path stands for the default file.
    td::ContentFile file = td::ContentFile::Load(path.empty() ? DefaultPath() : path);
    return Read(file, out, errors);
}

bool LevelManager::LoadText(std::string_view text, const std::string& fileName, std::vector<BaseLevel>& out,
                            std::vector<std::string>& errors) {
    td::ContentFile file = td::ContentFile::Parse(fileName, text);
    return Read(file, out, errors);
}

} // namespace CorvidGames
