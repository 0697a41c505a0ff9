/*
 * Registers a scene that shows the UI controls over a picture of a road. BuildSandbox makes the
 * world, a pool of mission rows, the popup manager with its backdrops, a top bar and a
 * SandboxStarter. One frame after its Start, the starter builds a SandboxPopup, hands it to the
 * PopupManager and then lets it take its rows from the pool; the open button repeats this when no
 * popup is active. Button callbacks hold plain pointers to the row, popup or starter they act on,
 * so those must live as long as the buttons do.
 */
#include "scenes/UiSandboxScene.h"
#include "engine/animation/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Tween.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui/UiSlider.h"
#include "framework/ObjectPooler.h"
#include "framework/PoolableObject.h"
#include "ui/BackgroundHandler.h"
#include "ui/BlurOnce.h"
#include "ui/PopupBase.h"
#include "ui/PopupManager.h"
#include "ui/RatioFitter.h"
#include <string>

using namespace td;
using CorvidGames::Popup::PopupManager;

namespace {

// ---- palette ----
constexpr Color kPanel = Color::Hex(0xF4F5FA);
constexpr Color kHeader = Color::Hex(0x6C5CE7);
constexpr Color kInk = Color::Hex(0x2B2D42);
constexpr Color kMuted = Color::Hex(0x8A90A8);
constexpr Color kLine = Color::Hex(0xDCDFEA);
constexpr Color kGreen = Color::Hex(0x22C55E);
constexpr Color kOrange = Color::Hex(0xFF9F1C);
constexpr Color kRed = Color::Hex(0xFF4757);
constexpr Color kWorld = Color::Hex(0x2E4A7D);
constexpr Color kAsphalt = Color::Hex(0x2A3048);

// Sets both the size of the pool entry and the number of rows a popup asks for. The missions
// caption writes its 50 as plain text and does not follow this value.
constexpr int kRowCount = 50;

SpritePtr Art(std::string_view key) {
    return SpriteFactory::Instance().Get(key);
}

// Sets all four placement values and hands the rect back. With anchor and pivot both {1, 0.5f} and
// x = -24, as for the claim button, the right edge sits 24 inside the parent's right edge.
UiRect* Place(UiRect* r, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    r->Place(anchor, pivot, pos, size);
    return r;
}

UiImage* Icon(SceneObject* parent, std::string_view name, std::string_view key, Color c, Vec2 size) {
    UiImage* img = UiBuild::NewImage(parent, name, c, size);
    img->SetSprite(Art(key));
    img->SetPreserveAspect(true);
    img->SetRaycastTarget(false);
    return img;
}

// Gives an object in a layout its preferred height. The default flexible share of 0 asks for no
// spare room; the missions frame passes 1 to take what the column has left.
UiLayoutElement* Height(SceneObject* o, float h, float flexible = 0) {
    auto* le = o->AddComponent<UiLayoutElement>();
    le->SetPreferredHeight(h);
    le->SetFlexibleHeight(flexible);
    return le;
}

// A red badge with a number that pulses to draw the eye.
SceneObject* Badge(SceneObject* parent, std::string_view number) {
    UiImage* disc = UiBuild::NewImage(parent, "Badge", kRed, {56, 56});
    disc->SetSprite(UiArt::Disc());
    disc->SetRaycastTarget(false);
    disc->SetShadow(Color{0, 0, 0, 0.3f}, {0, -3}, 6);
    Place(disc->GetRect(), {1, 1}, {0.5f, 0.5f}, {-10, -10}, {56, 56});
    UiText* t =
        UiBuild::NewText(&disc->Object(), "Count", number, 34, FontFace::Title, Color::White(), {56, 56});
    t->GetRect()->Stretch(0, 2, 0, 0);
    auto* anim = disc->Object().AddComponent<Animator>();
    AnimationClip pulse;
    // One loop lasts 1.6 s: up to 1.18 by 0.35 s, back to 1 by 0.7 s, then 0.9 s of rest. The last
    // key makes that rest by repeating the value 1; without it the badge would throb without a
    // pause.
    pulse.Key(AnimProperty::Scale, 0, 1)
        .Key(AnimProperty::Scale, 0.35f, 1.18f, Ease::OutQuad)
        .Key(AnimProperty::Scale, 0.7f, 1, Ease::InQuad)
        .Key(AnimProperty::Scale, 1.6f, 1)
        .SetLoop();
    anim->AddState("Pulse", std::move(pulse));
    return &disc->Object();
}

// ---- a pooled mission row ----

class SandboxRow : public CorvidGames::PoolableObject {
public:
    UiImage* numberDisc = nullptr;
    UiText* numberText = nullptr;
    UiText* title = nullptr;
    UiText* detail = nullptr;
    UiButton* claim = nullptr;
    UiText* progress = nullptr;
    SceneObject* done = nullptr;
    SceneObject* locked = nullptr;
    int index = 0;
    bool claimed = false;

    void Init() override { Object().SetLocalScale({1, 1, 1}); }
    // Setup does not reset claimed, so a row reused with the flag still set would show as done.
    // Clearing it here gives the next mission a fresh start.
    void WashOut() override { claimed = false; }

    // Derives the mission from the row number alone. For i = 6 the goal is kGoals[1], the amount 3
    // + 42 % 40 = 5 and the reward 50 + 25 * 6 = 200, so row 7 reads "Collect 5 coins". Amounts
    // stay within 3 to 42 and rewards within 50 to 225.
    void Setup(int i) {
        index = i;
        // Each entry serves as a snprintf format with one int, so a new one needs exactly one %d,
        // and the 5 in i % 5 below has to grow with the list.
        static const char* kGoals[] = {"Drift through %d turns", "Collect %d coins", "Score %d in one run",
                                       "Land %d perfect drifts in a row without touching the edge",
                                       "Play %d runs"};
        const int amount = 3 + (i * 7) % 40;
        char buf[96];
        std::snprintf(buf, sizeof buf, kGoals[i % 5], amount);
        title->SetText(buf);
        std::snprintf(buf, sizeof buf, "Reward  +%d", 50 + 25 * (i % 8));
        detail->SetText(buf);
        numberText->SetText(std::to_string(i + 1));
        Refresh();
    }

    // Derives the row's look from index and claimed, so it must run after either changes. Rows 0
    // to 2 are done, 3 and 4 can be claimed, 5 is in progress and 6 upwards are locked. Claiming
    // row 3 turns isDone on and claimable off, so the check mark replaces the button. The button,
    // check, lock and progress text overlap at the right edge, and these rules leave one visible.
    void Refresh() {
        const bool isDone = index < 3 || claimed;
        const bool claimable = !isDone && index < 5;
        const bool active = index == 5;
        const bool later = index > 5;
        numberDisc->SetColor(isDone ? kGreen : claimable ? kOrange : active ? kHeader : kLine);
        numberText->SetColor(later ? kMuted : Color::White());
        title->SetColor(later ? kMuted : kInk);
        claim->Object().SetActive(claimable);
        done->SetActive(isDone);
        locked->SetActive(later);
        progress->Object().SetActive(active);
        progress->SetText("2<size=70%>/5");
    }
};

SceneObject* BuildRow(SceneObject* parent) {
    UiRect* row = UiBuild::NewRect(parent, "MissionRow", {800, 128});
    SceneObject* o = &row->Object();
    auto* bg = o->AddComponent<UiImage>(Color::White(), 30);
    bg->SetShadow(Color{0.1f, 0.12f, 0.3f, 0.12f}, {0, -4}, 12);
    auto* r = o->AddComponent<SandboxRow>();

    r->numberDisc = UiBuild::NewImage(o, "Number", kHeader, {80, 80});
    r->numberDisc->SetSprite(UiArt::Disc());
    r->numberDisc->SetRaycastTarget(false);
    Place(r->numberDisc->GetRect(), {0, 0.5f}, {0, 0.5f}, {24, 0}, {80, 80});
    r->numberText = UiBuild::NewText(&r->numberDisc->Object(), "Text", "1", 38, FontFace::Title);
    r->numberText->GetRect()->Stretch(0, 2, 0, 0);

    r->title = UiBuild::NewText(o, "Title", "", 34, FontFace::BodyBold, kInk);
    r->title->SetAlignment(HAlign::Left, VAlign::Middle);
    r->title->SetWrap(false);
    r->title->SetOverflow(TextOverflow::Ellipsis);
    // The title stretches with the row: it starts at 128 (24 margin, 80 disc, 24 gap) and stops
    // 228 before the right edge (24 gap, 180 button, 24 margin). A row 800 wide leaves it 444, and
    // longer goals end in an ellipsis.
    r->title->GetRect()->SetAnchors({0, 0.5f}, {1, 0.5f});
    r->title->GetRect()->SetOffsetMin({128, 2});
    r->title->GetRect()->SetOffsetMax({-228, 50});

    r->detail = UiBuild::NewText(o, "Detail", "", 28, FontFace::Body, kMuted);
    r->detail->SetAlignment(HAlign::Left, VAlign::Middle);
    r->detail->SetWrap(false);
    r->detail->GetRect()->SetAnchors({0, 0.5f}, {1, 0.5f});
    r->detail->GetRect()->SetOffsetMin({128, -46});
    r->detail->GetRect()->SetOffsetMax({-228, -6});

    r->claim = UiBuild::NewButton(o, "Claim", "CLAIM", {180, 76}, kGreen, Color::White(), 34);
    Place(r->claim->GetRect(), {1, 0.5f}, {1, 0.5f}, {-24, 0}, {180, 76});
    // Refresh comes first because it activates the check disc, which then pops from 0.2 to full
    // size. StopAll ends any earlier tween on that disc, so that two do not fight over its scale.
    r->claim->onClick.Add([r] {
        r->claimed = true;
        r->Refresh();
        Tween::StopAll(r->done);
        r->done->SetLocalScale({0.2f, 0.2f, 1});
        Tween::Scale(r->done, {1, 1, 1}, 0.3f).SetEase(Ease::OutBack);
    });

    r->progress = UiBuild::NewText(o, "Progress", "2/5", 44, FontFace::Title, kHeader, {180, 76});
    Place(r->progress->GetRect(), {1, 0.5f}, {1, 0.5f}, {-24, 0}, {180, 76});
    r->progress->SetAlignment(HAlign::Right, VAlign::Middle);

    UiImage* done = UiBuild::NewImage(o, "Done", kGreen, {64, 64});
    done->SetSprite(UiArt::Disc());
    Place(done->GetRect(), {1, 0.5f}, {1, 0.5f}, {-40, 0}, {64, 64});
    Icon(&done->Object(), "Check", "icon_check", Color::White(), {40, 40});
    r->done = &done->Object();

    UiImage* lock = Icon(o, "Locked", "icon_lock", kLine, {52, 52});
    Place(lock->GetRect(), {1, 0.5f}, {1, 0.5f}, {-46, 0}, {52, 52});
    r->locked = &lock->Object();
    return o;
}

// ---- the sandbox popup ----

class SandboxPopup : public CorvidGames::Popup::PopupBase {
public:
    SceneObject* list = nullptr;
    ScrollView* scroll = nullptr;
    UiSlider* slider = nullptr;
    UiText* sliderValue = nullptr;
    UiInputField* input = nullptr;
    UiText* greeting = nullptr;

    // Takes the rows from the pool and scrolls to the first open mission.
    void Init() {
        // Without a pool the loop adds nothing, and a pool that returns no row ends the list
        // early; the scroll routine starts in either case. Rows are parented in index order, which
        // is their order in the list.
        auto* pool = CorvidGames::ObjectPooler::Instance();
        for (int i = 0; i < kRowCount && pool; ++i) {
            SandboxRow* row = pool->GetPooledObject<SandboxRow>();
            if (!row) break;
            row->Object().SetParent(list, false);
            row->Object().SetLocalScale({1, 1, 1});
            row->Setup(i);
        }
        StartRoutine(ScrollIn());
    }

    Routine ScrollIn() {
        // Lets the rest of the frame finish, then rebuilds the layout before setting the position.
        // A normalized position is a share of the scrollable height, so it needs the content's
        // height with the new rows in it.
        co_await EndOfFrame{};
        scroll->RebuildLayout();
        scroll->SetVerticalNormalizedPosition(1);
    }
};

// Builds the whole control tree but no mission rows; Init adds those once the popup has been
// shown. Children are created back to front, panel first, since later siblings draw over earlier
// ones.
SandboxPopup* BuildPopup(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "SandboxPopup", {960, 1580});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<SandboxPopup>();

    UiImage* panel = UiBuild::NewImage(o, "Panel", kPanel, {}, 56);
    panel->GetRect()->Stretch();
    panel->SetShadow(Color{0.02f, 0.03f, 0.12f, 0.5f}, {0, -22}, 44);

    // Header: rounded on top, square where it meets the body.
    UiImage* header = UiBuild::NewImage(o, "Header", kHeader, {}, 56);
    header->GetRect()->SetAnchors({0, 1}, {1, 1});
    header->GetRect()->SetPivot({0.5f, 1});
    // The anchors span the panel's top edge and the pivot is at the top, so this means full width
    // and 236 of height hanging down. The body's inset of 236 + 34 repeats that height plus a gap
    // and has to change with it.
    header->GetRect()->SetSizeDelta({0, 236});
    header->GetRect()->SetAnchoredPosition({0, 0});
    header->SetRoundCorners(UiImage::TopLeft | UiImage::TopRight);
    header->SetGradient(Color{0.86f, 0.84f, 0.96f, 1});
    UiText* title = UiBuild::NewText(&header->Object(), "Title", "UI SANDBOX", 88, FontFace::Heavy);
    title->GetRect()->SetAnchors({0, 1}, {1, 1});
    title->GetRect()->SetOffsetMin({60, -140});
    title->GetRect()->SetOffsetMax({-160, -44});
    title->SetAlignment(HAlign::Left, VAlign::Middle);
    title->SetWrap(false);
    title->SetShadow(Color{0.1f, 0.05f, 0.3f, 0.35f}, {0, -5}, 1);
    UiText* subtitle = UiBuild::NewText(&header->Object(), "Subtitle", "Every control, drawn by code", 36,
                                        FontFace::Body, Color{1, 1, 1, 0.82f});
    subtitle->GetRect()->SetAnchors({0, 1}, {1, 1});
    subtitle->GetRect()->SetOffsetMin({62, -200});
    subtitle->GetRect()->SetOffsetMax({-160, -140});
    subtitle->SetAlignment(HAlign::Left, VAlign::Middle);
    subtitle->SetWrap(false);

    UiButton* close = UiBuild::NewButton(&header->Object(), "Close", "", {96, 96}, Color{1, 1, 1, 0.2f});
    Place(close->GetRect(), {1, 1}, {0.5f, 0.5f}, {-92, -92}, {96, 96});
    Icon(&close->Object(), "X", "icon_close", Color::White(), {44, 44});
    close->onClick.Add([popup] { popup->CloseAnimated(); });

    // Body: one column.
    UiRect* body = UiBuild::NewStretched(o, "Body", 52, 52, 52, 236 + 34);
    auto* column = body->Object().AddComponent<UiVerticalLayout>();
    column->SetSpacing(22);

    // Returns the caption because the name section changes its text later. It captures by
    // reference, so it must not be kept for use after BuildPopup returns.
    auto sectionLabel = [&](std::string_view text) {
        UiText* t = UiBuild::NewText(&body->Object(), "Label", text, 30, FontFace::BodyBold, kMuted);
        t->SetAlignment(HAlign::Left, VAlign::Bottom);
        t->SetWrap(false);
        Height(&t->Object(), 40);
        return t;
    };

    // Volume: label, slider, value.
    sectionLabel("SOUND");
    UiRect* sliderRow = UiBuild::NewRect(&body->Object(), "SliderRow", {0, 84});
    Height(&sliderRow->Object(), 84);
    {
        UiText* label =
            UiBuild::NewText(&sliderRow->Object(), "Name", "Volume", 40, FontFace::BodyBold, kInk);
        Place(label->GetRect(), {0, 0.5f}, {0, 0.5f}, {0, 0}, {220, 84});
        label->SetAlignment(HAlign::Left, VAlign::Middle);
        UiImage* track = UiBuild::NewImage(&sliderRow->Object(), "Track", kLine, {}, 14);
        track->GetRect()->SetAnchors({0, 0.5f}, {1, 0.5f});
        track->GetRect()->SetOffsetMin({230, -14});
        track->GetRect()->SetOffsetMax({-150, 14});
        UiImage* fill = UiBuild::NewImage(&track->Object(), "Fill", kHeader, {}, 14);
        fill->GetRect()->SetAnchors({0, 0}, {0.5f, 1});
        fill->GetRect()->SetSizeDelta({0, 0});
        UiImage* handle = UiBuild::NewImage(&track->Object(), "Handle", Color::White(), {58, 58});
        handle->SetSprite(UiArt::Disc());
        handle->SetShadow(Color{0.1f, 0.1f, 0.3f, 0.3f}, {0, -4}, 8);
        handle->GetRect()->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        auto* slider = track->Object().AddComponent<UiSlider>();
        slider->SetFillRect(fill->GetRect());
        slider->SetHandleRect(handle->GetRect());
        UiText* value = UiBuild::NewText(&sliderRow->Object(), "Value", "72%", 44, FontFace::Title, kHeader);
        Place(value->GetRect(), {1, 0.5f}, {1, 0.5f}, {0, 0}, {130, 84});
        value->SetAlignment(HAlign::Right, VAlign::Middle);
        popup->slider = slider;
        popup->sliderValue = value;
        // Rounds to the nearest whole percent by adding 0.5 before the cast drops the fraction:
        // 0.72 gives 72.5 and so 72%. It is added before SetValue below, so that a change reported
        // by that call reaches the text.
        slider->onValueChanged.Add([value](float v) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(v * 100 + 0.5f));
            value->SetText(buf);
        });
        slider->SetValue(0.72f);
    }

    // Name: a text input.
    popup->greeting = sectionLabel("PLAYER NAME");
    {
        UiImage* outline = UiBuild::NewImage(&body->Object(), "NameField", Color::White(), {0, 112}, 30);
        Height(&outline->Object(), 112);
        UiImage* inner = UiBuild::NewImage(&outline->Object(), "Inner", Color::White(), {}, 27);
        // Leaves 3 of the outline visible all round; the inner radius of 27 is the outer 30 less
        // those 3, which keeps the border even in the corners. Its raycasts are off so that taps
        // land on the outline, which holds the input field.
        inner->GetRect()->Stretch(3, 3, 3, 3);
        inner->SetRaycastTarget(false);
        UiText* text = UiBuild::NewText(&outline->Object(), "Text", "", 42, FontFace::Body, kInk);
        text->GetRect()->Stretch(34, 0, 34, 0);
        text->SetAlignment(HAlign::Left, VAlign::Middle);
        text->SetWrap(false);
        text->SetOverflow(TextOverflow::Overflow);
        text->SetRichText(false);
        UiText* hint = UiBuild::NewText(&outline->Object(), "Placeholder", "Type a name\xE2\x80\xA6", 42,
                                        FontFace::Body, kMuted);
        hint->GetRect()->Stretch(34, 0, 34, 0);
        hint->SetAlignment(HAlign::Left, VAlign::Middle);
        hint->SetWrap(false);
        auto* field = outline->Object().AddComponent<UiInputField>();
        field->SetTextComponent(text);
        field->SetPlaceholder(hint);
        field->SetCharacterLimit(16);
        field->caretColor = kHeader;
        // The outline lights up in the header colour while the player types.
        UiSelectable::Look look = field->GetLook();
        look.normal = look.pressed = kLine;
        look.selected = kHeader;
        field->SetLook(look);
        UiImage* pencil = Icon(&outline->Object(), "Star", "icon_star", kOrange, {46, 46});
        Place(pencil->GetRect(), {1, 0.5f}, {1, 0.5f}, {-32, 0}, {46, 46});
        popup->input = field;
        UiText* label = popup->greeting;
        // The section caption doubles as the reply: a name turns it into a greeting, and an empty
        // field brings the first caption back. The name itself is not stored here.
        field->onEndEdit.Add([label](std::string_view name) {
            label->SetText(name.empty() ? std::string_view("PLAYER NAME")
                                        : std::string_view("NICE TO MEET YOU"));
        });
    }

    // Missions: a scrolling list of pooled rows.
    sectionLabel("MISSIONS  \xC2\xB7  50");
    {
        UiImage* frame = UiBuild::NewImage(&body->Object(), "Missions", Color::Hex(0xE9EBF4), {}, 34);
        // The one item in the column with a flexible share. The others take 448 (three captions of
        // 40, then 84, 112 and 132) and the six gaps 132, so the rest of the body's height goes to
        // this frame.
        Height(&frame->Object(), 300, 1);
        auto* scroll = frame->Object().AddComponent<ScrollView>();
        UiRect* viewport = UiBuild::NewStretched(&frame->Object(), "Viewport", 0, 8, 0, 8);
        viewport->Object().AddComponent<UiMask>();
        UiRect* content = UiBuild::NewRect(&viewport->Object(), "Content", {0, 0});
        content->SetAnchors({0, 1}, {1, 1});
        // The top pivot keeps the first row in place while SetFitMain lets the content grow
        // downwards with its rows. Fifty rows of 128, 49 gaps of 14 and 24 of padding make 7110,
        // far more than the viewport shows.
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, 0});
        auto* rows = content->Object().AddComponent<UiVerticalLayout>();
        rows->SetPadding({18, 18, 12, 12});
        rows->SetSpacing(14);
        rows->SetFitMain(true);
        scroll->SetContent(content);
        scroll->SetViewport(viewport);
        popup->list = &content->Object();
        popup->scroll = scroll;
        // A soft fade under the top edge hints that the list scrolls.
        UiImage* fade = UiBuild::NewImage(&frame->Object(), "Fade", Color{0.91f, 0.92f, 0.96f, 0.9f}, {});
        // The fade is a child of the frame, not of the content, so it stays put while the rows
        // move, and being made after the viewport it draws over them. Its offset of -8 matches the
        // viewport's inset.
        fade->SetSprite(UiArt::FadeDown());
        fade->GetRect()->SetAnchors({0, 1}, {1, 1});
        fade->GetRect()->SetPivot({0.5f, 1});
        fade->GetRect()->SetSizeDelta({-60, 26});
        fade->GetRect()->SetAnchoredPosition({0, -8});
        fade->SetRaycastTarget(false);
    }

    // Buttons.
    UiRect* buttons = UiBuild::NewRect(&body->Object(), "Buttons", {0, 132});
    Height(&buttons->Object(), 132);
    auto* row = buttons->Object().AddComponent<UiHorizontalLayout>();
    row->SetSpacing(28);
    row->SetPadding({0, 0, 8, 8});
    UiButton* later =
        UiBuild::NewButton(&buttons->Object(), "Later", "LATER", {300, 116}, Color::Hex(0xE3E6F0), kInk, 46);
    later->Object().AddComponent<UiLayoutElement>()->SetFlexibleWidth(1);
    later->onClick.Add([popup] { popup->CloseAnimated(); });
    UiButton* play =
        UiBuild::NewButton(&buttons->Object(), "Play", "PLAY", {400, 116}, kGreen, Color::White(), 50);
    play->Object().AddComponent<UiLayoutElement>()->SetFlexibleWidth(1.4f);
    UiText* playLabel = UiBuild::LabelOf(play);
    playLabel->GetRect()->SetAnchoredPosition({26, 0});
    UiImage* playIcon = Icon(&play->Object(), "Icon", "icon_play", Color::White(), {44, 44});
    Place(playIcon->GetRect(), {0.5f, 0.5f}, {0.5f, 0.5f}, {-80, 0}, {44, 44});
    // Steps the volume from code: 0.72 goes to 0.82, then 0.92, and from there, being above 0.9,
    // back to 0.1. The test keeps the sum from passing 1.
    play->onClick.Add([popup] {
        popup->slider->SetValue(popup->slider->Value() > 0.9f ? 0.1f : popup->slider->Value() + 0.1f);
    });
    return popup;
}

// ---- the world behind ----

SpriteRenderer* WorldSprite(Engine& e, std::string_view name, std::string_view key, Color c, Vec3 pos,
                            Vec2 size, std::string_view layer, float rotation = 0, int order = 0) {
    SceneObject* o = e.CreateObject(name);
    o->SetLocalPosition(pos);
    o->SetLocalRotation(rotation);
    auto* r = o->AddComponent<SpriteRenderer>(Art(key), c);
    // Sliced drawing stretches the middle of a picture and keeps its corners, so long road pieces
    // stay evenly rounded. Callers that want the whole picture scaled switch to Simple afterwards
    // and set the object's scale.
    r->SetDrawMode(DrawMode::Sliced);
    r->SetSize(size);
    r->SetSortingLayer(layer);
    r->SetSortingOrder(order);
    return r;
}

Camera* BuildWorld(Engine& e) {
    SceneObject* camObj = e.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->SetLocalPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetBackgroundColor(kWorld);
    camObj->AddComponent<RatioFitter>()->Method = RatioFitter::AdjustMethod::Scale;

    SpriteRenderer* pattern =
        WorldSprite(e, "Pattern", "bg_pattern", Color{1, 1, 1, 0.07f}, {0, 0, 0}, {14, 22}, "Background");
    pattern->SetDrawMode(DrawMode::Tiled);

    // A road up from the bottom, a right turn round a pin, up again; each piece
    // sits on a slightly wider light copy, which gives edge lines at every join.
    const Color edge{0.86f, 0.9f, 1, 0.55f};
    struct Piece {
        Vec2 centre, size;
    };
    // The turn spans both lanes, x from -2.1 to 3.1 and y from 0.2 to 2.6. The first lane (x -2.1
    // to 0.3) ends at its top and the last (x 0.7 to 3.1) begins at its bottom, so the outer sides
    // line up; moving one piece means moving the others.
    const Piece road[] = {
        {{-0.9f, -1.7f}, {2.4f, 8.6f}}, {{0.5f, 1.4f}, {5.2f, 2.4f}}, {{1.9f, 3.6f}, {2.4f, 6.8f}}};
    for (const Piece& p : road) {
        // The copy sticks out 0.08 on each side. All copies use order 0 and all asphalt order 1,
        // so where pieces overlap the asphalt hides its neighbour's edge and no line crosses the
        // road.
        WorldSprite(e, "Road edge", "rounded_rect", edge, {p.centre, 0}, p.size + Vec2{0.16f, 0.16f}, "Road",
                    0, 0);
        WorldSprite(e, "Road", "rounded_rect", kAsphalt, {p.centre, 0}, p.size, "Road", 0, 1);
    }
    auto simple = [&](std::string_view name, std::string_view key, Color c, Vec3 pos, float scale,
                      std::string_view layer, float rot = 0, int order = 0) {
        SpriteRenderer* r = WorldSprite(e, name, key, c, pos, {1, 1}, layer, rot, order);
        r->SetDrawMode(DrawMode::Simple);
        r->Object().SetLocalScale({scale, scale, 1});
        return r;
    };
    const Vec3 pinAt{1.3f, -0.2f, 0};
    simple("Pin glow", "glow", Color{1, 0.82f, 0.35f, 0.55f}, pinAt, 1.7f, "Effects");
    simple("Pin", "pin", Color::Hex(0xFFD166), pinAt, 0.55f, "Road", 0, 3);

    // The car swinging round the pin on its rope, tyre marks fading behind it.
    const Vec3 car{-0.9f, -0.5f, 0};
    for (float dx : {-0.2f, 0.2f}) {
        SpriteRenderer* mark = WorldSprite(e, "Tyre mark", "gradient_v", Color{0.06f, 0.07f, 0.12f, 0.55f},
                                           car + Vec3{dx - 0.22f, -1.25f, 0}, {0.09f, 1.9f}, "Road", -10, 2);
        mark->SetDrawMode(DrawMode::Simple);
        mark->Object().SetLocalScale({3, 1.9f, 1});
    }
    // The rope is a thin bar centred between car and pin, as long as their distance and turned by
    // the angle of d, converted to degrees. Here d is (2.2, 0.3), so the bar lies at (0.2, -0.35),
    // is about 2.22 long and tilts by about 7.8 degrees.
    const Vec2 d = pinAt.xy() - car.xy();
    WorldSprite(e, "Rope", "white", Color{1, 1, 1, 0.85f}, {(car.xy() + pinAt.xy()) * 0.5f, 0},
                {d.Length(), 0.05f}, "Car", std::atan2(d.y, d.x) * kRad2Deg, 0);
    simple("Car shadow", "shadow_round", Color{0, 0, 0, 0.5f}, car + Vec3{0.07f, -0.12f, 0}, 1.25f, "Car",
           -25, 1);
    // Body, windscreen and roof are separate objects, so each gets the same -25 degrees and an
    // offset that is already turned: 0.2 forward along the tilted car is about (0.08, 0.18), close
    // to the windscreen's. A new angle needs new offsets.
    WorldSprite(e, "Car", "rounded_rect", Color::Hex(0xFF6B6B), car, {0.62f, 1.08f}, "Car", -25, 2);
    WorldSprite(e, "Windscreen", "rounded_rect", Color::Hex(0x1B1E2E), car + Vec3{0.09f, 0.18f, 0},
                {0.46f, 0.26f}, "Car", -25, 3);
    WorldSprite(e, "Roof", "rounded_rect", Color::Hex(0xFF8787), car + Vec3{-0.03f, -0.08f, 0},
                {0.44f, 0.34f}, "Car", -25, 3);
    for (Vec2 at : {Vec2{0.3f, 1.4f}, Vec2{1.3f, 1.4f}, Vec2{1.9f, 2.8f}, Vec2{1.9f, 3.8f}})
        simple("Coin", "coin", Color::White(), {at, 0}, 0.46f, "Effects");

    SpriteRenderer* vignette =
        WorldSprite(e, "Vignette", "vignette", Color{1, 1, 1, 0.75f}, {0, 0, 0}, {7, 12}, "Overlay");
    vignette->SetDrawMode(DrawMode::Simple);
    vignette->Object().SetLocalScale({7, 12, 1});
    return cam;
}

// Opens the popup once the pool has filled, and again from the button below it.
class SandboxStarter : public Component {
public:
    SceneObject* popupParent = nullptr;
    UiButton* openButton = nullptr;

    void Start() override {
        if (auto* bg = Engine::Current().FindObjectOfType<BackgroundHandler>())
            bg->ChangeBackgroundColor(kWorld, false);
        openButton->onClick.Add([this] { Open(); });
        StartRoutine(OpenSoon());
    }

    Routine OpenSoon() {
        // The pool fills itself in its first frame, so opening straight from Start could find no
        // rows to take.
        co_await NextFrame{};
        Open();
    }

    // Does nothing while a popup is active, so a second press neither stacks another nor asks the
    // pool for 50 more rows. Each opening builds a new popup, which puts the slider and the name
    // field back to their defaults. Init comes after Show, as it starts a routine on the popup,
    // which is inactive until then.
    void Open() {
        PopupManager* pm = PopupManager::Instance();
        if (!pm || !pm->activePopups.empty()) return;
        SandboxPopup* popup = BuildPopup(popupParent);
        popup->Object().SetActive(false);
        pm->Show(popup, 0);
        popup->Init();
    }
};

void BuildSandbox(Scene&) {
    Engine& e = Engine::Current();
    Camera* camera = BuildWorld(e);
    e.CreateObject("Background")->AddComponent<BackgroundHandler>();

    SceneObject* poolObj = e.CreateObject("ObjectPooler");
    auto* pool = poolObj->AddComponent<CorvidGames::ObjectPooler>();
    // The entry has to be in the list before the pool's first frame, when the pool makes its rows
    // with BuildRow.
    pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<SandboxRow>(&BuildRow, kRowCount, true));

    // The game screen under the popups.
    Canvas* canvas = UiBuild::NewCanvas(e, "UI", 0);
    SceneObject* root = &canvas->Object();
    UiButton* open =
        UiBuild::NewButton(root, "OpenPopup", "OPEN POPUP", {600, 150}, kGreen, Color::White(), 56);
    Place(open->GetRect(), {0.5f, 0}, {0.5f, 0}, {0, 160}, {600, 150});

    // The two backdrops and the popup parent are made after the open button and in this order, so
    // they cover the button and the popups lie on top of both.
    UiImage* blur = UiBuild::NewImage(root, "BlurBackdrop", Color::White(), {});
    blur->GetRect()->Stretch();
    auto* blurOnce = blur->Object().AddComponent<CorvidGames::Popup::BlurOnce>();
    blurOnce->image = blur;
    blurOnce->cameraList.push_back(camera);
    blur->Object().SetActive(false);

    UiImage* dark = UiBuild::NewImage(root, "DarkBackdrop", Color::Hex(0x0B0D1A), {});
    dark->GetRect()->Stretch();
    dark->Object().SetActive(false);

    UiRect* popups = UiBuild::NewStretched(root, "Popups");
    SceneObject* pmObj = e.CreateObject("PopupManager", root);
    auto* pm = pmObj->AddComponent<PopupManager>();
    pm->parent = &popups->Object();
    pm->blurImage = blur;
    pm->darkBackground = dark;
    pm->bgType = CorvidGames::Popup::PopupBackgroundType::WithBlur;

    // The top bar stays above the popups: the player sees the balance while shopping.
    Canvas* top = UiBuild::NewCanvas(e, "TopBar", 10);
    UiImage* pill = UiBuild::NewImage(&top->Object(), "Coins", Color{0.03f, 0.04f, 0.12f, 0.45f}, {}, 46);
    Place(pill->GetRect(), {0, 1}, {0, 1}, {36, -40}, {300, 92});
    pill->SetRaycastTarget(false);
    UiImage* coin = Icon(&pill->Object(), "Coin", "coin", Color::White(), {72, 72});
    Place(coin->GetRect(), {0, 0.5f}, {0, 0.5f}, {12, 0}, {72, 72});
    UiText* amount = UiBuild::NewText(&pill->Object(), "Amount", "1,250", 52, FontFace::Title);
    amount->GetRect()->Stretch(100, 0, 24, 0);
    amount->SetAlignment(HAlign::Left, VAlign::Middle);

    UiButton* gear =
        UiBuild::NewButton(&top->Object(), "Settings", "", {104, 104}, Color{0.03f, 0.04f, 0.12f, 0.45f});
    Place(gear->GetRect(), {1, 1}, {1, 1}, {-36, -34}, {104, 104});
    Icon(&gear->Object(), "Gear", "icon_gear", Color::White(), {60, 60});
    Badge(&gear->Object(), "3");

    auto* starter = e.CreateObject("Starter")->AddComponent<SandboxStarter>();
    // Start uses the button and Open the parent, both without a check, so they must be set before
    // the starter's first frame.
    starter->popupParent = &popups->Object();
    starter->openButton = open;
}

} // namespace

// Ties the builder to the name UiSandbox; the objects are made when BuildSandbox runs, not here.
void RegisterUiSandboxScene(td::Engine& engine) {
    engine.RegisterScene("UiSandbox", &BuildSandbox);
}
