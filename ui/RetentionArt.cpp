/*
 * Builds the shared pieces of the retention popups and returns the handles their callers fill in
 * or wire up. BuildFrame lays out the panel and header, and BuildScrollWell fits a scrolling area
 * below a header of the same height, so both should be given the same headerHeight. The car
 * pictures are painted separately, once per program run.
 */
#include "ui/RetentionArt.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "progress/CarUserDataManager.h"
#include "ui/CataloguePreviews.h"

using namespace td;

namespace RetentionArt {

UiImage* Icon(SceneObject* parent, std::string_view name, std::string_view sprite, Color c, Vec2 size) {
    UiImage* img = UiBuild::NewImage(parent, name, c, size);
    img->SetSprite(SpriteFactory::Instance().Get(sprite));
    img->SetPreserveAspect(true);
    // Icons sit on top of buttons, so they must not catch the clicks meant for them.
    img->SetRaycastTarget(false);
    return img;
}

void Place(UiRect* r, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    r->Place(anchor, pivot, pos, size);
}

Frame BuildFrame(SceneObject* root, std::string_view title, std::string_view subtitle, float headerHeight) {
    Frame f;
    UiImage* panel = UiBuild::NewImage(root, "Panel", kPanel, {}, 56);
    panel->GetRect()->Stretch();
    panel->SetShadow(Color{0, 0, 0, 0.55f}, {0, -22}, 44);

    UiImage* header = UiBuild::NewImage(root, "Header", kHeader, {}, 56);
    header->GetRect()->SetAnchors({0, 1}, {1, 1});
    header->GetRect()->SetPivot({0.5f, 1});
    header->GetRect()->SetSizeDelta({0, headerHeight});
    header->GetRect()->SetAnchoredPosition({0, 0});
    header->SetRoundCorners(UiImage::TopLeft | UiImage::TopRight);
    header->SetGradient(Color::Hex(0x4B3DC4));
    f.title = UiBuild::NewText(&header->Object(), "Title", title, 84, FontFace::Heavy);
    f.title->GetRect()->SetAnchors({0, 1}, {1, 1});
    // Offsets are measured from the header's top edge: the title fills 40 to 136 below it, and the
    // subtitle follows from 136 to 196. A header lower than 196 would let the subtitle hang out of
    // the band.
    f.title->GetRect()->SetOffsetMin({60, -136});
    f.title->GetRect()->SetOffsetMax({-160, -40});
    f.title->SetAlignment(HAlign::Left, VAlign::Middle);
    f.title->SetWrap(false);
    f.title->SetShadow(Color{0.05f, 0.02f, 0.2f, 0.4f}, {0, -5}, 1);
    f.subtitle =
        UiBuild::NewText(&header->Object(), "Subtitle", subtitle, 36, FontFace::Body, Color{1, 1, 1, 0.85f});
    f.subtitle->GetRect()->SetAnchors({0, 1}, {1, 1});
    f.subtitle->GetRect()->SetOffsetMin({62, -196});
    f.subtitle->GetRect()->SetOffsetMax({-60, -136});
    f.subtitle->SetAlignment(HAlign::Left, VAlign::Middle);
    f.subtitle->SetWrap(false);

    f.close = UiBuild::NewButton(&header->Object(), "Close", "", {96, 96}, Color{1, 1, 1, 0.2f});
    // Centred 88 from the top and right edges, the button reaches 136 both ways. That clears the
    // title's right inset of 160 and ends where the subtitle begins, so the subtitle can run on
    // beneath it.
    Place(f.close->GetRect(), {1, 1}, {0.5f, 0.5f}, {-88, -88}, {96, 96});
    Icon(&f.close->Object(), "X", "icon_close", Color::White(), {44, 44});
    return f;
}

ScrollWell BuildScrollWell(SceneObject* root, std::string_view name, Color fill, float headerHeight) {
    ScrollWell w;
    w.well = UiBuild::NewImage(root, name, fill, {}, 36);
    // The top inset is the header plus a gap of 20; the other sides keep 24.
    w.well->GetRect()->Stretch(24, 24, 24, headerHeight + 20);
    w.scroll = w.well->Object().AddComponent<ScrollView>();
    UiRect* viewport = UiBuild::NewStretched(&w.well->Object(), "Viewport", 0, 10, 0, 10);
    // Clips rows that scroll past the viewport, which is inset by 10 at top and bottom.
    viewport->Object().AddComponent<UiMask>();
    UiRect* content = UiBuild::NewRect(&viewport->Object(), "Content", {0, 0});
    content->SetAnchors({0, 1}, {1, 1});
    // With the pivot on the top edge, added height extends downwards and the first row stays in
    // place. The height starts at 0.
    content->SetPivot({0.5f, 1});
    content->SetSizeDelta({0, 0});
    w.scroll->SetContent(content);
    w.scroll->SetViewport(viewport);
    w.content = &content->Object();
    return w;
}

void EnsureCarPictures() {
    static bool painted = false;
    if (painted) return;
    CarUserDataManager* u = CarUserDataManager::Instance();
    if (!u) return;
    // Set only once the user data exists, so a call that comes too early leaves the painting to a
    // later one. Details changed after that are not repainted.
    painted = true;
    PaintCataloguePreviews(u->carDetails, u->roadDetails);
}

} // namespace RetentionArt
