/*
 * Works out the price and power of an upgrade from its level and reads the item records behind
 * them from JSON. Load and Parse share one reader that checks the whole file before it replaces
 * any content, so a failed read leaves the previous content in place. MakeGroup then turns the
 * records into runtime items, which point at the shared records and keep their own cached figures.
 */
#include "progress/UpgradeManager.h"
#include "common/StoredValue.h"
#include "engine/content/Json.h"
#include "progress/FormulaHelper.h"
#include <set>

namespace CorvidGames::Upgrade {

using Economy::FormulaHelper;

// The exponent is the level less one: a base of 100 and a factor of 1.5 give 100 at level 1 and
// 225 at level 3, while level 0 gives 66 after truncation.
std::uint64_t UpgradeUserDetail::GetCurrentPrice() {
    if (!isDirtyPrice) return currentPrice;
    currentPrice =
        FormulaHelper::CalculateValue(Setup->basePrice, Setup->priceIncreaseFactor, CurrentLevel() - 1);
    // Cleared only after CurrentLevel(), because its first read of the level sets both dirty flags
    // again.
    isDirtyPrice = false;
    return currentPrice;
}

// Here the level itself is the exponent, so level 0 gives exactly the base power.
double UpgradeUserDetail::GetCurrentPower() {
    if (!isDirtyPower) return currentPower;
    currentPower =
        FormulaHelper::CalculateValuePrecise(Setup->basePower, Setup->powerIncreaseFactor, CurrentLevel());
    isDirtyPower = false;
    return currentPower;
}

// Items made without a record are passed over. The pointer leads into the group itself, so a level
// change through it is made on the listed item and not on a copy.
UpgradeUserDetail* UpgradeManager::GetUpgradeWithId(int id) {
    for (UpgradeUserDetail& item : UpgradeInfo)
        if (item.Setup && item.Setup->Id == id) return &item;
    return nullptr;
}

namespace {

std::shared_ptr<UpgradeInfo> readItem(td::JsonReader& r) {
    auto info = std::make_shared<UpgradeInfo>();
    info->Id = r.Req<int>("Id");
    info->SaveKey = r.Req<std::string>("SaveKey");
    if (std::string why; r.Has("SaveKey") && !IsUsableStoredKey(info->SaveKey, why)) r.Error("SaveKey", why);
    info->DefaultLevel = r.Opt("DefaultLevel", -1, -1, 1000);
    info->MaxLevel = r.Opt("MaxLevel", 10, 1, 1000);
    // Equality passes: a default of 10 with a maximum of 10 makes an item that starts completed.
    if (info->DefaultLevel > info->MaxLevel) r.Error("DefaultLevel", "lies above MaxLevel");
    info->TabIcon = r.Opt<std::string>("TabIcon", "icon_star");
    info->Name = r.Req<std::string>("Name");
    info->Description = r.Opt<std::string>("Description", {});
    info->ThemeColor = r.Req<td::Color>("ThemeColor");
    info->HighlightEnabled = r.Opt("HighlightEnabled", true);
    info->HighlightColor = r.Opt("HighlightColor", td::Color{0.8f, 0.8f, 0.8f, 1});
    info->HighlightSpeed = r.Opt("HighlightSpeed", 0.25f, 0.01f, 10.0f);
    const std::string ease = r.Opt<std::string>("HighlightEaseType", "easeInOutSine");
    if (!td::EaseFromName(ease, info->HighlightEaseType))
        r.Error("HighlightEaseType", "is no easing name (\"" + ease + "\")");
    info->powerIncreaseFactor = r.Req("powerIncreaseFactor", 0.01f, 100.0f);
    info->priceIncreaseFactor = r.Req("priceIncreaseFactor", 0.01f, 100.0f);
    info->basePower = r.Req("basePower", 0.0, 1e12);
    info->basePrice = r.Req("basePrice", 0.0, 1e12);
    r.RejectUnknownFields();
    return info;
}

bool read(td::ContentFile& file, UpgradeContent& out, std::vector<std::string>& errors) {
    td::JsonReader root = file.Root();
    std::vector<td::JsonReader> records = root.Records("items", "Name");
    td::JsonReader offline = root.OptRecord("offline");
    UpgradeContent next;
    if (offline.Present()) {
        next.minimumSecondsToShowPanel =
            offline.Opt<std::uint64_t>("minimumSecondsToShowPanel", 300, 0, 365ull * 24 * 3600);
        next.offlineAnimTime = offline.Opt("AnimTime", 2.0f, 0.1f, 10.0f);
        offline.RejectUnknownFields();
    }
    root.RejectUnknownFields();
    std::set<int> ids;
    std::set<std::string> keys;
    for (td::JsonReader& r : records) {
        auto item = readItem(r);
        if (!ids.insert(item->Id).second) r.Error("Id", "is used by an earlier item");
        // Two items with one key would share a stored level, so raising one would overwrite the
        // level of the other.
        if (!keys.insert(item->SaveKey).second) r.Error("SaveKey", "is used by an earlier item");
        next.items.push_back(std::move(item));
    }
    // The caller's list may already hold problems from elsewhere, so success is judged by growth:
    // 2 before and 3 after means this file failed.
    const std::size_t before = errors.size();
    errors.insert(errors.end(), file.Errors().begin(), file.Errors().end());
    if (errors.size() != before) return false;
    out = std::move(next);
    return true;
}

} // namespace

bool UpgradeContent::Load(const std::string& path, std::vector<std::string>& errors) {
    td::ContentFile file = td::ContentFile::Load(path);
    return read(file, *this, errors);
}

bool UpgradeContent::Parse(std::string_view name, std::string_view text, std::vector<std::string>& errors) {
    td::ContentFile file = td::ContentFile::Parse(std::string(name), text);
    return read(file, *this, errors);
}

VaryPromoteGroup UpgradeContent::MakeGroup() const {
    VaryPromoteGroup group;
    for (const auto& info : items)
        group.Add(UpgradeUserDetail(info));
    return group;
}

} // namespace CorvidGames::Upgrade
