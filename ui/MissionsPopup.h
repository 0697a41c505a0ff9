#pragma once
// The missions list: every mission as a numbered row, scrolled to the active one,
// where completed missions are claimed and the active one can be skipped; a car
// sequence plays when a mission that awards a car is claimed or skipped.
#include "engine/core/Routine.h"
#include "ui/PopupBase.h"
#include <vector>

class MissionButton;
namespace td {
class ScrollView;
class SceneObject;
class UiImage;
class UiText;
} // namespace td

class MissionsPopup : public CorvidGames::Popup::PopupBase {
public:
    std::string ScreenName() const override { return "missions"; }
    static constexpr const char* MISSION_SHOW = "mission_show";
    static constexpr const char* MISSION_SHOW_FINISH = "mission_show_finish";
    static constexpr const char* MISSION_CLOSE = "mission_close";

    td::SceneObject* redParticle = nullptr; // the glow behind the won car
    td::SceneObject *carUnlockedPanel = nullptr, *carUnlockedText = nullptr, *back = nullptr,
                    *carGroup = nullptr;
    td::SceneObject *redLightCar = nullptr, *normalCar = nullptr;
    td::UiImage *carImage = nullptr, *carShadowImage = nullptr, *redLightCarImage = nullptr;
    td::SceneObject* missionsList = nullptr;
    td::ScrollView* scroll = nullptr;
    td::UiText* subtitle = nullptr;
    td::SceneObject* nullMissionButton = nullptr;
    std::vector<MissionButton*> buttons;

    // Makes the popup's objects under `parent` (the popup's template).
    static MissionsPopup* Create(td::SceneObject* parent);
    // Creates, shows and initialises the popup as the menu does; null when the scene lacks what it needs.
    static MissionsPopup* Open();

    void Init(float delay);
    void UpdateButtons();
    void ScrollToNewMission();
    void CloseButtonPressed();
    void StartCarSequence(int missionNumber);

    // The list's vertical position (1 top, 0 bottom) that shows mission `active` of `count`.
    static float ScrollPositionFor(int active, int count);
    // The first of the seven rows that pop in.
    static int FirstPopRow(int active, int count);

    void Start() override;

private:
    td::Routine ScrollAndPop(float delay);
    td::Routine CarSequence(int missionNumber);
    float activePosition() const;
    void LayOutRows();
    float pendingDelay_ = -1;
};
