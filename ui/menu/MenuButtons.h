#pragma once
// The main menu over the game scene before a run: two side columns and a bottom
// row of buttons that slide in, open the game's screens and carry small badges;
// the floating logo; the top bar; the scroll feedback of scrolling lists.
#include "engine/core/Math.h"
#include "framework/VexBehaviour.h"
#include <functional>
#include <string>
#include <vector>

namespace td {
class ScrollView;
class SceneObject;
class SpriteRenderer;
class TextRenderer;
class UiButton;
class UiImage;
class UiRect;
class UiText;
} // namespace td

namespace CorvidGames::Economy {
class Currency;
}

class MenuButtonItem : public CorvidGames::VexBehaviour {
public:
    static constexpr float kMoveTime = 0.2f;
    // Bottom row heights: the first three positions, the two mode buttons, and out of sight.
    static constexpr float kBottomLowY = 150, kBottomHighY = 290, kBottomHiddenY = -400;

    int position = 0;
    td::UiText* levelText = nullptr;
    td::UiText* levelTitle = nullptr;
    td::UiText* unlockCondition = nullptr;
    td::SceneObject* lockLevel = nullptr;
    td::SceneObject* checkImage = nullptr;
    td::SceneObject* notificationIcon = nullptr;
    td::UiButton* button = nullptr;
    // The level-mode button's unlock animation; it ends by calling OnLevelHide.
    std::function<void(MenuButtonItem&)> unlockAnimation;

    void Show(float delay, float destX);
    void Hide(float delay, float destX);
    void ShowBottomButton(float delay, int position);
    void HideBottomButton(float delay);
    void ShowNotification();
    void HideNotification();
    bool IsNotiShow() const;
    void EnableChecked(bool on);
    void HideUnlock(bool isHide);
    void EnableButton();
    void DisableButton();
    void ShowLevelText();
    void ShowLevelTitle();
    void OnComplete();
    void HideLevelAnim();
    void OnLevelHide();

    void Start() override;

private:
    void MoveTo(td::Vec2 to, float delay, bool outBack, bool thenComplete);
    td::UiRect* Rect();
};

class MenuButtons : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* ENDLESS_CLICK = "endless_click";
    static constexpr const char* LEVELMODE_CLICK = "level_mode_click";
    static constexpr const char* MARKET_CLICK = "market_click";
    static constexpr const char* MISSION_CLICK = "mission_click";
    static constexpr const char* RANK_CLICK = "rank_click";
    static constexpr int kMarketBadgeCoins = 1000;

    // Where the side columns rest and go: index 2 holds the number and its title.
    struct ColumnPlaces {
        float itemShown, numberShown, itemHidden, numberHidden;
    };
    ColumnPlaces left{60, 300, -300, -300};
    ColumnPlaces right{-60, -300, 300, 300};

    std::vector<MenuButtonItem*> leftButtons;
    std::vector<MenuButtonItem*> rightButtons;
    std::vector<MenuButtonItem*> bottomButtons; // by position; 0 holds none
    MenuButtonItem* feedbackMenuButton = nullptr;
    CorvidGames::Economy::Currency* currency = nullptr;
    // Unclaimed missions (the missions badge); none when the missions are not in the game.
    std::function<int()> unclaimedMissions;

    void EndlessModeButtonPressed();
    void ClickLevels();
    void OnCarMarketButtonTap();
    void OnMissonsButtonTap();
    void ClickSetting();
    void ClickFeedback();
    void OnLeaderboardButtonTap();
    void OnUpgradesButtonTap();
    void OnDailyButtonTap();
    void OnReviewButtonTap();
    void Close();
    void CheckLevelStatus();
    void UpdateFeedbackNoti();
    void UpdateMarketNoti();

    MenuButtonItem* Bottom(int position) const;

    void Start() override;
    void OnDestroy() override;

private:
    unsigned currencyListener_ = 0;
};

// The title floats: down 0.2 and back, 3 s each way.
class Logo : public CorvidGames::VexBehaviour {
public:
    td::SpriteRenderer* sprite = nullptr;
    void Start() override;
};

// A selection tick and the scroll sound each time a list has moved further than its sensitivity.
class ScrollHapticController : public CorvidGames::VexBehaviour {
public:
    td::ScrollView* scrollRect = nullptr;
    float sensitivity = 10;
    td::Vec2 lastHapticTriggeredPos{0, 0};

    // Gives every scrolling list under root its controller, once.
    static void AddToScrollViews(td::SceneObject* root);
    void OnScrollValueChanged(td::Vec2 value);
    void Start() override;
    int Ticks() const { return ticks_; }

private:
    int ticks_ = 0;
};

// The top bar: the coin balance, the best score and the bar from the start point to the next goal.
class TopPanel : public CorvidGames::VexBehaviour {
public:
    td::UiRect* barRect = nullptr;
    td::UiRect* currentPointBg = nullptr;
    td::UiText* currentPointText = nullptr;
    td::UiText* highscoreText = nullptr;
    td::UiText* totalCurrency = nullptr;
    td::UiText* destinationText = nullptr;
    td::UiText* startPointText = nullptr;
    float barWidth = 600;
    int startPoint = 0;
    int destinationPoint = 11;
    int currentPoint = 0;

    void UpdateBar(float duration);
    void Start() override;
};
