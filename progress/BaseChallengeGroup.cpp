/*
 * Builds the ordered mission list from JSON, all or nothing. The three public loaders differ in
 * where the text comes from and meet in read, which fills a local list through readMission and
 * hands it over once the file has no errors. A bad field is recorded and reading goes on, so one
 * pass can report several problems.
 */
#include "progress/BaseChallengeGroup.h"
#include "common/StoredValue.h"
#include "engine/content/Assets.h"
#include "engine/content/Json.h"
#include "progress/ExactValueMission.h"
#include "progress/MaxValueMission.h"
#include <set>

namespace {

std::shared_ptr<BaseChallenge> readMission(td::JsonReader& r) {
    std::shared_ptr<BaseChallenge> m;
    // The result is the position in the list of names, so the case numbers must follow its order.
    // A record without a Kind gets 0, the plain mission.
    switch (r.OptChoice("Kind", {"Base", "MaxValue", "ExactValue"}, 0)) {
    case 1:
        m = std::make_shared<MaxValueMission>();
        break;
    case 2:
        m = std::make_shared<ExactValueMission>();
        break;
    default:
        m = std::make_shared<BaseChallenge>();
        break;
    }
    m->Name = r.Req<std::string>("Name");
    m->Description = r.Req<std::string>("Description");
    // The position of the name is cast straight to the enum: this list must keep the order of
    // MissionsType, or missions would be fed by the wrong events.
    m->Type = static_cast<MissionsType>(
        r.ReqChoice("Type", {"Score", "TotalPerfects", "MaxConsecPerfectCount", "ConsecInitialPerfects",
                             "TimesEnteredFever", "Crashes", "RubiesCollected"}));
    m->IsPersistent = r.Opt("IsPersistent", false);
    m->IsAdditive = r.Opt("IsAdditive", true);
    m->Target = r.Req("Target", 1, 1000000);
    m->SaveKey = r.Req<std::string>("SaveKey");
    if (std::string why; r.Has("SaveKey") && !IsUsableStoredKey(m->SaveKey, why)) r.Error("SaveKey", why);
    m->Reward = r.Req("Reward", 0, 1000000);
    if (m->Description.empty()) r.Error("Description", "must not be empty");
    r.RejectUnknownFields();
    return m;
}

bool read(td::ContentFile& file, BaseChallengeGroup& out, std::vector<std::string>& errors) {
    td::JsonReader root = file.Root();
    std::vector<td::JsonReader> records = root.Records("missions", "Name");
    BaseChallengeGroup list;
    std::set<std::string> keys;
    for (td::JsonReader& r : records) {
        std::shared_ptr<BaseChallenge> m = readMission(r);
        // Two missions with one key would share progress and flags. Empty keys are not compared.
        if (!m->SaveKey.empty() && !keys.insert(m->SaveKey).second)
            r.Error("SaveKey", "\"" + m->SaveKey + "\" is already the key of an earlier mission");
        list.Add(std::move(m));
    }
    // The count is judged only in a file with no other error.
    if (root.Present() && file.Ok() && list.Count() < BaseChallengeGroup::MinimumCount)
        root.Error("missions", "holds " + std::to_string(list.Count()) + " missions; at least " +
                                   std::to_string(BaseChallengeGroup::MinimumCount) +
                                   " are needed (missions 30, 40 and 50 award cars)");
    root.RejectUnknownFields();
    // Appended before the test below, so a refused file still delivers its messages.
    errors.insert(errors.end(), file.Errors().begin(), file.Errors().end());
    if (!file.Ok()) return false;
    out = std::move(list);
    return true;
}

} // namespace

bool BaseChallengeGroup::Load(BaseChallengeGroup& out, std::vector<std::string>& errors) {
    return LoadFile(td::AssetPath(MissionsFile), out, errors);
}

bool BaseChallengeGroup::LoadFile(const std::string& path, BaseChallengeGroup& out,
                                  std::vector<std::string>& errors) {
    td::ContentFile file = td::ContentFile::Load(path);
    return read(file, out, errors);
}

bool BaseChallengeGroup::Parse(std::string name, std::string_view text, BaseChallengeGroup& out,
                               std::vector<std::string>& errors) {
    td::ContentFile file = td::ContentFile::Parse(std::move(name), text);
    return read(file, out, errors);
}
