#pragma once
// The look the menu's popups share (the game's one popup style): a rounded dark card
// with a violet header band, its title on the left and a round close button on the right.
#include "engine/ui/UiBuild.h"

namespace CorvidGames::Popup {

struct PopupPanelStyle {
    float headerHeight = 180;
    float titleSize = 80;
    // The title's insets inside the header.
    float titleLeft = 56, titleBottom = 20, titleRight = 160, titleTop = 20;
    // The close button's centre below the card's top edge.
    float closeDrop = 90;
};

struct PopupPanel {
    td::UiImage* header = nullptr;
    td::UiButton* close = nullptr;
};

// Adds the card, header, title and close button to `root`, filling it. Title texts and extra
// captions go on the header; the close button's click is the caller's.
PopupPanel BuildPopupPanel(td::SceneObject* root, const char* title, const PopupPanelStyle& style = {});

} // namespace CorvidGames::Popup
