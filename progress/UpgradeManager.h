#pragma once
// Upgradeable items: things the player raises level by level, each level
// costing more and giving more than the last. A record describes an item
// (UpgradeInfo); the runtime item (UpgradeUserDetail) keeps its level in the
// preferences store and caches its price and power; the manager lists them all.
#include "engine/core/Math.h"
#include "engine/core/Tween.h"
#include "engine/prefs/PrefsStore.h"
#include "framework/MonoSingleton.h"
#include "framework/VaryGroup.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace CorvidGames::Upgrade {

class UpgradeableItemSetup {
public:
    virtual ~UpgradeableItemSetup() = default;
    int DefaultLevel = -1;
    std::string SaveKey;
    int MaxLevel = 10;
};

class UpgradeInfo : public UpgradeableItemSetup {
public:
    std::string TabIcon; // sprite key
    std::string Name;
    // A format string: "{0}" stands for the total bonus in percent.
    std::string Description;
    td::Color ThemeColor = td::Color::White();
    int Id = 0;
    bool HighlightEnabled = true;
    td::Color HighlightColor{0.8f, 0.8f, 0.8f, 1};
    float HighlightSpeed = 0.25f;
    td::Ease HighlightEaseType = td::Ease::InOutSine;
    float powerIncreaseFactor = 1;
    float priceIncreaseFactor = 1;
    double basePower = 0;
    double basePrice = 0;
};

template <class T> class UpgradeableItem {
public:
    std::shared_ptr<T> Setup;

    UpgradeableItem() = default;
    explicit UpgradeableItem(std::shared_ptr<T> setup) : Setup(std::move(setup)) {}

    int CurrentLevel() {
        if (isLoaded && loadedGeneration == td::Prefs::CacheGeneration()) return currentLevel;
        // The first read stores the default, so the key exists from then on.
        SetCurrentLevel(td::Prefs::Current().GetInt(Setup->SaveKey, Setup->DefaultLevel));
        isLoaded = true;
        MarkDirty();
        return currentLevel;
    }
    void SetCurrentLevel(int level) {
        currentLevel = level;
        loadedGeneration = td::Prefs::CacheGeneration();
        MarkDirty();
        td::Prefs::Current().SetInt(Setup->SaveKey, level);
    }
    void IncreaseLevel() { SetCurrentLevel(CurrentLevel() + 1); }
    void ResetLevel() { SetCurrentLevel(0); }
    bool IsCompleted() { return CurrentLevel() >= Setup->MaxLevel; }
    void Init() {
        if (!isLoaded || loadedGeneration != td::Prefs::CacheGeneration()) {
            currentLevel = td::Prefs::Current().GetInt(Setup->SaveKey, Setup->DefaultLevel);
            loadedGeneration = td::Prefs::CacheGeneration();
            isLoaded = true;
        }
        MarkDirty();
    }

    bool operator==(const UpgradeableItem& o) const { return Setup == o.Setup; }

protected:
    void MarkDirty() { isDirtyPower = isDirtyPrice = true; }

    bool isLoaded = false;
    std::uint32_t loadedGeneration = 0;
    int currentLevel = 0;
    bool isDirtyPower = true;
    bool isDirtyPrice = true;
    double currentPower = 0;
    std::uint64_t currentPrice = 0;
};

class UpgradeUserDetail : public UpgradeableItem<UpgradeInfo> {
public:
    using UpgradeableItem::UpgradeableItem;
    // Price of the next level: basePrice x priceIncreaseFactor^(level - 1).
    std::uint64_t GetCurrentPrice();
    // Power at the current level: basePower x powerIncreaseFactor^level.
    double GetCurrentPower();
};

class VaryPromoteGroup : public VaryGroup<UpgradeUserDetail> {};

class UpgradeManager : public MonoSingleton<UpgradeManager> {
public:
    VaryPromoteGroup UpgradeInfo;

    // The first item whose record has this Id, or null.
    UpgradeUserDetail* GetUpgradeWithId(int id);
};

// The item records of a content file (assets/data/upgrades.json). Problems are appended
// to `errors`; a record with a problem is left out.
struct UpgradeContent {
    std::vector<std::shared_ptr<UpgradeInfo>> items;
    // Offline earnings: the shortest absence that opens the popup, and its count-up time.
    std::uint64_t minimumSecondsToShowPanel = 300;
    float offlineAnimTime = 2;

    bool Load(const std::string& path, std::vector<std::string>& errors);
    bool Parse(std::string_view name, std::string_view text, std::vector<std::string>& errors);
    VaryPromoteGroup MakeGroup() const;
};

} // namespace CorvidGames::Upgrade
