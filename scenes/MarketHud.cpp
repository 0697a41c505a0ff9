/*
 * Builds the market in code: a canvas layer that holds popups, and the popup itself with a row of
 * car cards and a row of road cards. BuildMarketLayer has to run first, because it fills the
 * shared g_layer that OpenMarket reads; until then OpenMarket returns null. OpenMarket either
 * switches the tab of a market that is already open or builds a new popup, shows it, initialises
 * it and picks the tab. The cards are not made here directly: each row's MarketHandler receives
 * the card builders as function pointers. The builders create the widgets and store pointers to
 * them in the item, handler and popup components, which receive the taps.
 */
#include "scenes/MarketHud.h"
#include "car/CarArt.h"
#include "car/Policecarlight.h"
#include "common/GameSettings.h"
#include "engine/animation/Animator.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Tween.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"
#include "game/GameManager.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "scenes/HudParts.h"
#include "ui/CataloguePreviews.h"
#include "ui/PopupManager.h"
#include "ui/RubyBonusButton.h"
#include "ui/SoundManager.h"
#include "ui/market/MarketBuyButton.h"
#include "ui/market/MarketCarItem.h"
#include "ui/market/MarketHandler.h"
#include "ui/market/MarketRoadItem.h"
#include "ui/market/PopupMarket.h"
#include "ui/market/UnlockRandomButton.h"
#include <string>

using td::Color;
using td::FontFace;
using td::SceneObject;
using td::UiBuild;
using td::Vec2;

namespace {

// The car tab's panel, card and stage colours; CardBase uses the card and stage ones by default,
// so a card of another theme has to pass its own.
constexpr Color kPanel = Color::Hex(0x161B36);
constexpr Color kCard = Color::Hex(0x232A52);
constexpr Color kStage = Color::Hex(0x2E3768);
constexpr Color kMuted = Color::Hex(0xA9B1D6);
constexpr Color kGold = Color::Hex(0xFFD43B);
constexpr Color kGreen = Color::Hex(0x22C55E);
constexpr Color kOrange = Color::Hex(0xFF9F1C);
constexpr Color kPurple = Color::Hex(0x8B5CF6);
constexpr Color kBlue = Color::Hex(0x4C7DFF);
constexpr Color kTeal = Color::Hex(0x14B8A6);
constexpr Color kPink = Color::Hex(0xFF5CA8);

// The road-skins tab has a plum theme of its own, so the two rows never read as one.
constexpr Color kRoadPanel = Color::Hex(0x2C0F45);
constexpr Color kRoadCard = Color::Hex(0x44206A);
constexpr Color kRoadStage = Color::Hex(0x56308A);
constexpr Color kRoadAccent = Color::Hex(0xC026D3);

// A row's frame is 840 high, so a card of 800 leaves 40 for the layout's padding. The fixed
// offsets inside a card are worked out from 330 x 800, so a new size means checking them all.
constexpr Vec2 kCarCard{330, 800};
constexpr Vec2 kRoadCardSize{330, 800};

// What OpenMarket needs from the last BuildMarketLayer call. Neither pointer owns its target.
struct Layer {
    CorvidGames::Popup::PopupManager* popups = nullptr;
    // Points at the caller's object and is read again each time a popup is built, so the settings
    // must outlive the layer.
    const GameSettings* settings = nullptr;
};
Layer g_layer;

using hud::Clicks;
using hud::Icon;

td::UiText* Text(SceneObject* parent, const char* name, std::string_view text, float size, FontFace face,
                 Color c, Vec2 box) {
    return hud::Text(parent, name, text, size, face, c, box, 4);
}

// A pill button at the foot of a card, its label (and optional icon) centred.
td::UiButton* ActionButton(SceneObject* card, const char* name, const char* label, Color fill,
                           const char* icon = nullptr, td::UiText** labelOut = nullptr) {
    td::UiButton* b = UiBuild::NewButton(card, name, "", {270, 104}, fill);
    Clicks(b);
    // The bottom-centre slot, 30 up from the card's edge. Tag and BuyButton use the same place and
    // size, so two of them active on one card would cover each other.
    b->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 30}, {270, 104});
    float textX = 0;
    if (icon) {
        td::UiImage* i = Icon(&b->Object(), "Icon", icon, Color::White(), {58, 58});
        i->GetRect()->SetAnchoredPosition({-70, 0});
        // Moves the label right to make room for the icon on its left; without an icon the label
        // stays centred.
        textX = 30;
    }
    td::UiText* t = Text(&b->Object(), "Label", label, 46, FontFace::Title, Color::White(), {230, 104});
    t->GetRect()->SetAnchoredPosition({textX, 0});
    if (labelOut) *labelOut = t;
    return b;
}

// A caption pill that is no button (the selected mark, where a car is won).
SceneObject* Tag(SceneObject* card, const char* name, const char* label, Color fill, const char* icon,
                 td::UiText** labelOut = nullptr) {
    td::UiImage* pill = UiBuild::NewImage(card, name, fill, {270, 104}, 52);
    // The pill does not take part in hit tests, so a tap on it goes to the card below instead of
    // stopping here.
    pill->SetRaycastTarget(false);
    pill->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 30}, {270, 104});
    float textX = 0, textW = 210;
    if (icon) {
        Icon(&pill->Object(), "Icon", icon, Color::White(), {50, 50})
            ->GetRect()
            ->SetAnchoredPosition({-92, 0});
        // The label keeps clear of the icon (a long one shrinks rather than running under it).
        textX = 28;
        // The icon spans -117 to -67 and a label 170 wide centred on 28 spans -57 to 113, which
        // leaves a gap of 10. Widening the text means moving it too.
        textW = 170;
    }
    td::UiText* t = Text(&pill->Object(), "Label", label, 42, FontFace::Title, Color::White(), {textW, 104});
    t->GetRect()->SetAnchoredPosition({textX, 0});
    if (labelOut) *labelOut = t;
    return &pill->Object();
}

// The price button: a coin and "x N" on orange.
MarketBuyButton* BuyButton(SceneObject* card, td::UiText** priceOut) {
    td::UiButton* b = UiBuild::NewButton(card, "BuyButton", "", {270, 104}, kOrange);
    Clicks(b);
    b->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 30}, {270, 104});
    Icon(&b->Object(), "Coin", "coin", Color::White(), {68, 68})->GetRect()->SetAnchoredPosition({-80, 0});
    // The "x 0" is a placeholder; the caller gets the label through priceOut so that the item can
    // write the real price.
    td::UiText* t = Text(&b->Object(), "Price", "x 0", 44, FontFace::Title, Color::White(), {190, 104});
    t->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    t->GetRect()->SetAnchoredPosition({50, 0});
    *priceOut = t;
    // The component sits on the button's own object, next to the image that NewButton gave it, and
    // takes that image as its background.
    auto* buy = b->Object().AddComponent<MarketBuyButton>();
    buy->buttonBackground = b->Object().GetComponent<td::UiImage>();
    return buy;
}

// Adds a caption and a slider at height y above the card's bottom edge. The caption takes x 26 to
// 136 and the track 136 to 306, which leaves 24 free on a card 330 wide.
td::UiSlider* Bar(SceneObject* card, const char* name, const char* caption, float y, Color fill) {
    Text(card, "Caption", caption, 28, FontFace::BodyBold, kMuted, {110, 40})
        ->GetRect()
        ->Place({0, 0}, {0, 0.5f}, {26, y}, {110, 40});
    td::UiImage* track = UiBuild::NewImage(card, name, Color{1, 1, 1, 0.1f}, {170, 18}, 9);
    track->SetRaycastTarget(false);
    track->GetRect()->Place({0, 0}, {0, 0.5f}, {136, y}, {170, 18});
    td::UiImage* f = UiBuild::NewImage(&track->Object(), "Fill", fill, {}, 9);
    f->SetRaycastTarget(false);
    // The fill's size comes from its anchors alone, as its size delta is zero. Anchors from 0 to
    // 0.5 start it at half the track, 85 of 170, until the slider is given a value.
    f->GetRect()->SetAnchors({0, 0}, {0.5f, 1});
    f->GetRect()->SetSizeDelta({0, 0});
    auto* slider = track->Object().AddComponent<td::UiSlider>();
    slider->SetFillRect(f->GetRect());
    return slider;
}

// A card's background, which also takes the tap on the item itself.
td::UiButton* CardBase(SceneObject* parent, const char* name, Vec2 size, Color fill = kCard,
                       Color stageColor = kStage) {
    td::UiButton* card = UiBuild::NewButton(parent, name, "", size, fill);
    card->GetRect()->SetSizeDelta(size);
    card->Object().GetComponent<td::UiImage>()->SetCornerRadius(40);
    card->Object().GetComponent<td::UiImage>()->SetShadow(Color{0, 0, 0, 0.35f}, {0, -8}, 16);
    // This is a copy, so the change has no effect on the card until SetLook hands it back.
    td::UiSelectable::Look look = card->GetLook();
    // Focus (the selected item) looks like rest: the "IN USE" mark tells it.
    look.selected = look.normal;
    card->SetLook(look);
    td::UiImage* stage = UiBuild::NewImage(&card->Object(), "Stage", stageColor, {290, 440}, 36);
    // The stage covers more than half of the card, so it must let taps through for the card's own
    // onClick to fire.
    stage->SetRaycastTarget(false);
    stage->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -20}, {290, 440});
    return card;
}

// Adds a light that brightens what is drawn beneath it. The colour's alpha sets how strong it is.
td::UiImage* Glow(SceneObject* parent, const char* name, Color c, Vec2 size, Vec2 at) {
    td::UiImage* g = Icon(parent, name, "glow", c, size);
    // Lets the picture stretch to the size asked for, such as 260 x 380 for the neon.
    g->SetPreserveAspect(false);
    g->SetBlendMode(td::BlendMode::Additive);
    g->GetRect()->SetAnchoredPosition(at);
    return g;
}

// The select, in-use, buy, video and daily actions at the foot of a car or road card.
template <class Item> void AddActions(SceneObject* c, Item* item) {
    // Item can be any class with the fields and press methods used below; the car and road items
    // need no common base for this. A renamed member in one of them shows up as a compile error
    // here.
    td::UiButton* select = ActionButton(c, "SelectButton", "shop.select", kGreen);
    // The lambdas hold a raw pointer to the item, which is a component of the card that these
    // buttons are children of.
    select->onClick.Add([item] { item->SelectButtonPressed(); });
    item->selectButton = &select->Object();
    item->selectedIcon = Tag(c, "SelectedIcon", "shop.in_use", Color{1, 1, 1, 0.14f}, "icon_check");
    td::UiText* price = nullptr;
    MarketBuyButton* buy = BuyButton(c, &price);
    item->buyButton = buy;
    item->priceText = price;
    // BuyButton returns its MarketBuyButton component, so the clickable part is fetched from the
    // same object. The cast relies on BuyButton having made that object with NewButton.
    dynamic_cast<td::UiButton*>(buy->Object().GetComponent<td::UiSelectable>())->onClick.Add([item] {
        item->BuyButtonPressed();
    });
    td::UiText* videos = nullptr;
    // Another "x 0" placeholder, handed to the item below as videoText.
    td::UiButton* video = ActionButton(c, "VideoButton", "x 0", kPurple, "icon_play", &videos);
    video->onClick.Add([item] { item->VideoButtonPressed(); });
    item->videoButton = &video->Object();
    item->videoText = videos;
    // A Tag rather than a button, so it has no click handler of its own and a tap on it counts as
    // a tap on the card.
    item->dailyButton = Tag(c, "DailyButton", "shop.daily_gift", kPink, "icon_star");
}

// Creates the parts for all the kinds of car at once, since the builder is not told which car the
// card is for. The item gets pointers to them, and the name and pictures start out empty.
SceneObject* BuildCarItem(SceneObject* parent) {
    td::UiButton* card = CardBase(parent, "MarketCarItem", kCarCard);
    SceneObject* c = &card->Object();
    auto* item = c->AddComponent<MarketCarItem>();
    card->onClick.Add([item] { item->ItemTapped(); });

    td::UiText* name = Text(c, "Name", "", 40, FontFace::Title, Color::White(), {300, 60});
    // The stage ends 460 below the card's top, so the name starts 18 under it and ends at 538.
    name->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -478}, {300, 60});
    // A long name shrinks to fit the card rather than losing letters.
    name->SetWrap(false);
    name->SetMinFontSize(24);
    name->SetOverflow(td::TextOverflow::Shrink);

    const Vec2 carBox{170, 310};
    // Offset from the card's centre, which lies 400 below its top. 160 up from there is 240, the
    // middle of the stage (20 + 440 / 2).
    const Vec2 carAt{0, 160};
    td::UiImage* shadow = UiBuild::NewImage(c, "CarShadow", Color{0, 0, 0, 0.35f}, carBox);
    shadow->SetPreserveAspect(true);
    shadow->SetRaycastTarget(false);
    // Shifted 10 right and 14 down from the car, so that the same outline shows as a shadow at its
    // edge.
    shadow->GetRect()->SetAnchoredPosition(carAt + Vec2{10, -14});
    item->carShadow = shadow;

    td::UiImage* car = UiBuild::NewImage(c, "CarImage", Color::White(), carBox);
    car->SetPreserveAspect(true);
    car->SetRaycastTarget(false);
    car->GetRect()->SetAnchoredPosition(carAt);
    item->carImage = car;
    SceneObject* co = &car->Object();

    // The special bodies ride on the car's picture.
    td::UiRect* police = UiBuild::NewRect(co, "PoliceCar", carBox);
    item->policeCar = &police->Object();
    td::UiImage* beacon = Glow(&police->Object(), "Beacon", Color{1, 0.2f, 0.25f, 0.9f}, {150, 150}, {0, -6});
    // The light component drives the red beacon's image; the blue light beside it has no such
    // component.
    beacon->Object().AddComponent<Policecarlight>()->image = beacon;
    Glow(&police->Object(), "BlueLight", Color{0.25f, 0.45f, 1, 0.9f}, {110, 110}, {0, -6});

    td::UiRect* bat = UiBuild::NewRect(co, "BatCar", carBox);
    item->batCar = &bat->Object();
    td::UiRect* neon = UiBuild::NewRect(&bat->Object(), "CarNeonBot", carBox);
    Glow(&neon->Object(), "Neon", Color{0.65f, 0.3f, 1, 0.8f}, {260, 380}, {0, 0});

    td::UiImage* pink = UiBuild::NewImage(co, "PinkCar", Color{1, 0.55f, 0.8f, 0.5f}, carBox);
    pink->SetPreserveAspect(true);
    pink->SetRaycastTarget(false);
    pink->SetBlendMode(td::BlendMode::Additive);
    // Swings the overlay's alpha between its starting 0.5 and 0.05 for as long as it lives. One
    // way takes 0.516, so a full pulse takes 1.032.
    td::Tween::Alpha(&pink->Object(), 0.05f, 0.516f)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong);
    item->pinkCarImage = pink;

    item->fireCar = Glow(co, "FireCar", Color{1, 0.45f, 0.1f, 0.75f}, {150, 170}, {0, -150});
    item->lightCar = Glow(co, "LightCar", Color{0.55f, 0.9f, 1, 0.8f}, {260, 200}, {0, 150});
    item->redLightCar = Glow(co, "RedLightCar", Color{1, 0.15f, 0.25f, 0.8f}, {240, 180}, {0, -140});

    // The rainbow car stands in for the plain picture: its own picture cycles through the hues.
    td::UiRect* rainbow = UiBuild::NewRect(c, "RainbowCar", carBox);
    // A child of the card, not of the car picture, so it can stay visible while the plain picture
    // is hidden. That is why it needs the position set again.
    rainbow->SetAnchoredPosition(carAt);
    item->rainbowCar = &rainbow->Object();
    td::UiImage* rainbowImage = UiBuild::NewImage(&rainbow->Object(), "CarImage", Color::White(), carBox);
    rainbowImage->SetPreserveAspect(true);
    rainbowImage->SetRaycastTarget(false);
    // The value is used as the hue: 0 gives a light red, 0.5 a light cyan, and 1 is the same red
    // again. Saturation and brightness stay fixed, so just the hue changes.
    td::Tween::Value(&rainbowImage->Object(), 0.0f, 1.0f, 3.0f)
        .SetEase(td::Ease::InOutSine)
        .SetLoop(td::LoopType::PingPong)
        .SetOnUpdate([rainbowImage](float v) { rainbowImage->SetColor(td::HSVToRGB(v, 0.75f, 1)); });
    item->rainbowCarImage = rainbowImage;

    // The bars sit between the name, which ends 262 above the card's bottom, and the action slot,
    // which ends at 134. With captions 40 high, the two bars take 202 to 242 and 152 to 192.
    item->speedSlider = Bar(c, "SpeedBar", "shop.speed", 222, kGold);
    item->turnSpeedSlider = Bar(c, "TurnBar", "shop.turn", 172, kTeal);

    AddActions(c, item);
    td::UiText* where = nullptr;
    // The label starts empty and is filled through levelText.
    item->levelButton = Tag(c, "LevelButton", "", kBlue, "icon_lock", &where);
    item->levelText = where;
    item->instagramButton = Tag(c, "SocialButton", "shop.follow", kBlue, "icon_star");

    item->nameText = name;
    return c;
}

// The road counterpart of BuildCarItem, with the same name line and actions but no bars or
// overlays.
SceneObject* BuildRoadItem(SceneObject* parent) {
    td::UiButton* card = CardBase(parent, "MarketRoadItem", kRoadCardSize, kRoadCard, kRoadStage);
    SceneObject* c = &card->Object();
    auto* item = c->AddComponent<MarketRoadItem>();
    card->onClick.Add([item] { item->ItemTapped(); });

    item->nameText = Text(c, "Name", "", 40, FontFace::Title, Color::White(), {300, 60});
    item->nameText->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -478}, {300, 60});
    item->nameText->SetWrap(false);
    item->nameText->SetMinFontSize(24);
    item->nameText->SetOverflow(td::TextOverflow::Shrink);
    const Vec2 box{270, 400};
    td::UiImage* shadow = UiBuild::NewImage(c, "RoadShadow", Color{0, 0, 0, 0.3f}, box);
    shadow->SetPreserveAspect(true);
    shadow->SetRaycastTarget(false);
    // The shadow lies 8 right and 8 down of the picture, which spans 40 to 440 below the top,
    // inside the stage's 20 to 460.
    shadow->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {8, -48}, box);
    item->roadShadow = shadow;
    td::UiImage* road = UiBuild::NewImage(c, "RoadImage", Color::White(), box);
    road->SetPreserveAspect(true);
    road->SetRaycastTarget(false);
    road->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -40}, box);
    item->roadImage = road;

    AddActions(c, item);
    return c;
}

// The coin balance in the market's header, redrawn whenever the balance changes.
class MarketBalance : public CorvidGames::VexBehaviour {
public:
    td::UiText* label = nullptr;
    // The label is assigned after AddComponent returns, so a refresh made during that call would
    // find it null. The one in Start draws the number later.
    void Start() override { Refresh(); }
    void OnEnable() override { Refresh(); }
    // Polls the balance and rebuilds the text just when the number differs from the one shown, so
    // an idle market makes no new strings.
    void Update() override {
        GameManager* gm = GameManager::Instance();
        const int balance = gm ? gm->GetCurrency() : 0;
        if (balance != shown_) Refresh();
    }
    void Refresh() {
        GameManager* gm = GameManager::Instance();
        // Without a GameManager the balance counts as 0. The value is remembered even when there
        // is no label, so Update will not redraw until the balance changes again.
        shown_ = gm ? gm->GetCurrency() : 0;
        if (label) label->SetText(std::to_string(shown_));
    }

private:
    // Differs from a balance of zero, so an empty purse is drawn too.
    int shown_ = -1;
};

struct TabParts {
    MarketHandler* handler = nullptr;
    td::UiButton* button = nullptr;
};

// Builds one tab button and the scroll row that belongs to it, and joins them in a MarketHandler.
// Type 0 picks the car names and colours and any other value the road ones, so the tab constants
// must agree with that.
TabParts BuildTab(SceneObject* panel, SceneObject* tabs, const char* label, float x, int type) {
    TabParts parts;
    td::UiButton* b =
        UiBuild::NewButton(tabs, type == 0 ? "CarsTab" : "RoadsTab", "", {430, 110}, Color{1, 1, 1, 0.06f});
    Clicks(b);
    b->GetRect()->SetAnchoredPosition({x, 0});
    // The coloured highlight covers the whole tab button and goes to the handler as headerTab. It
    // ignores taps, so the button beneath still gets them.
    td::UiImage* on =
        UiBuild::NewImage(&b->Object(), "HeaderTab", type == 0 ? kBlue : kRoadAccent, {430, 110}, 55);
    on->SetRaycastTarget(false);
    Text(&b->Object(), "Label", label, 52, FontFace::Title, Color::White(), {430, 110});
    parts.button = b;

    // The row: a horizontal scroll view clipped to its frame.
    td::UiRect* frame = UiBuild::NewRect(panel, type == 0 ? "CarsRow" : "RoadsRow", {940, 840});
    // The row starts 50 below the tabs, which end at 310, and ends at 1200. That leaves 440 of the
    // 1640 high panel for the hint line and the two bottom buttons.
    frame->Place({0.5f, 1}, {0.5f, 1}, {0, -360}, {940, 840});
    auto* scroll = frame->Object().AddComponent<td::ScrollView>();
    scroll->horizontal = true;
    scroll->vertical = false;
    td::UiRect* viewport = UiBuild::NewStretched(&frame->Object(), "Viewport");
    viewport->Object().AddComponent<td::UiMask>();
    td::UiRect* content = UiBuild::NewRect(&viewport->Object(), "Content", {0, 0});
    // The content takes its height from the viewport but has no width of its own. The left pivot
    // makes it grow to the right as cards are added.
    content->SetAnchors({0, 0}, {0, 1});
    content->SetPivot({0, 0.5f});
    content->SetSizeDelta({0, 0});
    auto* row = content->Object().AddComponent<td::UiHorizontalLayout>();
    row->SetPadding({20, 20, 16, 24});
    row->SetSpacing(26);
    // Widens the content to fit its cards, which gives the scroll view something to scroll. A card
    // and its gap take 356, so about two and a half cards show in 940.
    row->SetFitMain(true);
    // The cards keep the size they were built with.
    row->SetStretchChildren(false);
    row->SetAlignment(td::ChildAlignment::MiddleLeft);
    scroll->SetContent(content);
    scroll->SetViewport(viewport);

    auto* handler = frame->Object().AddComponent<MarketHandler>();
    handler->currentType = type;
    handler->contentTransform = &content->Object();
    handler->headerTab = &on->Object();
    handler->scrollRect = scroll;
    // These are functions, not objects to copy. Both handlers get both builders, whichever tab
    // they serve.
    handler->marketButtonTemplate = &BuildCarItem;
    handler->marketRoadButtonTemplate = &BuildRoadItem;
    parts.handler = handler;
    return parts;
}

RubyBonusButton* BuildBonus(SceneObject* parent, const GameSettings& settings) {
    td::UiButton* b = UiBuild::NewButton(parent, "RubyBonusButton", "", {440, 130}, kOrange);
    Clicks(b);
    // Centred at 230 and 440 wide, so it covers 10 to 450; the random button mirrors it on the
    // left, with a gap of 20 between them.
    b->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {230, 56}, {440, 130});
    SceneObject* o = &b->Object();
    Icon(o, "Video", "icon_play", Color::White(), {54, 54})
        ->GetRect()
        ->Place({0, 0.5f}, {0, 0.5f}, {34, 0}, {54, 54});
    td::UiText* amount = Text(o, "Amount", "+20", 64, FontFace::Title, Color::White(), {180, 130});
    amount->GetRect()->SetAnchoredPosition({10, 2});
    Icon(o, "Coin", "coin", Color::White(), {84, 84})->GetRect()->SetAnchoredPosition({130, 0});
    td::UiImage* tag = UiBuild::NewImage(o, "FreeIcon", Color::Hex(0xFF4757), {130, 58}, 29);
    tag->SetRaycastTarget(false);
    tag->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-34, -4}, {130, 58});
    Text(&tag->Object(), "Label", "common.free", 36, FontFace::Title, Color::White(), {130, 58})
        ->ClearShadow();
    tag->Object().AddComponent<FreeIconButton>();
    auto* bonus = o->AddComponent<RubyBonusButton>();
    bonus->BonusRubyButtonIncrease = settings.BonusRubyButtonIncrease;
    // Replaces the "+20" above with the configured bonus, the same value the component was just
    // given, so the label and the reward setting agree.
    amount->SetText(td::Language::Format("common.plus", {{"n", settings.BonusRubyButtonIncrease}}));
    b->onClick.Add([bonus] { bonus->OnMarketTap(); });
    return bonus;
}

// Creates and wires one complete popup but does not show it; OpenMarket does that, and picks the
// tab.
PopupMarket* BuildMarketPopup(SceneObject* parent, const GameSettings& settings) {
    td::UiRect* root = UiBuild::NewStretched(parent, "PopupMarket");
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<PopupMarket>();
    popup->settings = &settings;

    td::UiImage* panel = UiBuild::NewImage(o, "Panel", kPanel, {1000, 1640}, 56);
    panel->SetShadow(Color{0, 0, 0, 0.5f}, {0, -18}, 40);
    panel->GetRect()->SetAnchoredPosition({0, -40});
    SceneObject* p = &panel->Object();

    Text(p, "Title", "shop.title", 110, FontFace::Heavy, Color::White(), {460, 140})
        ->GetRect()
        ->Place({0, 1}, {0, 1}, {50, -28}, {460, 140});
    // The balance, beside the close button.
    td::UiImage* pill = UiBuild::NewImage(p, "Balance", Color{1, 1, 1, 0.08f}, {300, 96}, 48);
    pill->SetRaycastTarget(false);
    // The pill's right edge is 170 from the panel's side and the close button starts at 140, so 30
    // stays free. Both are centred 98 below the top.
    pill->GetRect()->Place({1, 1}, {1, 1}, {-170, -50}, {300, 96});
    Icon(&pill->Object(), "Coin", "coin", Color::White(), {76, 76})
        ->GetRect()
        ->Place({0, 0.5f}, {0, 0.5f}, {12, 0}, {76, 76});
    td::UiText* balance = Text(&pill->Object(), "Amount", "0", 52, FontFace::Title, kGold, {200, 96});
    balance->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    // The inset of 100 keeps the number clear of the coin, which ends at 88.
    balance->GetRect()->Stretch(100, 0, 16, 0);
    pill->Object().AddComponent<MarketBalance>()->label = balance;

    td::UiButton* close = UiBuild::NewButton(p, "Close", "", {100, 100}, Color{1, 1, 1, 0.12f});
    Clicks(close);
    close->GetRect()->Place({1, 1}, {0.5f, 0.5f}, {-90, -98}, {100, 100});
    Icon(&close->Object(), "X", "icon_close", Color::White(), {46, 46});
    close->onClick.Add([popup] { popup->CloseButtonPressed(); });
    popup->backButton = close;

    td::UiRect* tabs = UiBuild::NewRect(p, "Tabs", {900, 110});
    tabs->Place({0.5f, 1}, {0.5f, 1}, {0, -200}, {900, 110});
    // At -225 and 225 with a width of 430, the tabs span -440 to -10 and 10 to 440 in a strip 900
    // wide.
    TabParts cars = BuildTab(p, &tabs->Object(), "shop.cars", -225, MarketHandler::TABCAR);
    TabParts roads = BuildTab(p, &tabs->Object(), "shop.roads", 225, MarketHandler::TABROAD);
    cars.button->onClick.Add([popup] { popup->ClickTab(MarketHandler::TABCAR); });
    roads.button->onClick.Add([popup] { popup->ClickTab(MarketHandler::TABROAD); });

    // What the bars on the car cards mean, shown on the cars tab only.
    td::UiText* params = Text(p, "CarParams", "shop.hint", 32, FontFace::Body, kMuted, {900, 50});
    // Both hints share this position, so they must not be visible together. This one is handed to
    // the handlers as carParams, while the road hint follows OnTabShown.
    params->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 250}, {900, 50});
    // Its counterpart on the roads tab.
    td::UiText* roadHint = Text(p, "RoadParams", "shop.road_hint", 32, FontFace::Body, kMuted, {900, 50});
    roadHint->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 250}, {900, 50});
    roadHint->Object().SetActive(false);
    popup->OnTabShown.Add(
        [hint = &roadHint->Object()](int tab) { hint->SetActive(tab == MarketHandler::TABROAD); });

    // The random coin car, on the cars tab.
    td::UiButton* random = UiBuild::NewButton(p, "UnlockRandomButton", "", {440, 130}, kGreen);
    Clicks(random);
    random->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {-230, 56}, {440, 130});
    Text(&random->Object(), "Caption", "shop.random", 50, FontFace::Title, Color::White(), {240, 70})
        ->GetRect()
        ->SetAnchoredPosition({-70, 22});
    Icon(&random->Object(), "Coin", "coin", Color::White(), {52, 52})
        ->GetRect()
        ->SetAnchoredPosition({-120, -34});
    // The price text is made once, from the same setting that goes into the component's price
    // below. Both must keep coming from one source, or the button would show a different price
    // from the one it holds.
    Text(&random->Object(), "Price", td::Language::Integer(settings.RandomUnlockPrice), 40, FontFace::Title,
         kGold, {160, 52})
        ->GetRect()
        ->SetAnchoredPosition({-20, -34});
    td::UiImage* dice = Icon(&random->Object(), "Car", "icon_star", Color::White(), {80, 80});
    dice->GetRect()->SetAnchoredPosition({150, 0});
    auto* unlockRandom = random->Object().AddComponent<UnlockRandomButton>();
    unlockRandom->buttonBackground = random->Object().GetComponent<td::UiImage>();
    unlockRandom->price = settings.RandomUnlockPrice;
    // A copy of the pointer for the lambda, because the local cars is gone once this function
    // returns.
    MarketHandler* carHandler = cars.handler;
    random->onClick.Add([carHandler] { carHandler->UnlockRandomPressed(); });

    RubyBonusButton* bonus = BuildBonus(p, settings);
    // Both handlers share one bonus button, one random button and one car hint, so what either
    // does to them shows on both tabs.
    for (TabParts* t : {&cars, &roads}) {
        t->handler->rubyBonusButton = bonus;
        t->handler->unlockRandomButton = unlockRandom;
        t->handler->carParams = &params->Object();
        t->handler->settings = &settings;
    }
    popup->OnTabShown.Add(
        [panel](int tab) { panel->SetColor(tab == MarketHandler::TABROAD ? kRoadPanel : kPanel); });
    popup->marketHandler = cars.handler;
    popup->marketRoadHandler = roads.handler;
    popup->rubyBonusButton = bonus;
    return popup;
}

} // namespace

void BuildMarketLayer(td::Engine& e, const GameSettings& settings, int sortOrder) {
    // Drops the pointers from an earlier layer first. The popup manager is stored last, so the
    // layer does not count as ready while it is being built.
    g_layer = {};
    g_layer.settings = &settings;
    td::Canvas* canvas = UiBuild::NewCanvas(e, "MarketCanvas", sortOrder);
    SceneObject* root = &canvas->Object();

    td::UiImage* dark = UiBuild::NewImage(root, "DarkBackdrop", Color{0.02f, 0.03f, 0.08f, 0.82f}, {});
    dark->GetRect()->Stretch();
    // Hidden at the start; the popup manager gets it as its dark background.
    dark->Object().SetActive(false);
    td::UiRect* popups = UiBuild::NewStretched(root, "Popups");
    auto* pm = e.CreateObject("MarketPopupManager", root)->AddComponent<CorvidGames::Popup::PopupManager>();
    pm->parent = &popups->Object();
    pm->darkBackground = dark;
    pm->bgType = CorvidGames::Popup::PopupBackgroundType::WithDarkBG;
    g_layer.popups = pm;
}

bool MarketLayerReady() {
    // The order matters: the null check comes before the manager is asked anything, and its parent
    // is read after the check that it was not destroyed.
    return g_layer.popups && !g_layer.popups->IsDestroyed() && g_layer.popups->parent && g_layer.settings;
}

PopupMarket* OpenMarket(int tab) {
    if (!MarketLayerReady()) return nullptr;
    // An open market is reused, so a second request changes its tab instead of stacking another
    // popup on top. Other kinds of popup fail the cast and are passed over.
    for (auto* p : g_layer.popups->activePopups)
        if (auto* open = dynamic_cast<PopupMarket*>(p)) {
            open->ClickTab(tab);
            return open;
        }
    // The cards show the catalogue's pictures: painted once, the first time the market opens.
    static bool painted = false;
    // The flag is set just when the user data exists; a market opened before that leaves the
    // painting to a later opening. Being static, it also outlives a rebuild of the layer.
    if (!painted)
        if (auto* user = CarUserDataManager::Instance()) {
            PaintCataloguePreviews(user->carDetails, user->roadDetails);
            painted = true;
        }
    PopupMarket* popup = BuildMarketPopup(g_layer.popups->parent, *g_layer.settings);
    // The tab is chosen last, after the popup has been shown and initialised. By then the builder
    // has already attached the handlers and the OnTabShown listeners.
    g_layer.popups->Show(popup, 0);
    popup->Init();
    popup->ClickTab(tab);
    return popup;
}
