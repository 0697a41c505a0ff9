#pragma once
// Sets the main camera's background colour, at once or with a one-second fade,
// darkened by the fever dial: at dial 0 the colour is unchanged, at dial 1 its
// brightness is 0.3. The dial is read only when a colour is written, so a
// moving dial changes nothing until the next colour update.
#include "engine/core/Math.h"
#include "engine/core/SmallFunction.h"
#include "framework/VexBehaviour.h"

class BackgroundHandler : public CorvidGames::VexBehaviour {
public:
    void ChangeBackgroundColor(td::Color color, bool withFade);
    void OnColorUpdate(td::Color color);

    // The colour written for a colour and a fever dial (0..1).
    static td::Color Darkened(td::Color color, float feverDial);

    // Where the fever dial is read: the run's dial unless a source is set here
    // (scenes without a game manager, such as previews, read 0).
    static void SetFeverDialSource(td::SmallFunction<float()> source) { feverSource() = std::move(source); }
    static float CurrentFeverDial();

private:
    static td::SmallFunction<float()>& feverSource();
};
