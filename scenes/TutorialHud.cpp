/*
 * HintCard lays out one card from its texts and accent colour, and BuildTutorialHud calls it three
 * times under one canvas root. That root also carries the UiGroup and the Tutorial component,
 * which gets the group and the three cards as pointers. No card is hidden or picked while
 * building, so showing the right one at the right moment is left to the component.
 */
#include "scenes/TutorialHud.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "game/Tutorial.h"

using td::Color;
using td::UiBuild;
using td::Vec2;

namespace {

// A card low on the screen, under the car: a ring that stands for the finger, a headline and a line.
td::SceneObject* HintCard(td::SceneObject* parent, const char* name, const char* headline, const char* line,
                          Color accent, bool filledRing) {
    td::UiRect* card = UiBuild::NewRect(parent, name, {860, 330});
    // Anchor and pivot at the bottom centre put the card's lower edge 110 above the bottom of the
    // canvas. All three cards get this same place, so they cover each other when more than one is
    // active.
    card->Place({0.5f, 0}, {0.5f, 0}, {0, 110}, {860, 300});

    td::UiImage* back = UiBuild::NewImage(&card->Object(), "Back", Color{0.03f, 0.03f, 0.1f, 0.72f}, {}, 48);
    back->GetRect()->Stretch();
    back->SetRaycastTarget(false);
    back->SetShadow(Color{0, 0, 0, 0.3f}, {0, -8}, 18);

    td::UiImage* ring = UiBuild::NewImage(&card->Object(), "Finger", accent, {150, 150});
    ring->SetSprite(td::SpriteFactory::Instance().Get(filledRing ? "circle" : "ring"));
    ring->SetPreserveAspect(true);
    ring->SetRaycastTarget(false);
    ring->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {130, 0}, {150, 150});
    // The ring breathes on real time, so it moves while the game stands still.
    td::Tween::Scale(&ring->Object(), td::Vec3{1.15f, 1.15f, 1}, 0.6f)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong, -1)
        .SetIgnoreTimeScale();

    td::UiText* head =
        UiBuild::NewText(&card->Object(), "Headline", headline, 84, td::FontFace::Heavy, accent);
    // The text starts at 250 to stay clear of the ring: its centre is at 130, and at the full
    // scale of 1.15 its half width is about 86, so it reaches to about 216.
    head->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {250, 52}, {580, 110});
    head->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    head->SetWrap(false);
    head->SetRaycastTarget(false);
    head->SetShadow(Color{0, 0, 0, 0.4f}, {0, -4}, 2);

    td::UiText* sub =
        UiBuild::NewText(&card->Object(), "Line", line, 42, td::FontFace::BodyBold, Color::White());
    sub->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {250, -56}, {580, 110});
    sub->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    sub->SetRaycastTarget(false);
    return &card->Object();
}

} // namespace

Tutorial* BuildTutorialHud(td::Engine& e, int sortOrder) {
    td::Canvas* canvas = UiBuild::NewCanvas(e, "Tutorial", sortOrder);
    td::SceneObject* root = &canvas->Object();
    auto* group = root->AddComponent<td::UiGroup>();
    // The hints never catch a touch: the whole screen is the player's to hold.
    group->SetBlocksRaycasts(false);
    group->SetInteractable(false);
    const Color yellow = Color::Hex(0xFFD43B);
    td::SceneObject* tapAndHold =
        HintCard(root, "TapAndHold", "tutorial.hold_title", "tutorial.hold_line", yellow, false);
    td::SceneObject* hold = HintCard(root, "Hold", "tutorial.keep_title", "tutorial.keep_line", yellow, true);
    td::SceneObject* release = HintCard(root, "Release", "tutorial.release_title", "tutorial.release_line",
                                        Color::Hex(0x5CFFB0), false);
    auto* tutorial = root->AddComponent<Tutorial>();
    // These pointers are the component's link to the cards, so a new card needs a field of its own
    // there.
    tutorial->tapAndHold = tapAndHold;
    tutorial->hold = hold;
    tutorial->release = release;
    tutorial->_cg = group;
    return tutorial;
}
