/*
 * Assembles the upgrades screen in code and wires it to the UpgradeHandler, which does the work
 * afterwards. Build creates the header, the tab row, the detail card and the tutorial's layers,
 * then hands the handler its references and a factory for tabs. The order of creation is also the
 * drawing order, and the tutorial depends on it: the dark layer covers the card's contents, while
 * the glow and the upgrade button come after it. The layout constants are shared by the card, the
 * button and the tap blockers, so the blockers' hole stays on the button.
 */
#include "ui/economy/PopupUpgrades.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "progress/UpgradeManager.h"
#include "ui/economy/EconomyLook.h"
#include "ui/economy/UpgradeHandler.h"

namespace CorvidGames::Popup {

using namespace td;
using namespace EconomyLook;
using Upgrade::TabDetail;
using Upgrade::TabItem;
using Upgrade::UpgradeHandler;

namespace {

constexpr Vec2 kSize{940, 1400};
constexpr float kTabWidth = 250;
// Three tabs with gaps span 794, which fits the row of 860; a fourth would need 1066.
constexpr float kTabGap = 22;
// The detail card inside the popup (margins: left, bottom, right, top) and its button.
constexpr float kCardTop = 400;
constexpr float kCardBottom = 50;
constexpr Vec2 kButtonSize{560, 150};
// Measured from the card's bottom edge, not the popup's; code that works in popup coordinates has
// to add kCardBottom.
constexpr float kButtonLift = 60;

// The tab's place comes from how many children the row already has, so the row may hold nothing
// but tabs, and count must be the final number of them.
TabItem* BuildTab(SceneObject* parent, int count) {
    const int index = static_cast<int>(parent->ChildCount());
    UiImage* bg = UiBuild::NewImage(parent, "Tab", Color::White(), {kTabWidth, TabItem::kInactiveHeight}, 30);
    bg->SetRoundCorners(UiImage::TopLeft | UiImage::TopRight);
    // Centres the row on 0. With three tabs and a step of 272 the centres are -272, 0 and 272.
    const float x =
        (static_cast<float>(index) - static_cast<float>(count - 1) * 0.5f) * (kTabWidth + kTabGap);
    // Anchored at the bottom: a growing tab rises out of the card.
    bg->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {x, 0}, {kTabWidth, TabItem::kInactiveHeight});
    SceneObject* o = &bg->Object();
    auto* tab = o->AddComponent<TabItem>();
    tab->rectTransform = bg->GetRect();
    // TabItem::TabChanged switches this group off for the active tab, which is how that tab stops
    // taking taps.
    tab->canvasGroup = o->AddComponent<UiGroup>();
    auto* button = o->AddComponent<UiButton>();
    button->onClick.Add([tab] { tab->OnTabTap(); });
    // The active tab takes no taps but must not look switched off.
    UiSelectable::Look look = button->GetLook();
    look.disabled = Color::White();
    button->SetLook(look);
    tab->tabImage = UiBuild::NewImage(o, "Icon", Color::White(), {62, 62});
    tab->tabImage->SetPreserveAspect(true);
    tab->tabImage->SetRaycastTarget(false);
    tab->tabImage->GetRect()->Place({0.5f, 0}, {0.5f, 0.5f}, {0, 46}, {62, 62});
    UiImage* dot = UiBuild::NewImage(o, "Notification", Color::Hex(0xFF4757), {34, 34});
    dot->SetSprite(UiArt::Disc());
    dot->SetRaycastTarget(false);
    dot->SetShadow(Color{0, 0, 0, 0.3f}, {0, -3}, 5);
    dot->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-18, -14}, {34, 34});
    tab->notificationIcon = &dot->Object();
    // Hidden until UpdateHighlight finds that the item can be bought.
    tab->notificationIcon->SetActive(false);
    return tab;
}

// Invisible through zero alpha, yet its raycast target is left alone, unlike the decorations here,
// because catching taps is its whole purpose.
UiImage* Blocker(SceneObject* parent, Vec2 centre, Vec2 size) {
    UiImage* r = UiBuild::NewImage(parent, "Blocker", Color{0, 0, 0, 0}, size);
    r->GetRect()->Place({0.5f, 0.5f}, {0.5f, 0.5f}, centre, size);
    return r;
}

// Four clear rectangles round the upgrade button that take every other tap.
void HoleAroundButton(SceneObject* parent) {
    // Coordinates run from the popup's centre. With the present sizes the hole spans x -280 to 280
    // and y -590 to -440.
    const float w = kSize.x, h = kSize.y;
    const float holeL = -kButtonSize.x * 0.5f, holeR = kButtonSize.x * 0.5f;
    const float holeB = -h * 0.5f + kCardBottom + kButtonLift;
    const float holeT = holeB + kButtonSize.y;
    // The strips above and below take the full width: the upper one is 1140 high round y 130, the
    // lower one 110 high round y -645. The side pieces fill only the hole's height, 190 wide each,
    // so the four meet without overlapping.
    Blocker(parent, {0, (holeT + h * 0.5f) * 0.5f}, {w, h * 0.5f - holeT});
    Blocker(parent, {0, (holeB - h * 0.5f) * 0.5f}, {w, holeB + h * 0.5f});
    Blocker(parent, {(holeL - w * 0.5f) * 0.5f, (holeB + holeT) * 0.5f}, {holeL + w * 0.5f, holeT - holeB});
    Blocker(parent, {(holeR + w * 0.5f) * 0.5f, (holeB + holeT) * 0.5f}, {w * 0.5f - holeR, holeT - holeB});
}

} // namespace

// Keep the order of the creation calls when editing: later siblings are drawn over earlier ones.
PopupUpgrades* PopupUpgrades::Build(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "PopupUpgrades", kSize);
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<PopupUpgrades>();
    Panel(o, "Panel");

    UiImage* header = Header(o, kViolet, 230);
    UiText* title = UiBuild::NewText(&header->Object(), "Title", "upgrades.title", 88, FontFace::Heavy);
    // The right margin of 160 keeps the title clear of the close button, whose left edge is 128
    // from the popup's right side.
    title->GetRect()->Stretch(60, 90, 160, 36);
    title->SetAlignment(HAlign::Left, VAlign::Middle);
    title->SetWrap(false);
    title->SetShadow(Color{0.1f, 0.05f, 0.3f, 0.35f}, {0, -5}, 1);
    UiText* sub = UiBuild::NewText(&header->Object(), "Subtitle", "upgrades.subtitle", 32, FontFace::Body,
                                   Color{1, 1, 1, 0.85f});
    sub->GetRect()->Stretch(62, 34, 60, 150);
    sub->SetAlignment(HAlign::Left, VAlign::Middle);
    sub->SetWrap(false);
    UiButton* close = CloseButton(o);
    close->onClick.Add([popup] { popup->CloseAnimated(); });
    popup->backButton = close;

    // The card of the selected item, with the tab row standing on it (drawn first: the
    // tutorial's layer inside the card darkens it too).
    UiRect* tabs = UiBuild::NewRect(o, "Tabs", {kSize.x - 80, 110});
    // The row's bottom edge lies exactly on the card's top edge, and the tabs are anchored to that
    // bottom, so they appear to grow out of the card.
    tabs->Place({0.5f, 1}, {0.5f, 0}, {0, -kCardTop}, {kSize.x - 80, 110});
    UiImage* card = UiBuild::NewImage(o, "Card", kCard, {}, 40);
    card->GetRect()->Stretch(40, kCardBottom, 40, kCardTop);
    card->SetShadow(Color{0.1f, 0.12f, 0.3f, 0.12f}, {0, -6}, 16);
    card->SetRaycastTarget(false);

    SceneObject* c = &card->Object();
    auto* detail = c->AddComponent<TabDetail>();
    // This strip takes the selected item's theme colour in TabDetail::UpdateUI, which ties the
    // card to its active tab.
    detail->tabLine = UiBuild::NewImage(c, "TabLine", kCard, {}, 40);
    detail->tabLine->SetRoundCorners(UiImage::TopLeft | UiImage::TopRight);
    detail->tabLine->GetRect()->SetAnchors({0, 1}, {1, 1});
    detail->tabLine->GetRect()->SetPivot({0.5f, 1});
    detail->tabLine->GetRect()->SetSizeDelta({0, 18});
    detail->tabLine->GetRect()->SetAnchoredPosition({0, 0});
    detail->tabLine->SetRaycastTarget(false);

    UiImage* disc = UiBuild::NewImage(c, "IconDisc", kLine, {180, 180});
    disc->SetSprite(UiArt::Disc());
    disc->SetRaycastTarget(false);
    disc->GetRect()->Place({0, 1}, {0, 1}, {50, -60}, {180, 180});
    detail->iconImage = UiBuild::NewImage(&disc->Object(), "Icon", Color::White(), {110, 110});
    detail->iconImage->SetPreserveAspect(true);
    detail->iconImage->SetRaycastTarget(false);

    detail->typeText = UiBuild::NewText(c, "Name", "", 60, FontFace::Heavy, kInk, {560, 80});
    detail->typeText->GetRect()->Place({0, 1}, {0, 1}, {260, -70}, {560, 80});
    detail->typeText->SetAlignment(HAlign::Left, VAlign::Middle);
    detail->typeText->SetWrap(false);
    detail->typeText->SetMinFontSize(36);
    detail->levelText = UiBuild::NewText(c, "Level", "", 42, FontFace::Title, kMuted, {560, 60});
    detail->levelText->GetRect()->Place({0, 1}, {0, 1}, {262, -160}, {560, 60});
    detail->levelText->SetAlignment(HAlign::Left, VAlign::Middle);

    UiImage* rule = UiBuild::NewImage(c, "Rule", kLine, {}, 2);
    rule->GetRect()->SetAnchors({0, 1}, {1, 1});
    // With both side anchors set, the offsets fix the size: inset by 50 at each side and 4 high.
    rule->GetRect()->SetOffsetMin({50, -284});
    rule->GetRect()->SetOffsetMax({-50, -280});
    rule->SetRaycastTarget(false);

    detail->typeDescText = UiBuild::NewText(c, "Description", "", 40, FontFace::Body, kInk, {760, 200});
    detail->typeDescText->GetRect()->SetAnchors({0, 1}, {1, 1});
    // The offsets replace the size given at creation; the text area is 210 high, from 310 to 520
    // below the card's top.
    detail->typeDescText->GetRect()->SetOffsetMin({56, -520});
    detail->typeDescText->GetRect()->SetOffsetMax({-56, -310});
    detail->typeDescText->SetAlignment(HAlign::Left, VAlign::Top);
    detail->typeDescText->SetLineSpacing(1.1f);

    UiText* next =
        UiBuild::NewText(c, "NextLabel", "upgrades.next_cost", 32, FontFace::BodyBold, kMuted, {600, 50});
    // The label starts at 320 above the card's bottom, just where the fee box ends (230 + 90).
    next->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, kButtonLift + kButtonSize.y + 110}, {600, 50});
    detail->feeText = CoinAmount(c, "Fee", 64, kInk, {300, 90});
    // CoinAmount returned the number, so the box holding coin and number is reached through its
    // parent.
    detail->feeText->Object().Parent()->GetComponent<UiRect>()->Place(
        {0.5f, 0}, {0.5f, 0}, {20, kButtonLift + kButtonSize.y + 20}, {300, 90});

    // The tutorial's dark layer lies over everything drawn so far and under the upgrade button,
    // which shows through it with a glow that pulses behind it. The layer reaches past the card
    // over the whole popup.
    UiRect* shadeRoot = UiBuild::NewRect(c, "TutorialShade", kSize);
    // The layer is a child of the card, so it is lowered by kCardBottom to line up with the
    // popup's bottom edge.
    shadeRoot->Place({0.5f, 0}, {0.5f, 0}, {0, -kCardBottom}, kSize);
    auto* shade = shadeRoot->Object().AddComponent<UiGroup>();
    // The dark layer lets taps through; stopping them is left to the blockers, which leave the
    // button free.
    shade->SetBlocksRaycasts(false);
    UiImage* dim = UiBuild::NewImage(&shadeRoot->Object(), "Dim", Color{0.03f, 0.04f, 0.12f, 0.9f}, {}, 56);
    dim->GetRect()->Stretch();
    dim->SetRaycastTarget(false);
    // The hint stands on a plate of its own, the game's coach style, so it never floats on the dim.
    UiImage* plate = UiBuild::NewImage(&shadeRoot->Object(), "HintPlate", kViolet, {840, 200}, 40);
    // kCardBottom is added because this parent begins that much below the card: 50 + 60 + 150 +
    // 310 = 570. The hint, 40 smaller both ways and 20 higher, ends up centred on the plate.
    plate->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, kCardBottom + kButtonLift + kButtonSize.y + 310},
                            {840, 200});
    plate->SetGradient(Color::Hex(0x4B3DC4));
    plate->SetShadow(Color{0, 0, 0, 0.45f}, {0, -10}, 18);
    plate->SetRaycastTarget(false);
    UiText* hint = UiBuild::NewText(&shadeRoot->Object(), "Hint", "upgrades.first_hint", 54, FontFace::Title,
                                    Color::White(), {800, 160});
    hint->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, kCardBottom + kButtonLift + kButtonSize.y + 330},
                           {800, 160});
    hint->SetRaycastTarget(false);
    hint->SetShadow(Color{0, 0, 0, 0.4f}, {0, -4}, 2);
    UiImage* glow = UiBuild::NewImage(c, "TutorialGlow", Color{1, 0.85f, 0.4f, 0.95f}, {820, 380});
    glow->SetSprite(SpriteFactory::Instance().Get("glow"));
    glow->SetBlendMode(BlendMode::Additive);
    glow->SetRaycastTarget(false);
    // Centred on the button's middle, 60 + 75 = 135, with the pivot in the centre so that the
    // pulse grows evenly to all sides.
    glow->GetRect()->Place({0.5f, 0}, {0.5f, 0.5f}, {0, kButtonLift + kButtonSize.y * 0.5f}, {820, 380});
    glow->Object().SetActive(false);

    // Created after the shade and the glow so that it stays bright above both. White is only a
    // start value; UpdateUI sets the theme colour.
    detail->upgradeButton =
        UiBuild::NewButton(c, "Upgrade", "upgrades.upgrade", kButtonSize, Color::White(), Color::White(), 58);
    detail->upgradeButton->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, kButtonLift}, kButtonSize);
    detail->upgradeButton->onClick.Add([detail] { detail->OnUpgradeButtonTap(); });

    // Clear blockers round the button keep every other tap off the screen while the tutorial shows.
    UiRect* blockers = UiBuild::NewStretched(o, "TutorialBlock");
    HoleAroundButton(&blockers->Object());
    shadeRoot->Object().SetActive(false);
    blockers->Object().SetActive(false);

    // The handler's field names differ from the objects here: maskImage is the glow, maskedImage
    // the dark layer's group and blurMaskPanel the tap blockers. All are set before the handler's
    // Start, which calls tabObject for each item.
    auto* handler = o->AddComponent<UpgradeHandler>();
    handler->tabDetail = detail;
    handler->tabParent = &tabs->Object();
    handler->blurMaskPanel = &blockers->Object();
    handler->maskImage = glow;
    handler->maskedImage = shade;
    // Read once, at build time, and kept by the factory. If items were added before the handler
    // starts, the row would no longer be centred. Without a manager the count is 0, and Start
    // makes no tabs either.
    const int count =
        Upgrade::UpgradeManager::Instance() ? Upgrade::UpgradeManager::Instance()->UpgradeInfo.Count() : 0;
    handler->tabObject = [count](SceneObject* p) { return BuildTab(p, count); };
    popup->handler = handler;
    o->SetActive(false);
    return popup;
}

} // namespace CorvidGames::Popup
