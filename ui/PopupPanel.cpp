/*
 * Builds the shared popup frame under the given object: a stretched card, a header band along its
 * top, and the title and close button inside that header. Only the header and the button are
 * handed back, the button without a click handler.
 */
#include "ui/PopupPanel.h"
#include "engine/render/SpriteFactory.h"

namespace CorvidGames::Popup {

using td::Color;

PopupPanel BuildPopupPanel(td::SceneObject* o, const char* title, const PopupPanelStyle& style) {
    td::UiImage* panel = td::UiBuild::NewImage(o, "Panel", Color::Hex(0x1B1F33), {}, 56);
    panel->GetRect()->Stretch();
    panel->SetShadow(Color{0, 0, 0, 0.55f}, {0, -22}, 44);

    PopupPanel p;
    p.header = td::UiBuild::NewImage(o, "Header", Color::Hex(0x6C5CE7), {}, 56);
    // Anchored across the full top edge with the pivot there too, so the width follows the card
    // and headerHeight extends downwards.
    p.header->GetRect()->SetAnchors({0, 1}, {1, 1});
    p.header->GetRect()->SetPivot({0.5f, 1});
    p.header->GetRect()->SetSizeDelta({0, style.headerHeight});
    p.header->GetRect()->SetAnchoredPosition({0, 0});
    p.header->SetRoundCorners(td::UiImage::TopLeft | td::UiImage::TopRight);
    p.header->SetGradient(Color::Hex(0x4B3DC4));
    td::UiText* t =
        td::UiBuild::NewText(&p.header->Object(), "Title", title, style.titleSize, td::FontFace::Heavy);
    t->GetRect()->Stretch(style.titleLeft, style.titleBottom, style.titleRight, style.titleTop);
    t->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    t->SetWrap(false);

    p.close = td::UiBuild::NewButton(&p.header->Object(), "Close", "", {96, 96}, Color{1, 1, 1, 0.2f});
    p.close->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-90, -style.closeDrop}, {96, 96});
    td::UiImage* x = td::UiBuild::NewImage(&p.close->Object(), "X", Color::White(), {44, 44});
    x->SetSprite(td::SpriteFactory::Instance().Get("icon_close"));
    x->SetPreserveAspect(true);
    // The icon covers the button's middle; without this it could take the press meant for the
    // button.
    x->SetRaycastTarget(false);
    return p;
}

} // namespace CorvidGames::Popup
