#pragma once
// The hints of the first-curves lesson: one of three panels at a time, faded in
// and out through the panel's group on real time, so the fades finish while
// the game is frozen. The car's lesson routine decides which one shows.
#include "car/TutorialHints.h"
#include "framework/VexBehaviour.h"

namespace td {
class SceneObject;
class UiGroup;
} // namespace td

class Tutorial : public CorvidGames::VexBehaviour, public TutorialHints {
public:
    enum class Hint { None, TapAndHold, Hold, Release };
    static constexpr float kFadeTime = 0.25f;

    td::SceneObject* tapAndHold = nullptr;
    td::SceneObject* hold = nullptr;
    td::SceneObject* release = nullptr;
    td::UiGroup* _cg = nullptr;
    td::UiGroup* cg() const { return _cg; }

    void ShowTapAndHold() override;
    void ShowHold() override;
    void ShowRelease() override;
    void Hide() override;
    void ResetPanels();
    void FadeIn();
    void FadeOut();
    void OnFadeUpdate(float val);

    // The hint last asked for (None once hidden, even while its fade is still running).
    Hint Current() const { return current_; }

    void Awake() override;
    void OnDestroy() override;

private:
    void Show(td::SceneObject* panel, Hint hint);
    Hint current_ = Hint::None;
};
