/*
 * Builds the level-end panel, the gift box and the level map, and fills in the pointers through
 * which their scripts reach the nodes. BuildLevelScreens makes the map first, then the panel and
 * the box as siblings in the popup layer, and links the box to the panel's script. Panel and box
 * are both built hidden and fully transparent, and their ShowEndRoutine calls start the show.
 * RegisterLevelScreens adds openers that look up the live panel and the current level when they
 * are called and feed them a made-up result.
 */
#include "scenes/LevelScreens.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "framework/ObjectPooler.h"
#include "framework/ScreenDirectory.h"
#include "game/GameManager.h"
#include "levels/LevelFactory.h"
#include "levels/LevelManager.h"
#include "levels/LevelRules.h"
#include "scenes/HudParts.h"
#include "ui/PopupManager.h"
#include "ui/RubyBonusButton.h"
#include "ui/levels/EndLevelScript.h"
#include "ui/levels/LevelArt.h"
#include "ui/levels/LevelButton.h"
#include "ui/levels/LevelConformPopup.h"
#include "ui/levels/LevelEndCollect.h"
#include "ui/levels/LevelPopup.h"
#include "ui/levels/MapScript.h"

using CorvidGames::BaseLevel;
using CorvidGames::LevelEndResult;
using CorvidGames::LevelFactory;
using CorvidGames::LevelManager;
using td::Color;
using td::FontFace;
using td::SceneObject;
using td::UiBuild;
using td::Vec2;

namespace {

using hud::Clicks;
using hud::Icon;

using namespace hud::palette;

using hud::Text;

// Makes a pill-shaped button with a click sound, an optional icon on a disc at the left, and its
// own label. NewButton gets no caption, because the label is built separately below to have its
// own font, insets and shrink limit. Pass labelOut when a script has to change the caption later,
// as the Next button does.
td::UiButton* BigButton(SceneObject* parent, const char* name, const char* label, Vec2 size, Color fill,
                        Color lip, float fontSize, const char* icon = nullptr,
                        td::UiText** labelOut = nullptr) {
    td::UiButton* b = UiBuild::NewButton(parent, name, {}, size, fill);
    Clicks(b);
    if (auto* img = b->Object().GetComponent<td::UiImage>()) {
        img->SetCornerRadius(size.y / 2);
        img->SetGradient(lip);
        img->SetShadow(Color{0, 0, 0, 0.4f}, {0, -10}, 16);
    }
    // Label inset on the left, which stays 0 without an icon. All icon measures scale with the
    // height: the Retry button, 130 high, gets a disc about 81 wide starting 26 from the left
    // edge.
    float left = 0;
    if (icon) {
        td::UiImage* disc = UiBuild::NewImage(&b->Object(), "IconDisc", Color{1, 1, 1, 0.22f},
                                              {size.y * 0.62f, size.y * 0.62f});
        disc->SetSprite(td::UiArt::Disc());
        disc->SetRaycastTarget(false);
        disc->GetRect()->Place({0, 0.5f}, {0, 0.5f}, {size.y * 0.2f, 0}, {size.y * 0.62f, size.y * 0.62f});
        Icon(&disc->Object(), "Icon", icon, Color::White(), {size.y * 0.34f, size.y * 0.34f});
        left = size.y * 0.7f;
    }
    td::UiText* t = Text(&b->Object(), "Label", label, fontSize, FontFace::Heavy, Color::White(), size);
    // With an icon the insets are uneven, so the caption centres on the room beside the disc. For
    // Retry they are 91 on the left and 26 on the right, which moves the caption's middle about 32
    // to the right.
    t->GetRect()->Stretch(left, 0, icon ? size.y * 0.2f : 0, 0);
    // A long caption may shrink to 60% of its size, for example from 60 to 36.
    t->SetMinFontSize(fontSize * 0.6f);
    if (labelOut) *labelOut = t;
    return b;
}

// Builds one place for a prize car, hidden at first. The car's image is returned, and the node to
// switch on or off comes back through holder. Glow, shadow and car are added in that order so that
// each is drawn over the one before it.
td::UiImage* CarSlot(SceneObject* group, const char* name, SceneObject*& holder, Color glow,
                     td::UiImage** shadowOut = nullptr) {
    const Vec2 box{240, 420};
    td::UiRect* r = UiBuild::NewRect(group, name, box);
    holder = &r->Object();
    // A glow colour with zero alpha builds no glow node at all.
    if (glow.a > 0) Icon(holder, "Glow", "glow", glow, {560, 660});
    td::UiImage* shadow = Icon(holder, "CarShadow", "white", Color{0, 0, 0, 0.45f}, box);
    // Moved right and down from the car, which stays centred in the same box, so the shadow shows
    // along two sides.
    shadow->GetRect()->SetAnchoredPosition({14, -18});
    if (shadowOut) *shadowOut = shadow;
    td::UiImage* car = Icon(holder, "CarImage", "white", Color::White(), box);
    holder->SetActive(false);
    return car;
}

// The gift box over the level-end panel.
LevelEndCollect* BuildCollect(SceneObject* parent) {
    td::UiRect* root = UiBuild::NewStretched(parent, "LevelEndCollect");
    SceneObject* o = &root->Object();
    auto* collect = o->AddComponent<LevelEndCollect>();
    // The group hides the whole overlay by alpha, on top of the node being switched off at the end
    // of this function. Both have to be undone before anything shows.
    o->AddComponent<td::UiGroup>()->SetAlpha(0);
    td::UiImage* veil = UiBuild::NewImage(o, "Veil", Color{0.02f, 0.02f, 0.08f, 0.82f}, {});
    veil->GetRect()->Stretch();

    Text(o, "Title", "levelend.reward_title", 92, FontFace::Heavy, kGold, {900, 130})
        ->GetRect()
        ->SetAnchoredPosition({0, 600});
    Icon(o, "Glow", "glow", Color{1, 0.85f, 0.35f, 0.7f}, {900, 900})
        ->GetRect()
        ->SetAnchoredPosition({0, 200});
    td::UiImage* box = UiBuild::NewImage(o, "Box", Color::White(), {460, 460});
    box->SetSprite(LevelArt::GiftBox(false));
    box->SetPreserveAspect(true);
    box->SetRaycastTarget(false);
    box->GetRect()->SetAnchoredPosition({0, 200});
    auto* anim = box->Object().AddComponent<td::Animator>();
    // The short opening: the box jumps to 1.25 by 0.18, eases to 1.15 by 1.2 and shrinks to
    // nothing at 1.6.
    td::AnimationClip open;
    open.Key(td::AnimProperty::Scale, 0, 1)
        .Key(td::AnimProperty::Scale, 0.18f, 1.25f, td::Ease::OutBack)
        .Key(td::AnimProperty::Scale, 1.2f, 1.15f, td::Ease::InOutSine)
        .Key(td::AnimProperty::Scale, 1.6f, 0, td::Ease::InBack);
    // The opening used with a car: the box is held at 0.9 from 0.5 to 3.2 and is gone at 3.6,
    // which makes it 2 longer than the short one.
    td::AnimationClip openLong;
    openLong.Key(td::AnimProperty::Scale, 0, 1)
        .Key(td::AnimProperty::Scale, 0.18f, 1.2f, td::Ease::OutBack)
        .Key(td::AnimProperty::Scale, 0.5f, 0.9f, td::Ease::InOutSine)
        .Key(td::AnimProperty::Scale, 3.2f, 0.9f, td::Ease::Linear)
        .Key(td::AnimProperty::Scale, 3.6f, 0, td::Ease::InBack);
    anim->AddState("Idle");
    anim->AddState(LevelEndCollect::kOpenState, std::move(open));
    anim->AddState(LevelEndCollect::kOpenWithCarState, std::move(openLong));
    anim->AddState("Done");
    anim->SetEntryState("Idle");
    // Both openings move on to "Done" by exit time alone, while "Idle" has no transition out. The
    // box therefore stays shut until one of the opening states is played by name.
    anim->AddTransition(LevelEndCollect::kOpenState, "Done").AfterExitTime(1);
    anim->AddTransition(LevelEndCollect::kOpenWithCarState, "Done").AfterExitTime(1);
    box->Object().AddComponent<BaoxiangScript>()->levelEndCollect = collect;
    collect->boxImage = box;
    collect->boxAnimation = anim;

    td::UiText* amount = Text(o, "Reward", "+0", 120, FontFace::Heavy, Color::White(), {420, 150});
    amount->GetRect()->SetAnchoredPosition({-70, -150});
    amount->SetAlignment(td::HAlign::Right, td::VAlign::Middle);
    // The coin is a child of the amount and moves with it. The figure is right-aligned in a box
    // 420 wide, so its right edge is 210 from the middle; the coin, 110 wide at 280, starts at 225
    // and leaves a gap of 15 however many digits there are.
    Icon(&amount->Object(), "Coin", "coin", Color::White(), {110, 110})
        ->GetRect()
        ->SetAnchoredPosition({280, 0});
    collect->nextLevelText = amount;

    td::UiButton* dbl = UiBuild::NewButton(o, "DoubleCoinButton", "", {600, 150}, kOrange);
    Clicks(dbl);
    if (auto* img = dbl->Object().GetComponent<td::UiImage>()) {
        img->SetCornerRadius(75);
        img->SetShadow(Color{0, 0, 0, 0.4f}, {0, -10}, 16);
    }
    dbl->GetRect()->SetAnchoredPosition({0, -380});
    SceneObject* d = &dbl->Object();
    Icon(d, "Video", "icon_play", Color::White(), {60, 60})
        ->GetRect()
        ->Place({0, 0.5f}, {0, 0.5f}, {48, 0}, {60, 60});
    Text(d, "Caption", "levelend.double", 64, FontFace::Heavy, Color::White(), {120, 150})
        ->GetRect()
        ->SetAnchoredPosition({-110, 0});
    td::UiText* dblAmount = Text(d, "Amount", "0", 80, FontFace::Title, Color::White(), {220, 150});
    // Left-aligned, so the figure begins at the same place beside the caption whatever its length.
    dblAmount->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    dblAmount->GetRect()->SetAnchoredPosition({70, 2});
    Icon(d, "Coin", "coin", Color::White(), {92, 92})->GetRect()->SetAnchoredPosition({220, 0});
    // The amount is the level's doubled reward, written by the gift box, never the fixed bonus.
    auto* bonus = d->AddComponent<RubyBonusButton>();
    dbl->onClick.Add([bonus] { bonus->OnLevelTap(); });
    // Starts hidden, and the script gets the component below to reach it by.
    d->SetActive(false);
    collect->doubleCoinButton = bonus;
    collect->doubleAmountText = dblAmount;

    td::UiButton* take =
        BigButton(o, "CollectButton", "common.collect", {560, 160}, kGreen, Color::Hex(0x16A34A), 76);
    take->GetRect()->SetAnchoredPosition({0, -590});
    take->onClick.Add([collect] { collect->CollectButtonPressed(); });
    collect->collectButton = &take->Object();

    // The prize car, presented over the box.
    td::UiRect* panel = UiBuild::NewStretched(o, "CarUnlockedPanel");
    collect->carUnlockedPanel = &panel->Object();
    td::UiImage* back = UiBuild::NewImage(&panel->Object(), "Back", Color{0.03f, 0.03f, 0.1f, 0.85f}, {});
    back->GetRect()->Stretch();
    td::UiRect* group = UiBuild::NewRect(&panel->Object(), "CarGroup", {300, 420});
    group->SetAnchoredPosition({0, 120});
    collect->carGroup = &group->Object();
    // The normal slot is the only one that also hands out its shadow image; the other three keep
    // theirs private to the slot.
    collect->carImage = CarSlot(collect->carGroup, "NormalCar", collect->normalCar,
                                Color{1, 0.85f, 0.35f, 0.7f}, &collect->carShadowImage);
    collect->rainbowCarImage =
        CarSlot(collect->carGroup, "RainbowCar", collect->rainbowCar, Color{1, 1, 1, 0.6f});
    collect->motoCarImage =
        CarSlot(collect->carGroup, "MotoCar", collect->motoCar, Color{1, 0.62f, 0.1f, 0.6f});
    collect->lightCarImage =
        CarSlot(collect->carGroup, "LightCar", collect->lightCar, Color{0.55f, 0.9f, 1, 0.9f});
    td::UiText* caption =
        Text(&panel->Object(), "CarUnlockedText", "common.new_car", 80, FontFace::Heavy, kGold, {960, 130});
    caption->GetRect()->SetAnchoredPosition({0, -330});
    collect->carUnlockedText = &caption->Object();
    panel->Object().SetActive(false);
    o->SetActive(false);
    return collect;
}

// Builds the level-end card with its three buttons and returns the script that runs it. The script
// sits on the holder, which stays active, and only the Panel child is switched off, so hiding the
// panel does not switch off the script's own node.
EndLevelScript* BuildEndPanel(SceneObject* parent, td::UiImage* backdrop) {
    td::UiRect* holder = UiBuild::NewStretched(parent, "EndLevel");
    auto* end = holder->Object().AddComponent<EndLevelScript>();
    td::UiRect* panelRect = UiBuild::NewStretched(&holder->Object(), "Panel");
    SceneObject* panel = &panelRect->Object();

    td::UiImage* card = UiBuild::NewImage(panel, "Card", kCard, {860, 1060}, 56);
    card->SetShadow(Color{0, 0, 0, 0.45f}, {0, -14}, 30);
    card->GetRect()->SetAnchoredPosition({0, 260});
    card->SetRaycastTarget(false);
    SceneObject* c = &card->Object();
    td::UiImage* band = UiBuild::NewImage(c, "Band", Color::Hex(0x6C5CE7), {}, 56);
    // Anchored to both top corners with a width delta of 0, the band takes the card's full width,
    // 860, and hangs 150 down from its top edge. Its corner radius, 56, equals the card's, so the
    // two outlines coincide.
    band->GetRect()->SetAnchors({0, 1}, {1, 1});
    band->GetRect()->SetPivot({0.5f, 1});
    band->GetRect()->SetSizeDelta({0, 150});
    band->GetRect()->SetAnchoredPosition({0, 0});
    band->SetRoundCorners(td::UiImage::TopLeft | td::UiImage::TopRight);
    band->SetGradient(Color::Hex(0x4B3DC4));
    band->SetRaycastTarget(false);
    end->levelCaption = Text(&band->Object(), "Level", "", 72, FontFace::Heavy, Color::White(), {760, 150});
    end->levelCaption->GetRect()->Stretch();

    Icon(c, "Glow", "glow", Color{1, 0.85f, 0.4f, 0.35f}, {620, 620})
        ->GetRect()
        ->SetAnchoredPosition({0, 140});
    end->cupImage = Icon(c, "Cup", "white", Color::White(), {400, 400});
    end->cupImage->GetRect()->SetAnchoredPosition({0, 150});
    for (int i = 0; i < 4; ++i)
        end->cupList.push_back(LevelArt::Cup(i));
    // A starting picture only. The list holds LevelArt::Cup(0) to Cup(3) in order, so an index
    // into it is the same number Cup takes.
    end->cupImage->SetSprite(end->cupList[0]);
    end->starsImage = Icon(c, "Stars", "white", Color::White(), {300, 110});
    end->starsImage->GetRect()->SetAnchoredPosition({0, -110});
    end->rateText = Text(c, "Rate", "", 96, FontFace::Heavy, kGold, {780, 120});
    end->rateText->GetRect()->SetAnchoredPosition({0, -240});
    end->scoreDiscription = Text(c, "Achieved", "", 44, FontFace::BodyBold, kMuted, {780, 110});
    end->scoreDiscription->GetRect()->SetAnchoredPosition({0, -360});
    // Text() turns wrapping off for its one-line captions. This line may be a whole sentence, so
    // wrapping is turned back on, with shrinking down to 30 as well.
    end->scoreDiscription->SetWrap(true);
    end->scoreDiscription->SetMinFontSize(30);

    td::UiButton* next = BigButton(panel, "NextLevelButton", "", {500, 170}, kGreen, Color::Hex(0x16A34A), 84,
                                   nullptr, &end->nextLevelText);
    // Next and Home form one centred row: Home covers -345 to -175 and Next -155 to 345, leaving a
    // gap of 20. Changing either width means moving both.
    next->GetRect()->SetAnchoredPosition({95, -430});
    // Out of level play's flow, back to the menu.
    td::UiButton* home = UiBuild::NewButton(panel, "HomeButton", "", {170, 170}, Color::Hex(0x3A4272));
    Clicks(home);
    home->GetRect()->SetAnchoredPosition({-260, -430});
    Icon(&home->Object(), "Icon", "icon_home", Color::White(), {96, 96});
    end->homeButton = &home->Object();
    td::UiButton* retry = BigButton(panel, "RetryButton", "common.retry", {460, 130}, kBlue,
                                    Color::Hex(0x3461D9), 60, "icon_arrow");
    retry->GetRect()->SetAnchoredPosition({0, -630});

    // The script gets the button nodes, and the builder itself attaches nothing to them but the
    // click sound.
    end->nextLevelButton = &next->Object();
    end->retryButton = &retry->Object();
    end->panel = panel;
    // This is the popup layer's own dark background, shared with its manager and not a second one
    // made for the panel.
    end->backdrop = backdrop;
    end->popupConform = &LevelConformPopup::Create;
    panel->AddComponent<td::UiGroup>()->SetAlpha(0);
    panel->SetActive(false);
    return end;
}

// ---------------------------------------------------------------- previews for --open

const BaseLevel* PreviewLevel() {
    // Null when there is no level factory or it has no current level; callers have to check.
    LevelFactory* f = LevelFactory::Instance();
    return f ? f->GetCurrentBaseLevel() : nullptr;
}

// What the rules would hand the panel for `stars` on the current level, stored nowhere.
LevelEndResult PreviewResult(const BaseLevel& l, int stars) {
    LevelEndResult r;
    // The fail case returns early, so rate, reward and the finished flag keep the defaults of
    // LevelEndResult.
    if (stars <= 0) {
        r.nextLevelString = "RETRY";
        r.rateString = "NO CUP";
        r.finishString = l.Type == LevelModeTypes::Timing ? "Drive 7.35s" : "";
        return r;
    }
    static constexpr const char* kMedals[] = {"Bronze", "Silver", "Gold"};
    CorvidGames::LevelFinish finish;
    // The finish is set exactly on the level's own limit for that star count, for time and for
    // coins alike, so the real rules produce the finish text whatever the level's type.
    finish.usedTime = stars == 3   ? l.entry.FinishTimeFirst
                      : stars == 2 ? l.entry.FinishTimeSecond
                                   : l.entry.FinishTimeThird;
    finish.coins = static_cast<int>(stars == 3   ? l.entry.CoinCountFirst
                                    : stars == 2 ? l.entry.CoinCountSecond
                                                 : l.entry.CoinCountThird);
    // Stars and places run in opposite directions: 3 stars is place 1, and 1 star is place 3. The
    // rate below uses the same conversion.
    finish.position = 4 - stars;
    CorvidGames::LevelStars(l.entry, finish, r.finishString);
    r.nextLevelString = "Next";
    r.rateString = kMedals[stars - 1];
    r.rate = 4 - stars;
    r.isFinishLevel = true;
    // Rewards are numbered by star count, but the limits above by place. Three stars therefore
    // pair FinishTimeFirst with RewardThird, and one star pairs FinishTimeThird with RewardFirst.
    r.Reward = stars == 3 ? l.entry.RewardThird : stars == 2 ? l.entry.RewardSecond : l.entry.RewardFirst;
    return r;
}

// Shows the end panel, or only the gift box, with a preview result for `stars` from 0 to 3; higher
// values would run past the medal table. Gives false when the panel or a current level is missing,
// which tells the screen directory that nothing opened.
bool OpenEndPreview(int stars, bool collectOnly) {
    auto* end = td::Engine::Current().FindObjectOfType<EndLevelScript>();
    const BaseLevel* l = PreviewLevel();
    if (!end || !l) return false;
    LevelEndResult r = PreviewResult(*l, stars);
    if (collectOnly) {
        if (!end->levelEndCollect) return false;
        // A level without a reward for this star count still gets an amount to show.
        if (r.Reward <= 0) r.Reward = 15;
        // Works on a copy, because the reward type is overwritten and the factory's level must
        // keep its own.
        BaseLevel coin = *l;
        coin.rewardType = CorvidGames::LevelRewardTypes::Coin;
        // The box's script sits on the very node that BuildCollect switched off, so the node is
        // activated before the routine starts.
        end->levelEndCollect->Object().SetActive(true);
        end->levelEndCollect->ShowEndRoutine(r, coin);
        return true;
    }
    // The panel alone: the box is shown by its own name.
    r.Reward = 0;
    end->ShowEndRoutine(r, *l);
    return true;
}

} // namespace

void AddLevelPoolEntries(CorvidGames::ObjectPooler& pool) {
    pool.ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<LevelButton>(&LevelButton::Build, 40, true));
}

// Without a layer, or with one that has no parent node, only the map is built and endLevel stays
// null, so callers must check it. The box is built after the panel in the same parent, which puts
// it on top.
LevelScreens BuildLevelScreens(td::Engine& e, CorvidGames::Popup::PopupManager* layer) {
    LevelScreens out;
    out.map = MapScript::Build(e);
    if (!layer || !layer->parent) return out;
    out.endLevel = BuildEndPanel(layer->parent, layer->darkBackground);
    out.endLevel->levelEndCollect = BuildCollect(layer->parent);
    return out;
}

void RegisterLevelScreens() {
    using CorvidGames::ScreenDirectory;
    ScreenDirectory::Register("levels", [] { return LevelPopup::Open() != nullptr; });
    ScreenDirectory::Register("level-start", [] {
        const LevelFactory* f = LevelFactory::Instance();
        // A missing factory gives false before the dialog is tried.
        return f && LevelConformPopup::Open(nullptr, f->currentLevel) != nullptr;
    });
    ScreenDirectory::Register("level-end", [] { return OpenEndPreview(2, false); });
    ScreenDirectory::Register("level-fail", [] { return OpenEndPreview(0, false); });
    ScreenDirectory::Register("level-collect", [] { return OpenEndPreview(1, true); });
}
