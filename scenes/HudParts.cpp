/*
 * Wraps the UiBuild factories so that HUD pictures and captions do not take touches meant for the
 * button they sit on.
 */
#include "scenes/HudParts.h"
#include "engine/render/SpriteFactory.h"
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
    t->SetShadow(td::Color{0, 0, 0, 0.35f}, {0, -shadowDrop}, 3);
    return t;
}

// The sound hangs on pointer down, not on the click, so it plays at the press even if the finger
// then slides off.
void Clicks(td::UiButton* b) {
    b->onPointerDown.Add([] { SoundManager::PlaySound(AudioTypes::BtnClickDown); });
}

} // namespace hud
