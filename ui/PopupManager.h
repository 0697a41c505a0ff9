#pragma once
// Shows popups: parents each one under the common container, pops it in with a
// scale tween, and keeps one shared backdrop (blurred still of the game or a
// dark veil) behind all open popups, removed when the last one closes.
#include "engine/core/Routine.h"
#include "framework/MonoSingleton.h"
#include "ui/PopupBackgroundType.h"
#include "ui/PopupBase.h"
#include <string>
#include <vector>

namespace td {
class SceneObject;
class UiImage;
} // namespace td

namespace CorvidGames::Popup {

class PopupManager : public MonoSingleton<PopupManager> {
public:
    // Scene settings.
    td::SceneObject* parent = nullptr;
    td::UiImage* blurImage = nullptr;      // full-screen blurred still; carries a BlurOnce
    td::UiImage* darkBackground = nullptr; // full-screen dark veil
    PopupBackgroundType bgType = PopupBackgroundType::WithDarkBG;

    // Shown and not yet closed, in showing order (a popup counts from Show on, also during its delay).
    std::vector<PopupBase*> activePopups;

    // Shows a popup its caller has just created from its template.
    void Show(PopupBase* popup, float delay);
    void ShowDarkBackground(float duration);
    void ShowBlur(float duration);

    bool IsOpen(const PopupBase* popup) const;

    // The game's own popup layer (the one the menus and the run show their popups on),
    // whichever other layers (shop, forms, leaderboard) exist beside it.
    static PopupManager* Instance();
    static void SetMain(PopupManager* manager);

    // Every screen layer has its manager; these look across all of them.
    // The popup drawn on top that is not on its way out, or null.
    static PopupBase* Topmost();
    // Whether any layer shows a popup (cheap enough for every frame: allocates nothing).
    static bool AnyOpen();
    // The --open names of the popups open now, from the bottom one up.
    static std::vector<std::string> OpenScreenNames();
    // The sort order of the canvas this manager's popups are drawn on.
    int DrawOrder() const;
    // Called when a popup starts its closing animation: when it is the last one open,
    // the dark backdrop fades out over the same time (a popup opened meanwhile brings it back).
    void FadeBackdropWith(const PopupBase* closing, float duration);

protected:
    // Declares its own creation handler: found through Instance only. Every manager joins the
    // list of layers the back key and the run report look through.
    void Awake() override;
    void OnDestroy() override;

private:
    td::Routine Opening(PopupBase* popup, float delay);
    void HideBackdrop();
    void ReviveBackdrop();
};

} // namespace CorvidGames::Popup
