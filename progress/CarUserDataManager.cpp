/*
 * Holds the player's selected car and road skin together with a few stored counters, and turns the
 * selections into catalogue records. At start-up the base class starts first, then both choices
 * are read from the preferences and checked against the catalogues. Record lookups share one
 * bounds check followed by a cast to the wanted type, so callers must be ready for null.
 */
#include "progress/CarUserDataManager.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "market/CarSetup.h"
#include "market/RoadAttrs.h"
#include <string>

namespace {

// The pointer is borrowed: the group keeps ownership of the record. Valid positions run from 0 to
// Count() - 1, so with five records index 5 is logged and gives null. The catalogue name serves
// only the log text.
SkinSetup* recordAt(CarVaryGroup& group, int index, const char* catalogue) {
    if (index < 0 || index >= group.Count()) {
        td::Log::Error(std::string("CarUserDataManager: ") + catalogue + " index " + std::to_string(index) +
                       " is outside the catalogue of " + std::to_string(group.Count()));
        return nullptr;
    }
    return group[index].get();
}

} // namespace

CarUserDataManager* CarUserDataManager::Instance() {
    return dynamic_cast<CarUserDataManager*>(VexUserDataManager::Instance());
}

void CarUserDataManager::Start() {
    VexUserDataManager::Start();
    auto& prefs = td::Prefs::Current();
    SetSelectedCarIndex(prefs.GetInt(CarPrefsValue, kDefaultCarIndex));
    SetSelectedRoadIndex(prefs.GetInt(RoadPrefsValue, kDefaultRoadIndex));
    // Must follow the two setters, because it judges the values they have just put in place.
    CheckSelections();
}

// An empty catalogue is not judged at all, so the stored choice survives when no records are set.
// Cars and road skins are checked independently, and one bad choice leaves the other untouched.
bool CarUserDataManager::CheckSelections() {
    bool valid = true;
    if (carDetails.Count() > 0) {
        bool found = false;
        // Cars are matched by Id rather than by position. Null entries and records of another type
        // fail the cast and are passed over.
        for (const auto& r : carDetails)
            if (auto* c = dynamic_cast<const CarSetup*>(r.get()); c && c->Id == SelectedCarIndex())
                found = true;
        if (!found) {
            // Logged before the setter runs, so that the message still shows the rejected value.
            td::Log::Warning("CarUserDataManager: the stored car " + std::to_string(SelectedCarIndex()) +
                             " is not in the catalogue; the default car " + std::to_string(kDefaultCarIndex) +
                             " is selected instead");
            SetSelectedCarIndex(kDefaultCarIndex);
            valid = false;
        }
    }
    // Road skins are checked by position: with three skins, 0 to 2 are kept and 3 falls back to
    // the default.
    if (roadDetails.Count() > 0 && (SelectedRoadIndex() < 0 || SelectedRoadIndex() >= roadDetails.Count())) {
        td::Log::Warning("CarUserDataManager: the stored road skin " + std::to_string(SelectedRoadIndex()) +
                         " is not in the catalogue; the default road skin " +
                         std::to_string(kDefaultRoadIndex) + " is selected instead");
        SetSelectedRoadIndex(kDefaultRoadIndex);
        valid = false;
    }
    return valid;
}

int CarUserDataManager::PlayCounter() {
    return playCounter.Get();
}

void CarUserDataManager::SetPlayCounter(int value) {
    playCounter.Set(value);
}

int CarUserDataManager::TutorialShowCounter() {
    return tutorialShowCount.Get();
}

void CarUserDataManager::SetTutorialShowCounter(int value) {
    tutorialShowCount.Set(value);
}

bool CarUserDataManager::IsTutorialShown() {
    return isTutorialShown.Get();
}

bool CarUserDataManager::IsSoundDisabled() {
    // Sound counts as off only when the stored int is 0.
    return soundSetting.Get() == 0;
}

void CarUserDataManager::SetIsSoundDisabled(bool value) {
    // Writes the same 0 that IsSoundDisabled tests for, so the two must change together.
    soundSetting.Set(value ? 0 : 1);
}

int CarUserDataManager::SelectedCarIndex() {
    return selectedCarIndex.Get();
}

void CarUserDataManager::SetSelectedCarIndex(int value) {
    selectedCarIndex.Set(value);
}

int CarUserDataManager::SelectedRoadIndex() {
    return selectedRoadIndex.Get();
}

void CarUserDataManager::SetSelectedRoadIndex(int value) {
    selectedRoadIndex.Set(value);
}

CarSetup* CarUserDataManager::GetCar(int index) {
    return dynamic_cast<CarSetup*>(recordAt(carDetails, index, "car"));
}

void CarUserDataManager::UnlockCar(int index) {
    // A bad index is logged by the lookup and unlocks nothing.
    if (CarSetup* car = GetCar(index)) car->SetIsUnlocked(true);
}

CarSetup* CarUserDataManager::GetCurrentCarSetup() {
    // Uses the selection as a position although CheckSelections matches it by Id; this holds only
    // while each car's Id equals its place in the catalogue.
    return GetCar(SelectedCarIndex());
}

RoadAttrs* CarUserDataManager::GetCurrentRoadSetup() {
    return dynamic_cast<RoadAttrs*>(recordAt(roadDetails, SelectedRoadIndex(), "road skin"));
}
