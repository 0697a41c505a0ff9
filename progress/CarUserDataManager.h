#pragma once
// The game's one persistent store object: the base values plus the car and
// road-skin catalogues, the player's choice in each, and the counters that pace
// tutorials, rewards and sound. The rest of the game reaches it through Instance().
#include "framework/ObjectPooler.h"
#include "market/CarVaryGroup.h"
#include "progress/VexUserDataManager.h"

class CarSetup;
class RoadAttrs;

class CarUserDataManager : public VexUserDataManager {
public:
    static constexpr const char* PlayCounterKey = "CountOfGame";
    static constexpr const char* TutorialShownKey = "TutorialShown";
    static constexpr const char* TutorialShowCounterKey = "TutorialShowCounter";
    static constexpr const char* SoundSettingKey = "SoundSettingKey";
    static constexpr const char* CarPrefsValue = "GameCarIndex";
    // Declared with the pool, which reads it when it fills (it lies below the user data).
    static constexpr const char* RoadPrefsValue = CorvidGames::ObjectPooler::RoadPrefsValue;
    // A new player's car and road skin, and what a stored choice that is no longer in the
    // catalogue falls back to.
    static constexpr int kDefaultCarIndex = 4;
    static constexpr int kDefaultRoadIndex = 0;

    // The store singleton viewed as this class; null when the singleton is of another class.
    static CarUserDataManager* Instance();

    // Every car record (CarSetup) in catalogue order; a car's Id equals its position. Set in the scene.
    CarVaryGroup carDetails;
    // Every road skin record (RoadAttrs) in catalogue order. Set in the scene.
    CarVaryGroup roadDetails;

    // Runs started since the end-of-run bonus coin button was last offered or collected.
    int PlayCounter();
    void SetPlayCounter(int value);
    // Completed drift tutorials.
    int TutorialShowCounter();
    void SetTutorialShowCounter(int value);
    // Nothing writes it; the drift tutorial is offered only while it reads false.
    bool IsTutorialShown();
    // Stored inverted under "SoundSettingKey": 1 means sound on.
    bool IsSoundDisabled();
    void SetIsSoundDisabled(bool value);
    int SelectedCarIndex();
    void SetSelectedCarIndex(int value);
    int SelectedRoadIndex();
    void SetSelectedRoadIndex(int value);

    // The car record at position `index`; null (logged) outside the catalogue or for a non-car record.
    CarSetup* GetCar(int index);
    // Unlocks and stores the car at `index` (a Default car is always unlocked and stores nothing).
    void UnlockCar(int index);
    CarSetup* GetCurrentCarSetup();
    RoadAttrs* GetCurrentRoadSetup();

    void Start() override;
    // Puts a stored car or road skin that the catalogue no longer has back to the default, with a
    // warning; true when both choices were valid already.
    bool CheckSelections();

private:
    StoredValue<int> playCounter{PlayCounterKey, 0};
    StoredValue<bool> isTutorialShown{TutorialShownKey, false};
    StoredValue<int> tutorialShowCount{TutorialShowCounterKey, 0};
    StoredValue<int> selectedCarIndex{CarPrefsValue, kDefaultCarIndex};
    // 1 means sound on.
    StoredValue<int> soundSetting{SoundSettingKey, 1};
    StoredValue<int> selectedRoadIndex{RoadPrefsValue, kDefaultRoadIndex};
};
