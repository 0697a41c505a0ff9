// The popup framework's rules: one shared backdrop, delayed shows, closes that
// come twice, come late, come with the game frozen, or come for popups the
// manager never showed; the pop-in; pooled rows going home.
#include "PopupFixture.h"
#include "framework/ObjectPooler.h"
#include "framework/PoolableObject.h"

using namespace td;
using namespace CorvidGames::Popup;

using PopupManagerTest = PopupFixture;

TEST_F(PopupManagerTest, TwoPopupsShareOneBackdropThatFadesInOnce) {
    PopupBase* a = NewPopup("A");
    PopupBase* b = NewPopup("B");
    pm->Show(a, 0);
    EXPECT_TRUE(DarkOn());
    EXPECT_FLOAT_EQ(dark->GetColor().a, 0) << "the fade starts from clear";
    // Seconds(0.5f) runs 30 ticks of 1/60 s, by which time the fade has reached its full 0.8.
    Seconds(0.5f);
    EXPECT_NEAR(dark->GetColor().a, 0.8f, 1e-4f);
    pm->Show(b, 0);
    // One tick is enough to expose a restarted fade, because the alpha would then be close to 0
    // again.
    Seconds(1.0f / 60);
    EXPECT_NEAR(dark->GetColor().a, 0.8f, 1e-4f) << "a second popup does not restart the fade";
    EXPECT_EQ(b->Object().SiblingIndex(), 1) << "the popup shown last is drawn on top";
    ASSERT_EQ(pm->activePopups.size(), 2u);

    a->Close(0);
    EXPECT_TRUE(DarkOn());
    EXPECT_EQ(pm->activePopups.size(), 1u);
    b->Close(0);
    EXPECT_FALSE(DarkOn()) << "removed at the moment the last popup closes";
    EXPECT_TRUE(pm->activePopups.empty());
    // Closing leaves the object in place until the end of the frame, so a few ticks must run
    // before the lookups by name can come back empty.
    Seconds(0.1f);
    EXPECT_EQ(engine.FindObject("A"), nullptr);
    EXPECT_EQ(engine.FindObject("B"), nullptr);
}

TEST_F(PopupManagerTest, APopupWaitingToOpenCountsAsOpen) {
    PopupBase* a = NewPopup("A");
    PopupBase* late = NewPopup("Late");
    pm->Show(a, 0);
    // The delay is 30 ticks. A closes after 12 of them, when Late is listed as open but not yet
    // active; the 24 ticks after that carry it past its delay.
    pm->Show(late, 0.5f);
    Seconds(0.2f);
    EXPECT_FALSE(late->Object().ActiveSelf()) << "still waiting";
    a->Close(0);
    EXPECT_TRUE(DarkOn()) << "the waiting popup keeps the backdrop";
    Seconds(0.4f);
    EXPECT_TRUE(late->Object().ActiveSelf());
    EXPECT_EQ(late->Object().Parent(), container);
    late->Close(0);
    EXPECT_FALSE(DarkOn());

    // Closed during its wait: it never opens and nothing else changes.
    PopupBase* b = NewPopup("B");
    PopupBase* never = NewPopup("Never");
    pm->Show(b, 0);
    pm->Show(never, 0.3f);
    never->Close(0);
    // Runs beyond the 0.3 s delay, so a show that had survived the close would have happened by
    // now.
    Seconds(0.5f);
    EXPECT_TRUE(DarkOn());
    // Fatal on purpose: the next line indexes the list and needs an entry there.
    ASSERT_EQ(pm->activePopups.size(), 1u);
    EXPECT_EQ(pm->activePopups[0], b);
}

TEST_F(PopupManagerTest, ClosingTwiceOrClosingAPopupNeverShownChangesNothingElse) {
    PopupBase* a = NewPopup("A");
    PopupBase* b = NewPopup("B");
    PopupBase* stray = NewPopup("Stray");
    int closes = 0;
    a->OnClose.Add([&closes](PopupBase*) { ++closes; });
    pm->Show(a, 0);
    pm->Show(b, 0);
    Seconds(0.3f);

    // The manager does not have this popup in its list, so its close must neither remove another
    // entry nor switch off the backdrop.
    stray->Close(0);
    EXPECT_TRUE(DarkOn());
    EXPECT_EQ(pm->activePopups.size(), 2u);

    // All three calls come before the next tick, while A still exists. The last one asks for a
    // delay, and the 0.3 s run below outlasts it, so a late second close would show up in the
    // count of popups or in B.
    a->Close(0);
    a->Close(0);
    a->Close(0.2f);
    EXPECT_EQ(closes, 1) << "listeners hear a close once";
    EXPECT_TRUE(DarkOn());
    ASSERT_EQ(pm->activePopups.size(), 1u);
    EXPECT_EQ(pm->activePopups[0], b);
    Seconds(0.3f);
    EXPECT_TRUE(b->Object().ActiveSelf());
}

TEST_F(PopupManagerTest, DelayedCloseWaitsInGameTimeAndTheFrozenGameKeepsItOpen) {
    PopupBase* a = NewPopup("A");
    pm->Show(a, 0);
    a->Close(0.5f);
    Seconds(0.4f);
    EXPECT_TRUE(Alive("A"));
    EXPECT_TRUE(a->Object().ActiveSelf());
    Seconds(0.2f);
    EXPECT_FALSE(Alive("A"));
    EXPECT_FALSE(DarkOn());

    PopupBase* frozen = NewPopup("Frozen");
    pm->Show(frozen, 0);
    frozen->Close(0.5f);
    // The close was requested before the freeze, but none of its 0.5 s has run. 120 ticks at scale
    // 0 must not use any of it up, and the 0.6 s after the thaw must complete it.
    Time::SetTimeScale(0);
    Seconds(2);
    EXPECT_TRUE(Alive("Frozen")) << "no game time passes while the game is frozen";
    // The scale is process-wide and PopupFixture does not restore it, so the test sets it back
    // itself.
    Time::SetTimeScale(1);
    Seconds(0.6f);
    EXPECT_FALSE(Alive("Frozen"));
}

TEST_F(PopupManagerTest, ShowingParentsCentresAndPopsThePopupIn) {
    PopupBase* a = NewPopup("A");
    pm->Show(a, 0);
    SceneObject& o = a->Object();
    EXPECT_EQ(o.Parent(), container);
    // NewPopup places the object at (123, 45, 0), so a zero position proves that Show moved it.
    EXPECT_EQ(o.LocalPosition(), (Vec3{0, 0, 0}));
    EXPECT_FLOAT_EQ(o.LocalScale().x, 0.001f);
    float peak = 0;
    // The overshoot lies between the start and the end of the tween, so the scale is sampled after
    // each of 20 ticks (a third of a second) and the largest value is kept.
    for (int i = 0; i < 20; ++i) {
        Seconds(1.0f / 60);
        peak = std::max(peak, o.LocalScale().x);
    }
    EXPECT_GT(peak, 1.01f) << "easeOutBack overshoots";
    EXPECT_FLOAT_EQ(o.LocalScale().x, 1);
    EXPECT_FLOAT_EQ(o.LocalScale().z, 1);
}

namespace {
class PooledRow : public CorvidGames::PoolableObject {
public:
    // Static, because the test wants the total over all rows and not a count for one of them.
    static inline int washes = 0;
    void Init() override {}
    void WashOut() override { ++washes; }
};
} // namespace

TEST_F(PopupManagerTest, PooledRowsGoBackToThePoolWhenThePopupCloses) {
    auto* pool = engine.CreateObject("Pool")->AddComponent<CorvidGames::ObjectPooler>();
    pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<PooledRow>(
        [](SceneObject* parent) {
            SceneObject* o = Engine::Current().CreateObject("Row", parent);
            o->AddComponent<PooledRow>();
            return o;
        },
        3, false));
    Seconds(1.0f / 60); // the pool fills before its first frame
    PopupBase* a = NewPopup("A");
    pm->Show(a, 0);
    PooledRow* rows[3];
    for (auto*& r : rows) {
        r = pool->GetPooledObject<PooledRow>();
        ASSERT_NE(r, nullptr);
        // As children of the popup the rows would be destroyed along with it, unless the close
        // hands them back to the pool first.
        r->Object().SetParent(&a->Object(), false);
    }
    // Starts the count afresh, so that washes from filling the pool or handing out rows cannot add
    // to the three expected from the close.
    PooledRow::washes = 0;
    a->Close(0);
    Seconds(0.1f);
    EXPECT_EQ(engine.FindObject("A"), nullptr);
    EXPECT_EQ(PooledRow::washes, 3);
    for (PooledRow* r : rows) {
        EXPECT_EQ(r->Object().Parent(), &pool->Object());
        EXPECT_FALSE(r->Object().ActiveSelf());
    }
    EXPECT_NE(pool->GetPooledObject<PooledRow>(), nullptr) << "a returned row is handed out again";
}

TEST_F(PopupManagerTest, AnimatedCloseShrinksInRealTimeAndTheLastOneTakesTheBackdropAlong) {
    PopupBase* a = NewPopup("A");
    pm->Show(a, 0);
    Seconds(0.5f);
    Time::SetTimeScale(0); // a paused game still closes its popups
    a->CloseAnimated(0.2f);
    // A repeated request during the shrink must not start it over: the popup has to be gone after
    // 0.1 + 0.15 s, just past the 0.2 s asked for.
    a->CloseAnimated(0.2f);
    Seconds(0.1f);
    EXPECT_TRUE(Alive("A"));
    EXPECT_TRUE(Tween::IsTweening(&a->Object())) << "shrinking on real time";
    EXPECT_LT(dark->GetColor().a, 0.8f) << "the veil fades with the last popup";
    Seconds(0.15f);
    EXPECT_FALSE(Alive("A"));
    EXPECT_FALSE(DarkOn());
    Time::SetTimeScale(1);

    // A popup opened while the last one shrinks away brings the veil back.
    PopupBase* b = NewPopup("B");
    PopupBase* c = NewPopup("C");
    pm->Show(b, 0);
    Seconds(0.5f);
    b->CloseAnimated(0.2f);
    Seconds(0.1f);
    // C arrives halfway through B's 0.2 s shrink. When B finishes it must not take the backdrop
    // along, and the veil, already partly faded, has to climb back to 0.8.
    pm->Show(c, 0);
    Seconds(0.5f);
    EXPECT_FALSE(Alive("B"));
    EXPECT_TRUE(DarkOn());
    EXPECT_NEAR(dark->GetColor().a, 0.8f, 1e-3f);
}

namespace {
// A popup that --open knows by a name.
class NamedPopup : public PopupBase {
public:
    std::string name;
    // OpenScreenNames() is expected to report an open popup by this string.
    std::string ScreenName() const override { return name; }
};
} // namespace

TEST_F(PopupManagerTest, TheBackKeyTakesTheTopPopupOfEveryLayer) {
    // A second layer above the game's own, as the shop has.
    Canvas* shopCanvas = UiBuild::NewCanvas(engine, "Shop", 30);
    SceneObject* shopPopups = &UiBuild::NewStretched(&shopCanvas->Object(), "Popups")->Object();
    auto* shop = engine.CreateObject("ShopManager", &shopCanvas->Object())->AddComponent<PopupManager>();
    shop->parent = shopPopups;
    // With two managers alive, Instance() needs to be told which one is the game's own.
    PopupManager::SetMain(pm);
    EXPECT_EQ(PopupManager::Instance(), pm) << "the game's own layer, whichever was found first";

    SceneObject* templates = engine.CreateObject("Templates");
    // NewPopup adds a plain PopupBase, so popups with a screen name are built here in the same
    // way: created under a holder and left inactive.
    auto named = [&](const char* n) {
        UiRect* r = UiBuild::NewRect(templates, n, {600, 800});
        auto* p = r->Object().AddComponent<NamedPopup>();
        p->name = n;
        r->Object().SetActive(false);
        return p;
    };
    NamedPopup* market = named("market");
    NamedPopup* daily = named("daily");
    // Market is shown first but sits on the canvas made with order 30, so Topmost() must go by
    // layer and not by the order of the shows.
    shop->Show(market, 0);
    pm->Show(daily, 0); // shown later, but on the lower layer
    Seconds(0.3f);
    EXPECT_EQ(PopupManager::Topmost(), market);
    EXPECT_EQ(PopupManager::OpenScreenNames(), (std::vector<std::string>{"daily", "market"}));

    // The shop's close button is pressed through its own handler.
    UiButton* close = UiBuild::NewButton(&market->Object(), "Close", "X", {100, 100}, Color::White());
    int clicks = 0;
    // The handler both counts and closes, so a click count of 1 shows that Back() went through the
    // button instead of closing the popup directly.
    close->onClick.Add([&] { ++clicks, market->Close(0); });
    market->backButton = close;
    // With the button off, Back() must do nothing at all; it may not fall back to the shrinking
    // close used for popups without a back button.
    close->SetInteractable(false);
    market->Back();
    EXPECT_EQ(clicks, 0) << "a back button switched off holds the popup";
    EXPECT_FALSE(market->IsClosing());
    close->SetInteractable(true);
    market->Back();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(PopupManager::Topmost(), daily);
    EXPECT_EQ(PopupManager::OpenScreenNames(), (std::vector<std::string>{"daily"}));

    // Without a back button the popup shrinks away, and stops counting at once.
    daily->Back();
    EXPECT_EQ(PopupManager::Topmost(), nullptr);
    EXPECT_TRUE(PopupManager::OpenScreenNames().empty());
    Seconds(0.3f);
    // The lookup by name comes first because daily is a raw pointer: it is read only if the object
    // still exists.
    EXPECT_TRUE(!Alive("daily") || daily->IsClosed()) << "a popup closed by the back key is gone or closed";
    // The main manager is static state, while pm dies with this fixture's engine, so the pointer
    // is cleared before the next test.
    PopupManager::SetMain(nullptr);
}
