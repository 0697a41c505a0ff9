#pragma once
// The level list: a scrolling column of numbered level buttons winding down a
// painted map, each showing the level's best stars or a lock, scrolled so the
// level being played is in view. Tapping a level opens its start dialog.
#include "engine/core/Routine.h"
#include "ui/PopupBase.h"
#include <vector>

class LevelButton;
namespace td {
class ScrollView;
class SceneObject;
class UiText;
} // namespace td

namespace CorvidGames {
// What the level factory keeps of the level list it last opened.
class LevelPopupBase {
public:
    virtual ~LevelPopupBase() = default;
};
} // namespace CorvidGames

class LevelPopup : public CorvidGames::Popup::PopupBase, public CorvidGames::LevelPopupBase {
public:
    std::string ScreenName() const override { return "levels"; }
    td::SceneObject* levelsList = nullptr;
    // Makes a button when the pool has none left.
    td::SceneObject* (*emptyLevelButton)(td::SceneObject* parent) = nullptr;
    td::ScrollView* scroll = nullptr;
    td::UiText* subtitle = nullptr;
    std::vector<LevelButton*> buttons; // index = level index

    static LevelPopup* Create(td::SceneObject* parent);
    // Creates, shows and initialises the list as the menu does and registers it with the level
    // factory; null when the scene lacks what it needs.
    static LevelPopup* Open();

    void Init();
    LevelButton* GetLevelParams(int level);
    void OnScrollUpdate(float val);
    void CloseButtonPressed();

    // The list's vertical position (1 top, 0 bottom) that shows level `current` of `count`.
    static float ScrollPositionFor(int current, int count);

    void Start() override;
    void OnDestroy() override;

private:
    td::Routine ScrollToCurrent();
    void LayOut();
    bool pendingInit_ = false;
};
