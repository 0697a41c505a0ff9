#pragma once
// What the car's lesson asks of the hint panels: show one of the three hints or hide
// them. The panel installs itself while it exists; until then the hints are silent.
class TutorialHints {
public:
    virtual ~TutorialHints() = default;
    virtual void ShowTapAndHold() {}
    virtual void ShowHold() {}
    virtual void ShowRelease() {}
    virtual void Hide() {}

    // The installed panel, or one that shows nothing.
    static TutorialHints& Current();
    // nullptr makes the hints silent again.
    static void Install(TutorialHints* hints);
    static bool IsInstalled(const TutorialHints* hints);
};
