// Once warmed up, a frame of UI (layout, drawing, hit tests, drags, clicks, a
// blinking caret, a fading group) allocates nothing in our code (SDL's software
// renderer mallocs as it draws; that is counted apart).
#include "UiFixture.h"
#include "engine/core/AllocationCounter.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiLayout.h"

using namespace td;

using UiSteadyState = UiFixture;

TEST_F(UiSteadyState, FramesAllocateNothingOnceWarmedUp) {
    auto device = HeadlessDevice::Create(540, 960);
    ASSERT_TRUE(device);
    Screen::SetSize(540, 960);
    RenderSystem render(&engine, device.get());
    ui.AttachTo(render);

    UiImage* panel = UiBuild::NewImage(root, "Panel", Color::Hex(0xF4F5FA), {900, 1400}, 50);
    panel->SetShadow(Color{0, 0, 0, 0.4f}, {0, -16}, 30);
    auto* group = panel->Object().AddComponent<UiGroup>();
    UiImage* list = UiBuild::NewImage(&panel->Object(), "List", Color::White(), {800, 900}, 30);
    list->GetRect()->SetAnchoredPosition({0, -150});
    auto* scroll = list->Object().AddComponent<ScrollView>();
    list->Object().AddComponent<UiMask>();
    UiRect* content = UiBuild::NewRect(&list->Object(), "Content", {0, 0});
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    auto* v = content->Object().AddComponent<UiVerticalLayout>();
    v->SetSpacing(12);
    v->SetFitMain(true);
    int clicks = 0;
    for (int i = 0; i < 50; ++i) {
        UiButton* row = UiBuild::NewButton(&content->Object(), "Row", "Mission row with a label", {0, 110},
                                           Color::Hex(0x22C55E), Color::White(), 40);
        row->onClick.Add([&clicks] { ++clicks; });
    }
    scroll->SetContent(content);
    UiImage* fieldBg = UiBuild::NewImage(&panel->Object(), "Field", Color::White(), {700, 100}, 24);
    fieldBg->GetRect()->SetAnchoredPosition({0, 550});
    auto* field = fieldBg->Object().AddComponent<UiInputField>();
    field->SetTextComponent(
        UiBuild::NewText(&fieldBg->Object(), "Text", "", 40, FontFace::Body, Color::Black()));
    field->SetText("Ada");

    auto frame = [&](int i) {
        const int phase = i % 40;
        if (phase == 0) input.InjectTouchBegin(0, Screen({0, -300}));
        if (phase > 0 && phase < 10)
            input.InjectTouchMove(0, Screen({0, -300.0f + (i % 80 < 40 ? 40 : -40) * phase}));
        if (phase == 10) input.InjectTouchEnd(0, Screen({0, 0}));
        if (phase == 20) input.InjectTouchBegin(1, Screen({0, 0}));
        if (phase == 22) input.InjectTouchEnd(1, Screen({0, 0}));
        if (phase == 25) input.InjectTouchBegin(2, Screen({0, 550}));
        if (phase == 27) input.InjectTouchEnd(2, Screen({0, 550}));
        if (phase == 30) Tween::Alpha(&panel->Object(), i % 80 < 40 ? 0.6f : 1.0f, 0.15f);
        engine.Tick(1.0f / 60);
    };
    for (int i = 0; i < 80; ++i)
        frame(i);
    const long long before = NewAllocationCount();
    for (int i = 80; i < 240; ++i)
        frame(i);
    EXPECT_GT(before, 0) << "the counter is live (building the scene allocated)";
    EXPECT_EQ(NewAllocationCount() - before, 0);
    EXPECT_GT(clicks, 0) << "the scenario did click rows";
    EXPECT_TRUE(field->IsFocused());
    EXPECT_LT(group->Alpha(), 1.01f);
    EXPECT_EQ(ui.LastDrawnCanvases(), 1);
    ui.Detach(); // the render system goes first
}
