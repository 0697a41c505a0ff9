#include "scenes/LevelHud.h"
#include "engine/core/Engine.h"
#include "engine/render/Painter.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include <cmath>

using td::Color;
using td::UiBuild;
using td::Vec2;

namespace {

void PaintStopwatch(td::Painter& p) {
    const Vec2 c{64, 72};
    p.Shadow(td::Shape::Circle(c, 46), 8, {0, 4}, Color{0, 0, 0, 0.35f});
    // The crown and the side button.
    p.Fill(td::Shape::RoundRect({64, 18}, {26, 14}, 4), Color::Hex(0xFFD43B));
    p.Fill(td::Shape::RoundRect({64, 28}, {12, 12}, 2), Color::Hex(0xE0A800));
    p.Fill(td::Shape::RoundRect({104, 34}, {14, 10}, 3, 45), Color::Hex(0xE0A800));
    p.Fill(td::Shape::Circle(c, 46), Color::Hex(0xFFD43B));
    p.Fill(td::Shape::Circle(c, 36), Color::Hex(0xFFF8E0));
    // Marks at the quarters and the hand at a little before the top.
    for (int k = 0; k < 4; ++k) {
        const float a = k * 1.5707963f;
        const Vec2 dir{std::cos(a), std::sin(a)};
        p.Fill(td::Shape::Segment(c + dir * 27, c + dir * 32, 2.5f), Color::Hex(0x3A2A00));
    }
    p.Fill(td::Shape::Segment(c, c + Vec2{-12, -22}, 4), Color::Hex(0xE63946));
    p.Fill(td::Shape::Circle(c, 6), Color::Hex(0x3A2A00));
}

// A dark pill at the top right with an icon at its left end and a figure in the rest.
// The level's plates are tinted warm, so they never read as the coin balance opposite.
td::SceneObject* Plate(td::SceneObject* root, const char* name, const char* icon, td::UiText*& text) {
    td::UiImage* pill = UiBuild::NewImage(root, name, Color{0.36f, 0.16f, 0.02f, 0.62f}, {}, 46);
    // Left of the pause button.
    pill->GetRect()->Place({1, 1}, {1, 1}, {-180, -48}, {300, 92});
    pill->SetRaycastTarget(false);
    pill->SetShadow(Color{0, 0, 0, 0.25f}, {0, -6}, 14);
    td::UiImage* image = UiBuild::NewImage(&pill->Object(), "Icon", Color::White(), {96, 96});
    image->SetSprite(td::SpriteFactory::Instance().Get(icon));
    image->SetPreserveAspect(true);
    image->SetRaycastTarget(false);
    image->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {10, 0}, {96, 96});
    text = UiBuild::NewText(&pill->Object(), "Figure", "0", 60, td::FontFace::Title);
    text->GetRect()->SetPivot({1, 0.5f});
    text->GetRect()->Stretch(70, 0, 30, 4);
    text->SetAlignment(td::HAlign::Right, td::VAlign::Middle);
    text->SetWrap(false);
    text->SetRaycastTarget(false);
    text->SetShadow(Color{0, 0, 0, 0.35f}, {0, -4}, 2);
    pill->Object().SetActive(false);
    return &pill->Object();
}

} // namespace

void RegisterLevelHudSprites() {
    td::SpriteLayout layout;
    layout.w = layout.h = 128;
    layout.pixelsPerUnit = 128;
    td::SpriteFactory::Register("icon_stopwatch", layout, PaintStopwatch);
}

LevelHud BuildLevelHud(td::Engine& e, int sortOrder) {
    LevelHud hud;
    td::SceneObject* root = &UiBuild::NewCanvas(e, "LevelHud", sortOrder)->Object();
    hud.timerGroup = Plate(root, "Timer", "icon_stopwatch", hud.timerText);
    hud.collectedGroup = Plate(root, "Collected", "coin", hud.collectedText);
    return hud;
}
