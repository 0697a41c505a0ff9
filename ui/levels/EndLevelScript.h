#pragma once
// The level-end panel: a second after the finish or the crash it fades in over
// the track with the medal cup, the medal's name, what the player achieved and
// the buttons to go on ("Next", or "RETRY") and to replay a passed level. A
// result that pays coins on a coin level, or the level's prize car, first opens
// the gift box over it.
//
// The component sits on a holder that stays active; `panel` is what shows.
#include "engine/core/Routine.h"
#include "engine/render/Sprite.h"
#include "framework/VexBehaviour.h"
#include "game/EndLevelPanel.h"
#include "levels/LevelTypes.h"
#include <vector>

class LevelConformPopup;
class LevelEndCollect;
namespace td {
class UiGroup;
class UiImage;
class UiText;
} // namespace td

class EndLevelScript : public CorvidGames::VexBehaviour, public IEndLevelPanel {
public:
    static constexpr const char* LEVEL_RETRY_BUTTON_CLICK = "level_retry_button_click";
    static constexpr const char* LEVEL_NEXT_BUTTON_CLICK = "level_next_button_click";

    // Scene references.
    LevelConformPopup* (*popupConform)(td::SceneObject* parent) = nullptr;
    td::SceneObject* panel = nullptr;
    td::UiImage* cupImage = nullptr;
    std::vector<td::SpritePtr> cupList; // no cup, bronze, silver, gold
    td::UiText* nextLevelText = nullptr;
    td::UiText* rateText = nullptr;
    td::UiText* scoreDiscription = nullptr;
    td::UiText* levelCaption = nullptr; // "LEVEL 5"
    td::UiImage* starsImage = nullptr;  // the stars the medal stands for
    td::SceneObject* nextLevelButton = nullptr;
    td::SceneObject* retryButton = nullptr;
    // Back to the menu.
    td::SceneObject* homeButton = nullptr;
    LevelEndCollect* levelEndCollect = nullptr;
    // The popup layer's dark veil, faded in behind the panel (may be null).
    td::UiImage* backdrop = nullptr;
    float backdropAlpha = 0.7f;

    CorvidGames::LevelEndResult result;
    CorvidGames::BaseLevel level;

    void ShowEndRoutine(const CorvidGames::LevelEndResult& result,
                        const CorvidGames::BaseLevel& baseLevel) override;
    void RetryButtonPressed();
    void RetryPressed();
    void HomePressed();

    // The cup of a medal code: 1 gold, 2 silver, 3 bronze, anything else none (index into cupList).
    static int CupIndex(int rate);
    // Stars a medal code stands for.
    static int StarsOf(int rate);
    // Whether the result opens the gift box.
    static bool OpensCollect(const CorvidGames::LevelEndResult& result, const CorvidGames::BaseLevel& level);

    bool IsShowing() const { return showing_; }
    td::UiGroup* cg();

private:
    td::Routine EndRoutine();
    void WireButtons();
    void OnFadeUpdate(float val);

    td::UiGroup* _cg = nullptr;
    bool showing_ = false;
    bool pressed_ = false;
    bool wired_ = false;
    bool dialogOpen_ = false;
};
