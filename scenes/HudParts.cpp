/*
 * Builds the small pieces the HUD screens share and paints the two white icons of the run's
 * buttons. RegisterHudSprites stores the paint functions in the sprite table under a key, and Icon
 * later looks a picture up by that key, so the strings on both sides have to match.
 * BuildPauseButton puts Icon and Clicks together on a canvas of its own.
 */
#include "scenes/HudParts.h"
#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"
#include "ui/PopupPause.h"
#include "ui/SoundManager.h"

namespace hud {

td::UiImage* Icon(td::SceneObject* parent, const char* name, const char* key, td::Color c, td::Vec2 size) {
    td::UiImage* img = td::UiBuild::NewImage(parent, name, c, size);
    img->SetSprite(td::SpriteFactory::Instance().Get(key));
    img->SetPreserveAspect(true);
    img->SetRaycastTarget(false);
    return img;
}

td::UiText* Text(td::SceneObject* parent, const char* name, std::string_view text, float size,
                 td::FontFace face, td::Color c, td::Vec2 box, float shadowDrop) {
    td::UiText* t = td::UiBuild::NewText(parent, name, text, size, face, c, box);
    t->SetWrap(false);
    t->SetRaycastTarget(false);
    // The drop is given as a positive distance and negated here, because y runs up in the UI,
    // unlike in the painter.
    t->SetShadow(td::Color{0, 0, 0, 0.35f}, {0, -shadowDrop}, 3);
    return t;
}

void Clicks(td::UiButton* b) {
    b->onPointerDown.Add([] { SoundManager::PlaySound(AudioTypes::BtnClickDown); });
}

namespace {
void PaintHome(td::Painter& p) {
    const td::Vec2 c = p.Centre();
    const td::Color white = td::Color::White();
    // A roof over a body with a door (y runs down).
    p.Fill(td::Shape::Triangle(c + td::Vec2{-50, -4}, c + td::Vec2{50, -4}, c + td::Vec2{0, -46}, 6), white);
    p.Fill(td::Shape::RoundRect(c + td::Vec2{0, 18}, {72, 52}, 6), white);
    // Cut after the body is filled, or the fill would close it again. The door reaches y 46 and
    // the body y 44, so no sill is left.
    p.Erase(td::Shape::RoundRect(c + td::Vec2{0, 30}, {22, 32}, 4));
}
void PaintPause(td::Painter& p) {
    const td::Vec2 c = p.Centre();
    // Bars 22 wide, centred 18 either side of the middle, leave a gap of 14.
    p.Fill(td::Shape::RoundRect(c + td::Vec2{-18, 0}, {22, 80}, 6), td::Color::White());
    p.Fill(td::Shape::RoundRect(c + td::Vec2{18, 0}, {22, 80}, 6), td::Color::White());
}
} // namespace

void BuildPauseButton(td::Engine& e, int sortOrder) {
    td::Canvas* canvas = td::UiBuild::NewCanvas(e, "PauseButton", sortOrder);
    td::UiButton* b =
        td::UiBuild::NewButton(&canvas->Object(), "PauseButton", "", {118, 118}, td::Color{0, 0, 0, 0.35f});
    // Placed by its centre: the right edge ends 41 units from the screen's side.
    b->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-100, -94}, {118, 118});
    Clicks(b);
    Icon(&b->Object(), "Icon", "icon_pause", td::Color::White(), {62, 62});
    canvas->Object().AddComponent<RunPauseButton>()->button = b;
}

void RegisterHudSprites() {
    td::SpriteLayout layout;
    layout.w = layout.h = 128;
    layout.pixelsPerUnit = 128;
    td::SpriteFactory::Register("icon_home", layout, PaintHome);
    td::SpriteFactory::Register("icon_pause", layout, PaintPause);
}

} // namespace hud
