#pragma once
// The settings rows every player may need: the language the game speaks (a button that
// steps through the languages on offer, each named in its own language) and the comfort
// switches "Reduce flashing" and "Screen shake". Each choice is stored and applies at once.
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include <functional>
#include <string>

namespace td {
class SceneObject;
class UiButton;
class UiImage;
class UiRect;
class UiText;
} // namespace td

namespace CorvidGames {

class PlayerOptionRows : public td::Component {
public:
    // The form's own colours, so the rows read as part of it.
    struct Look {
        td::Color ink, muted, line, on, off, button;
    };
    // Builds the rows into a form's body, the first one `top` units below its top edge, laid out
    // like the form's other switches (a label, its state under it, the switch on the right);
    // answers the height they take.
    static float Build(td::SceneObject* body, float top, const Look& look);

    struct Switch {
        td::UiButton* button = nullptr;
        td::UiImage* track = nullptr;
        td::UiRect* knob = nullptr;
        td::UiText* state = nullptr;
    };
    // One switch row in `look`: a label, its state under it and the switch on the right, `y` units
    // from the body's top edge. The settings form builds its own switches with it too.
    static Switch BuildSwitch(td::SceneObject* body, const std::string& name, const char* label, float y,
                              const Look& look);

    td::UiButton* languageButton = nullptr;
    td::UiText* languageName = nullptr;
    Switch reduceFlashing, screenShake;

    void NextLanguage();
    void ToggleReduceFlashing();
    void ToggleScreenShake();
    // Shows the stored state of every row.
    void Refresh();

    // The language differs from the one the form opened with: the screens built before must be
    // built again to speak it.
    bool LanguageChanged() const;

    void OnEnable() override;

private:
    void Show(Switch& s, bool on) const;
    Look look_{};
    std::string openedWith_;
};

} // namespace CorvidGames
