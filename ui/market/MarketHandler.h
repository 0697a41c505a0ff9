#pragma once
// One tab of the market (cars or road skins): builds its row of items from the
// catalogue, keeps every item's action current, scrolls the row to the
// selected item, and on the cars tab sells a random coin car.
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "framework/VexBehaviour.h"
#include <vector>

namespace td {
class ScrollView;
class SceneObject;
} // namespace td
class MarketCarItem;
class MarketRoadItem;
class RubyBonusButton;
class UnlockRandomButton;
struct GameSettings;

class MarketHandler : public CorvidGames::VexBehaviour {
public:
    static constexpr const char* MARKER_CAR_TAB_SHOW = "marker_car_tab_show";
    static constexpr const char* MARKER_ROAD_TAB_SHOW = "marker_road_tab_show";
    static constexpr const char* MARKET_RANDOM_CLICK = "market_random_click";
    static constexpr const char* MARKET_CLOSE = "market_close";
    static constexpr int TABCAR = 0;
    static constexpr int TABROAD = 1;
    static constexpr float kScrollTime = 0.5f;

    int currentType = TABCAR;
    td::SceneObject* contentTransform = nullptr;
    td::SceneObject* headerTab = nullptr;
    std::vector<MarketCarItem*> marketButtons;
    std::vector<MarketRoadItem*> marketRoadButtons;
    td::Prefab marketButtonTemplate;
    td::Prefab marketRoadButtonTemplate;
    RubyBonusButton* rubyBonusButton = nullptr;
    UnlockRandomButton* unlockRandomButton = nullptr;
    td::SceneObject* carParams = nullptr;
    // The row's scroll view; its own object's when not set before the first frame.
    td::ScrollView* scrollRect = nullptr;
    const GameSettings* settings = nullptr;

    void InitializeUI();
    void UpdateUI();
    void ScrollToSelected();
    void UnlockRandomPressed();
    void ClickTab(int tab);
    // The scroll sequence: to item `scrollTo` (cars, by Id; below 0 the selected one).
    void HandleScroll(bool withAnim, int scrollTo = -1);

    // Where the row rests with item p of `count` in view: 0 the left end, 1 the right end.
    static float ScrollTarget(int p, int count);
    // The row position of the car whose Id is `id`; -1 when none.
    int RowOfCar(int id) const;

    void Start() override;
    void OnEnable() override { UpdateUI(); }
    // What the random unlock costs now.
    int RandomPrice() const;

private:
    td::Routine Scroll(bool withAnim, int p, int count);
    bool tabChosen_ = false;
};
