/*
 * Builds the widgets for the end of a run and returns handles to the EndGameScript, the resume
 * countdown and the animated badge. The countdown and the badge go on a canvas made here, while
 * the game-over panel goes into the popup layer passed in, or into one made on that canvas. The
 * helpers build the continue offer and the bonus button as children of the panel and return their
 * components, which BuildEndGameHud stores in the EndGameScript with the other widgets. The
 * countdown, the badge and the panel are all built inactive: this code lays out and wires, and
 * showing them is left to others.
 */
#include "scenes/EndGameHud.h"
#include "common/GameSettings.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "feedback/NewBestAnimationBehaviour.h"
#include "scenes/HudParts.h"
#include "ui/ContinuePanel.h"
#include "ui/EndGameScript.h"
#include "ui/PopupManager.h"
#include "ui/RubyBonusButton.h"
#include "ui/SoundManager.h"

using td::Color;
using td::FontFace;
using td::SceneObject;
using td::UiBuild;
using td::Vec2;

namespace {

using hud::Clicks;
using hud::Icon;

using hud::Text;

using namespace hud::palette;

// A big button with an icon on the left of its label.
td::UiButton* IconButton(SceneObject* parent, const char* name, const char* label, const char* icon,
                         Vec2 size, Color fill, float fontSize) {
    // The button's own label is left empty; a separate text is added below so that it can be inset
    // past the icon.
    td::UiButton* b = UiBuild::NewButton(parent, name, "", size, fill);
    Clicks(b);
    SceneObject* o = &b->Object();
    // Sizes follow the button's height. At a height of 150 the disc is 99 across and starts 30
    // from the left edge, so it ends at 129, and the icon inside it is 54.
    td::UiImage* disc =
        UiBuild::NewImage(o, "IconDisc", Color{1, 1, 1, 0.22f}, {size.y * 0.66f, size.y * 0.66f});
    disc->SetSprite(td::UiArt::Disc());
    disc->SetRaycastTarget(false);
    disc->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {size.y * 0.2f, 0}, {size.y * 0.66f, size.y * 0.66f});
    Icon(&disc->Object(), "Icon", icon, Color::White(), {size.y * 0.36f, size.y * 0.36f});
    td::UiText* t = Text(o, "Label", label, fontSize, FontFace::Title, Color::White(), size);
    // At a height of 150 the text box runs from 112.5 past the left edge to 30 short of the right
    // one. A new height moves disc, icon and text together, but the font size has to be chosen by
    // the caller.
    t->GetRect()->Stretch(size.y * 0.75f, 0, size.y * 0.2f, 0);
    return b;
}

// "NEW BEST!" in a gold ribbon that pops, pulses, and hides itself when its animation ends. It sits
// over the caption under the run's score, which keeps saying so once the badge has gone.
SceneObject* NewBestBadge(SceneObject* parent) {
    td::UiImage* pill = UiBuild::NewImage(parent, "NewBestBadge", kGold, {520, 120}, 60);
    pill->SetRaycastTarget(false);
    pill->SetShadow(Color{0.45f, 0.28f, 0, 0.55f}, {0, -8}, 10);
    // Hung from the top edge but pivoted on its centre, so the scale keys below grow and shrink it
    // in place.
    pill->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -302}, {520, 120});
    Icon(&pill->Object(), "Star", "icon_star", Color::White(), {72, 72})
        ->GetRect()
        ->SetAnchoredPosition({-190, 2});
    td::UiText* t = Text(&pill->Object(), "Label", "gameover.new_best", 70, FontFace::Heavy,
                         Color::Hex(0x5A3200), {380, 120});
    t->ClearShadow();
    t->GetRect()->SetAnchoredPosition({40, 0});
    auto* anim = pill->Object().AddComponent<td::Animator>();
    td::AnimationClip clip;
    // Pops to 1.15 in 0.3 seconds, settles at 1 by 0.45, swells twice to 1.08 with 0.9 seconds
    // between the peaks, then shrinks to nothing at 2.5 seconds.
    clip.Key(td::AnimProperty::Scale, 0, 0)
        .Key(td::AnimProperty::Scale, 0.3f, 1.15f, td::Ease::OutBack)
        .Key(td::AnimProperty::Scale, 0.45f, 1, td::Ease::InOutSine)
        .Key(td::AnimProperty::Scale, 0.9f, 1.08f, td::Ease::InOutSine)
        .Key(td::AnimProperty::Scale, 1.35f, 1, td::Ease::InOutSine)
        .Key(td::AnimProperty::Scale, 1.8f, 1.08f, td::Ease::InOutSine)
        .Key(td::AnimProperty::Scale, 2.25f, 1, td::Ease::InOutSine)
        .Key(td::AnimProperty::Scale, 2.5f, 0, td::Ease::InBack);
    anim->AddState("NewBest", std::move(clip));
    // Has no clip of its own: it is the state to arrive in once NewBest has played, so the pop
    // doesn't start over.
    anim->AddState("Done");
    anim->AddTransition("NewBest", "Done").AfterExitTime(1);
    pill->Object().AddComponent<NewBestAnimationBehaviour>();
    pill->Object().SetActive(false);
    return &pill->Object();
}

// Builds the offer hidden, with its widgets and times already in the ContinuePanel, so the caller
// only has to keep the pointer and switch it on.
ContinuePanel* BuildContinue(SceneObject* parent, const GameSettings& settings) {
    td::UiRect* root = UiBuild::NewStretched(parent, "ContinuePanel");
    SceneObject* o = &root->Object();
    // Sits on the root, above both the card and the no-thanks button, so one alpha covers the
    // whole offer.
    o->AddComponent<td::UiGroup>();

    td::UiImage* card = UiBuild::NewImage(o, "Card", kCard, {860, 760}, 56);
    card->SetShadow(Color{0, 0, 0, 0.45f}, {0, -14}, 30);
    card->GetRect()->SetAnchoredPosition({0, -250});
    SceneObject* c = &card->Object();
    Text(c, "Title", "continue.title", 84, FontFace::Heavy, Color::White(), {760, 110})
        ->GetRect()
        ->SetAnchoredPosition({0, 290});

    // The ring empties as the offer runs out; the video picture sits in its middle.
    td::UiImage* track = UiBuild::NewImage(c, "RingTrack", Color{1, 1, 1, 0.12f}, {300, 300});
    track->SetSprite(td::UiArt::Ring());
    track->SetRaycastTarget(false);
    track->GetRect()->SetAnchoredPosition({0, 60});
    // Same sprite and size as the track it lies on, so the faint track shows through wherever the
    // radial fill has emptied the gold.
    td::UiImage* ring = UiBuild::NewImage(&track->Object(), "CountdownRing", kGold, {300, 300});
    ring->SetSprite(td::UiArt::Ring());
    ring->SetFillMethod(td::FillMethod::Radial360);
    ring->SetRaycastTarget(false);
    // 200 across inside a ring of 300, which leaves 50 on each side for the ring to show.
    td::UiImage* disc = UiBuild::NewImage(&track->Object(), "CountdownImage", kOrange, {200, 200});
    disc->SetSprite(td::UiArt::Disc());
    disc->SetRaycastTarget(false);
    disc->SetShadow(Color{0.4f, 0.2f, 0, 0.5f}, {0, -6}, 10);
    Icon(&disc->Object(), "Video", "icon_play", Color::White(), {96, 96})
        ->GetRect()
        ->SetAnchoredPosition({8, 0});

    td::UiButton* watch =
        IconButton(c, "ContinueButton", "continue.button", "icon_play", {600, 150}, kGreen, 66);
    watch->GetRect()->SetAnchoredPosition({0, -230});

    // A child of the root, not of the card, because it stands below it: the card's bottom edge is
    // at -250 - 380 = -630 and this button's top at -740 + 55 = -685. Its fill has zero alpha, so
    // only the label is seen.
    td::UiButton* no = UiBuild::NewButton(o, "NoThanksButton", "continue.no_thanks", {420, 110},
                                          Color{1, 1, 1, 0.0f}, Color{1, 1, 1, 0.85f}, 50);
    Clicks(no);
    no->GetRect()->SetAnchoredPosition({0, -740});
    if (td::UiText* l = UiBuild::LabelOf(no)) l->SetFont(FontFace::BodyBold);

    auto* panel = o->AddComponent<ContinuePanel>();
    panel->continueButton = watch;
    panel->noThanksButton = no;
    panel->countdownRing = ring;
    panel->countdownImage = &disc->Object();
    panel->ContinueTime = settings.ContinueTime;
    panel->NoThanksRevealTime = settings.NoThanksRevealTime;
    // Comes after the assignments above, so the panel already holds its widgets and times when
    // this runs.
    panel->ResetImages();
    o->SetActive(false);
    return panel;
}

// The button and its RubyBonusButton component share one object, so switching that object off
// hides the offer and stops its taps together.
RubyBonusButton* BuildBonus(SceneObject* parent, const GameSettings& settings) {
    td::UiButton* b = UiBuild::NewButton(parent, "RubyBonusButton", "", {560, 140}, kOrange);
    Clicks(b);
    b->GetRect()->SetAnchoredPosition({0, -170});
    SceneObject* o = &b->Object();
    td::UiImage* video = Icon(o, "Video", "icon_play", Color::White(), {60, 60});
    video->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {44, 0}, {60, 60});
    Text(o, "Caption", "gameover.get", 60, FontFace::Title, Color{1, 1, 1, 0.92f}, {140, 140})
        ->GetRect()
        ->SetAnchoredPosition({-80, 0});
    td::UiText* amount = Text(o, "Amount", "20", 80, FontFace::Title, Color::White(), {200, 140});
    // Left-aligned so the digits start at a fixed place whatever their number: 105 - 100 = 5, just
    // past the caption's box, which ends at -10.
    amount->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    amount->GetRect()->SetAnchoredPosition({105, 2});
    td::UiImage* coin = Icon(o, "Coin", "coin", Color::White(), {92, 92});
    coin->GetRect()->SetAnchoredPosition({200, 0});
    // The pulsing "FREE" tag on the button's corner.
    td::UiImage* tag = UiBuild::NewImage(o, "FreeIcon", Color::Hex(0xFF4757), {150, 64}, 32);
    tag->SetRaycastTarget(false);
    // Centred 40 left of and 4 below the top right corner, so a tag of 150 by 64 sticks out 35 to
    // the right and 28 above the button.
    tag->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-40, -4}, {150, 64});
    Text(&tag->Object(), "Label", "common.free", 40, FontFace::Title, Color::White(), {150, 64})
        ->ClearShadow();
    tag->Object().AddComponent<FreeIconButton>();

    auto* bonus = o->AddComponent<RubyBonusButton>();
    bonus->bonusAmountText = amount;
    bonus->BonusRubyButtonIncrease = settings.BonusRubyButtonIncrease;
    // Replaces the "20" given above, so the number on the button matches the amount stored in the
    // component.
    amount->SetText(std::to_string(settings.BonusRubyButtonIncrease));
    b->onClick.Add([bonus] { bonus->OnTap(); });
    o->SetActive(false);
    return bonus;
}

} // namespace

EndGameHud BuildEndGameHud(td::Engine& e, const GameSettings& settings,
                           CorvidGames::Popup::PopupManager* layer, int sortOrder) {
    EndGameHud hud;
    // At the default order of 20 this canvas lies over the coin counter (10) and the economy's
    // popup canvas (6).
    td::Canvas* canvas = UiBuild::NewCanvas(e, "EndGameCanvas", sortOrder);
    SceneObject* root = &canvas->Object();

    // The 3-2-1 of a resumed run, over the road.
    td::UiText* count = Text(root, "ResumeCountdown", "3", 300, FontFace::Heavy, Color::White(), {600, 360});
    count->SetShadow(Color{0, 0, 0, 0.45f}, {0, -12}, 8);
    count->GetRect()->SetAnchoredPosition({0, -560});
    count->Object().SetActive(false);
    hud.resumeCountdown = count;
    hud.newBestBadge = NewBestBadge(root);

    // A layer counts only when it has both a parent and a veil, as both are used below. Otherwise
    // the local pointer moves to a new layer and the caller's object is left as it was. The new
    // one is not made the main PopupManager here.
    if (!layer || !layer->parent || !layer->darkBackground) {
        // A popup layer of its own: the dark veil, then the popups over it.
        td::UiImage* dark = UiBuild::NewImage(root, "DarkBackdrop", Color::Hex(0x0B0D1A), {});
        dark->GetRect()->Stretch();
        dark->Object().SetActive(false);
        // Created after the countdown and the badge on the same canvas, so in this case the popups
        // are drawn over those two.
        td::UiRect* popups = UiBuild::NewStretched(root, "Popups");
        layer = e.CreateObject("PopupManager", root)->AddComponent<CorvidGames::Popup::PopupManager>();
        layer->parent = &popups->Object();
        layer->darkBackground = dark;
        layer->bgType = CorvidGames::Popup::PopupBackgroundType::WithDarkBG;
    }
    // Read after the fallback, so it is set whichever layer is in use.
    td::UiImage* dark = layer->darkBackground;

    // The game-over panel over the popup layer's veil, light enough to leave the wreck in view.
    td::UiRect* holder = UiBuild::NewStretched(layer->parent, "EndGame");
    // The script sits on the holder, which stays on, and not on the panel, which is switched off
    // at the end of this function. Moving it onto the panel would switch it off as well.
    auto* end = holder->Object().AddComponent<EndGameScript>();
    td::UiRect* panelRect = UiBuild::NewStretched(&holder->Object(), "Panel");
    SceneObject* panel = &panelRect->Object();

    td::UiImage* card = UiBuild::NewImage(panel, "ScoreCard", kCard, {820, 600}, 56);
    card->SetShadow(Color{0, 0, 0, 0.45f}, {0, -14}, 30);
    card->GetRect()->SetAnchoredPosition({0, 520});
    SceneObject* c = &card->Object();
    Text(c, "Caption", "gameover.score", 54, FontFace::Title, kMuted, {600, 70})
        ->GetRect()
        ->SetAnchoredPosition({0, 196});
    td::UiText* score = Text(c, "Score", "0", 260, FontFace::Heavy, Color::White(), {760, 280});
    score->GetRect()->SetAnchoredPosition({0, 40});
    // Wraps the pill, its star and both texts, so the script can show or hide the best score
    // through one object.
    td::UiRect* best = UiBuild::NewRect(c, "BestScoreGroup", {600, 110});
    best->SetAnchoredPosition({0, -200});
    td::UiImage* pill = UiBuild::NewImage(&best->Object(), "Pill", Color{1, 1, 1, 0.08f}, {460, 104}, 52);
    pill->SetRaycastTarget(false);
    Icon(&pill->Object(), "Star", "icon_star", kGold, {64, 64})->GetRect()->SetAnchoredPosition({-121, 2});
    Text(&pill->Object(), "Caption", "gameover.best", 50, FontFace::Title, kGold, {160, 104})
        ->GetRect()
        ->SetAnchoredPosition({-18, 0});
    td::UiText* bestText =
        Text(&pill->Object(), "Best", "0", 66, FontFace::Title, Color::White(), {200, 104});
    bestText->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    bestText->GetRect()->SetAnchoredPosition({153, 0});
    // A run past the best gets a ribbon over the score card.
    td::UiImage* ribbon = UiBuild::NewImage(c, "NewBestRibbon", kGold, {360, 84}, 42);
    ribbon->SetRaycastTarget(false);
    ribbon->SetShadow(Color{0.45f, 0.28f, 0, 0.5f}, {0, -6}, 8);
    ribbon->GetRect()->SetAnchoredPosition({0, 318});
    Text(&ribbon->Object(), "Label", "gameover.new_best_ribbon", 54, FontFace::Heavy, Color::Hex(0x5A3200),
         {360, 84})
        ->ClearShadow();
    ribbon->Object().SetActive(false);

    // The offer shares its space with the widgets built after it: its card spans -630 to 130 in
    // height, across the bonus button at -170 and the retry row at -420. Showing them at the same
    // time would make them overlap, with the later ones drawn on top.
    ContinuePanel* cont = BuildContinue(panel, settings);
    RubyBonusButton* bonus = BuildBonus(panel, settings);
    // What the run picked up, under the score card.
    td::UiImage* coinsPill = UiBuild::NewImage(panel, "RunCoins", Color{0, 0, 0, 0.35f}, {420, 104}, 52);
    coinsPill->SetRaycastTarget(false);
    coinsPill->GetRect()->SetAnchoredPosition({0, 110});
    Icon(&coinsPill->Object(), "Coin", "coin", Color::White(), {76, 76})
        ->GetRect()
        ->SetAnchoredPosition({-100, 0});
    td::UiText* runCoins = Text(&coinsPill->Object(), "Amount", "+0", 66, FontFace::Title, kGold, {220, 104});
    // Keeps the start of the amount fixed at 60 - 110 = -50, 12 past the coin's right edge at -62,
    // so a longer number grows to the right, away from the coin.
    runCoins->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    runCoins->GetRect()->SetAnchoredPosition({60, 0});

    // RETRY drives on at once; HOME goes back to the menu.
    td::UiButton* retry =
        IconButton(panel, "RetryButton", "common.retry", "icon_arrow", {500, 170}, kBlue, 80);
    // Together with HOME this makes one centred row: HOME covers -345 to -175 and RETRY -155 to
    // 345, a gap of 20. Changing either width means moving both.
    retry->GetRect()->SetAnchoredPosition({95, -420});
    td::UiButton* home = UiBuild::NewButton(panel, "HomeButton", "", {170, 170}, Color::Hex(0x3A4272));
    Clicks(home);
    home->GetRect()->SetAnchoredPosition({-260, -420});
    Icon(&home->Object(), "Icon", "icon_home", Color::White(), {96, 96});
    td::UiText* unlock =
        Text(panel, "LevelModeUnlock", "gameover.levels_unlocked", 60, FontFace::Heavy, kGold, {900, 90});
    unlock->GetRect()->SetAnchoredPosition({0, -640});
    unlock->Object().SetActive(false);

    end->panel = panel;
    // The veil is shared with the popup manager, which holds the same image as darkBackground, so
    // a change made by one is seen by the other.
    end->backdrop = dark;
    end->currentScoreText = score;
    end->bestScoreText = bestText;
    end->bestScoreGroup = &best->Object();
    end->levelModeUnlock = unlock;
    end->retryButton = &retry->Object();
    end->homeButton = &home->Object();
    end->runCoinsText = runCoins;
    end->runCoinsGroup = &coinsPill->Object();
    end->rubyBonusButton = bonus;
    end->continuePanel = cont;
    // Two different widgets go by this name: the script gets the ribbon on the score card, while
    // hud.newBestBadge is the animated badge on the canvas over the road.
    end->newBestBadge = &ribbon->Object();
    end->BonusRubyButtonShowPlayAmount = settings.BonusRubyButtonShowPlayAmount;
    // Transparent as well as inactive, so switching the panel on shows nothing until its alpha is
    // raised, and a fade can start without a flash.
    panel->AddComponent<td::UiGroup>()->SetAlpha(0);
    panel->SetActive(false);
    hud.endGame = end;
    return hud;
}
