/*
 * Builds the pieces that the economy popups share: panel, header band, close button and coin
 * amount. The functions keep no state; each creates its elements under the given parent and
 * returns the element a caller goes on to change, leaving ownership with the scene. Decorations
 * are taken out of tap detection.
 */
#include "ui/economy/EconomyLook.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"

namespace CorvidGames::EconomyLook {

using namespace td;

// The radius of 56 is repeated in Header, so the band's top corners follow the panel's; change
// both together.
UiImage* Panel(SceneObject* parent, std::string_view name) {
    UiImage* panel = UiBuild::NewImage(parent, name, kPanel, {}, 56);
    panel->GetRect()->Stretch();
    panel->SetShadow(Color{0, 0, 0, 0.55f}, {0, -22}, 44);
    return panel;
}

UiImage* Header(SceneObject* parent, Color color, float height) {
    UiImage* header = UiBuild::NewImage(parent, "Header", color, {}, 56);
    // Anchored to both top corners with a width delta of 0, the band takes the parent's width, and
    // only the height is its own.
    header->GetRect()->SetAnchors({0, 1}, {1, 1});
    header->GetRect()->SetPivot({0.5f, 1});
    header->GetRect()->SetSizeDelta({0, height});
    header->GetRect()->SetAnchoredPosition({0, 0});
    header->SetRoundCorners(UiImage::TopLeft | UiImage::TopRight);
    // The gradient's second colour is the same hue at 85%, so a channel of 0.8 becomes 0.68.
    header->SetGradient(Color{color.r * 0.85f, color.g * 0.85f, color.b * 0.85f, 1});
    header->SetRaycastTarget(false);
    return header;
}

UiButton* CloseButton(SceneObject* parent) {
    UiButton* close = UiBuild::NewButton(parent, "Close", "", {96, 96}, Color{1, 1, 1, 0.22f});
    // The centre lies 80 in from the top and right edges, so the 96-wide button leaves a margin of
    // 32.
    close->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-80, -80}, {96, 96});
    UiImage* x = UiBuild::NewImage(&close->Object(), "X", Color::White(), {44, 44});
    x->SetSprite(SpriteFactory::Instance().Get("icon_close"));
    x->SetPreserveAspect(true);
    // The cross must not take the tap meant for the button beneath it.
    x->SetRaycastTarget(false);
    return close;
}

// Returns the number, not the box around it; to move the whole group, place the returned text's
// parent.
UiText* CoinAmount(SceneObject* parent, std::string_view name, float fontSize, Color color, Vec2 size) {
    UiRect* box = UiBuild::NewRect(parent, name, size);
    UiImage* coin =
        UiBuild::NewImage(&box->Object(), "Coin", Color::White(), {fontSize * 1.1f, fontSize * 1.1f});
    coin->SetSprite(SpriteFactory::Instance().Get("coin"));
    coin->SetPreserveAspect(true);
    coin->SetRaycastTarget(false);
    coin->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {0, 0}, {fontSize * 1.1f, fontSize * 1.1f});
    UiText* text = UiBuild::NewText(&box->Object(), "Value", "0", fontSize, FontFace::Title, color);
    // The text starts after the icon: at size 64 the coin is 70.4 wide and the number begins at
    // 83.2.
    text->GetRect()->Stretch(fontSize * 1.3f, 0, 0, 0);
    text->SetAlignment(HAlign::Left, VAlign::Middle);
    text->SetWrap(false);
    text->SetRaycastTarget(false);
    return text;
}

} // namespace CorvidGames::EconomyLook
