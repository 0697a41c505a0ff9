/*
 * Builds a test scene where six buttons pay coin rewards through the same counter and flight code
 * as the game, with a status line for the coins in the air and the value landed. BuildCoinSandbox
 * swaps in a scratch store first, creates the shared services that do not exist yet, then lays out
 * the buttons and the counter and hands both to the CoinSandbox component. A press goes through
 * Pay to Currency, and the flow's reach event brings the landed value back. Until the first touch
 * or press, a routine pays from the buttons in turn.
 */
#include "scenes/CoinSandboxScene.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Tween.h"
#include "engine/input/Input.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiBuild.h"
#include "feedback/CoinTemplates.h"
#include "feedback/RubyFlowHandler.h"
#include "framework/ObjectPooler.h"
#include "progress/Currency.h"
#include "progress/VexUserDataManager.h"
#include "scenes/CoinHud.h"
#include "ui/SoundManager.h"
#include <array>
#include <cstdio>
#include <memory>
#include <string>

using namespace td;
using CorvidGames::RubyFlowHandler;
using CorvidGames::Economy::Currency;

namespace {

constexpr Color kWorld = Color::Hex(0x1C1233);
constexpr Color kCurved = Color::Hex(0x7C5CFF);
constexpr Color kBurst = Color::Hex(0xFF8A3D);
constexpr Color kMuted = Color{1, 1, 1, 0.6f};
constexpr Color kGold = Color::Hex(0xFFD43B);
constexpr int kStartBalance = 1250;

// One row of buttons per reward. The array of six buttons, the offset of 3 to the burst column and
// the demo's order all rely on there being three.
constexpr std::array<int, 3> kRewards = {5, 149, 1000};

// ---- the scratch balance ----

std::unique_ptr<Prefs> g_scratch;
// The store that was current before the swap, not owned here; null if there was none.
Prefs* g_previous = nullptr;

// Puts the sandbox on a store of its own while it is loaded, so its payouts never reach the player's
// balance. Inside a running game (a store already exists) it leaves things as they are.
class ScratchBank : public Component {
public:
    // Returns whether it swapped the stores. The caller adds the component that undoes the swap
    // only on true, so a refused call is never undone.
    static bool Open() {
        if (VexUserDataManager::Instance()) return false;
        g_previous = Prefs::HasCurrent() ? &Prefs::Current() : nullptr;
        // The scratch store outlives the component's OnDestroy; it is freed here when the next
        // load replaces it, or at exit.
        g_scratch = Prefs::InMemory();
        // Written before the store becomes current, so whoever reads the balance through it finds
        // 1250 from the start.
        g_scratch->SetInt(VexUserDataManager::CurrencyKey, kStartBalance);
        Prefs::SetCurrent(g_scratch.get());
        return true;
    }
    // Puts the earlier store back only if the scratch store is still the current one, so a store
    // installed in the meantime is not overwritten.
    void OnDestroy() override {
        if (Prefs::HasCurrent() && &Prefs::Current() == g_scratch.get()) Prefs::SetCurrent(g_previous);
    }
};

// ---- the screen ----

struct RewardButton {
    UiButton* button = nullptr;
    int reward = 0;
    // True for the curved flight, false for the burst; it also picks the button's colour.
    bool distorted = true;
};

UiText* Caption(SceneObject* parent, std::string_view text, float size, Color color, Vec2 at, Vec2 box,
                FontFace face = FontFace::BodyBold) {
    UiText* t = UiBuild::NewText(parent, "Caption", text, size, face, color, box);
    t->GetRect()->SetAnchoredPosition(at);
    // Captions let touches through, so they cannot block a button they overlap.
    t->SetRaycastTarget(false);
    t->SetWrap(false);
    return t;
}

// "1 coin carries 5", "10 coins carry 15 or 14": the split a reward's flight makes.
std::string SplitText(int reward) {
    const std::uint64_t perPoint = Currency::RubyPerPoint(reward);
    // The count is capped, so past the cap a larger reward makes each coin carry more instead of
    // adding coins. The explicit template argument lets the two values be compared even if their
    // integer types differ.
    const std::uint32_t coins = std::min<std::uint32_t>(
        Currency::kMaxFlyingCoins,
        RubyFlowHandler::VariableRubyAmount(static_cast<std::uint64_t>(reward), perPoint));
    // Asks for the first coin and the last one, as the remainder goes to the coins in front: 149
    // over 10 coins gives nine of 15 and a last one of 14. An even split makes both equal and
    // prints one number.
    const std::uint64_t most = RubyFlowHandler::RubyValueOf(static_cast<std::uint64_t>(reward), coins, 0);
    const std::uint64_t least =
        RubyFlowHandler::RubyValueOf(static_cast<std::uint64_t>(reward), coins, coins - 1);
    char buf[80];
    if (most == least)
        std::snprintf(buf, sizeof buf, "%u %s %llu", coins, coins == 1 ? "coin carries" : "coins carry",
                      static_cast<unsigned long long>(most));
    else
        std::snprintf(buf, sizeof buf, "%u coins carry %llu or %llu", coins,
                      static_cast<unsigned long long>(most), static_cast<unsigned long long>(least));
    return buf;
}

// Only builds the button; its click handler is added later in CoinSandbox::Start, once the button
// sits in the component's array.
RewardButton MakeRewardButton(SceneObject* parent, int reward, bool distorted, Vec2 at) {
    char label[16];
    std::snprintf(label, sizeof label, "+%d", reward);
    const Vec2 size{400, 132};
    UiButton* b =
        UiBuild::NewButton(parent, "Reward", label, size, distorted ? kCurved : kBurst, Color::White(), 60);
    b->GetRect()->SetAnchoredPosition(at);
    // The label moves 30 to the right and the coin 110 to the left, so the two sit side by side on
    // the 400 wide button.
    UiBuild::LabelOf(b)->GetRect()->SetAnchoredPosition({30, 2});
    UiImage* coin = UiBuild::NewImage(&b->Object(), "Coin", Color::White(), {78, 78});
    coin->SetSprite(SpriteFactory::Instance().Get("coin"));
    coin->SetPreserveAspect(true);
    coin->SetRaycastTarget(false);
    coin->GetRect()->SetAnchoredPosition({-110, 2});
    return RewardButton{b, reward, distorted};
}

// Pays a reward from a button, and shows what the last payout split into and how many coins are in the air.
class CoinSandbox : public Component {
public:
    // BuildCoinSandbox fills these fields after it adds the component. Start uses the flow and all
    // six buttons without a null check, so they must be set before it runs.
    Currency* currency = nullptr;
    RubyFlowHandler* flow = nullptr;
    UiText* status = nullptr;
    std::array<RewardButton, 6> buttons{};

    void Start() override {
        // Each handler keeps a reference into the buttons array. The array is a member of fixed
        // size, so its elements stay in place as long as the component lives.
        for (RewardButton& b : buttons)
            b.button->onClick.Add([this, &b] {
                demo_ = false;
                Pay(b);
            });
        flow->OnRubyReach.Add([this](std::uint64_t value) { landed_ += value; });
        StartRoutine(Demo());
    }

    void Update() override {
        // A touch anywhere ends the demo, even one that misses the buttons.
        if (InputSystem* in = Engine::Current().GetSystem<InputSystem>(); in && in->TouchCount() > 0)
            demo_ = false;
        int flying = 0;
        // Counted afresh each frame from the flow layer's children; those without a Ruby
        // component, or with one that is not flying, are skipped.
        for (SceneObject* child : flow->Object().Children())
            if (auto* ruby = child->GetComponent<CorvidGames::RubyFlow::Ruby>(); ruby && ruby->IsFlying())
                ++flying;
        // The text is rebuilt only when a number changes. shownFlying_ starts at -1, which no
        // count can equal, so the first Update fills the line.
        if (flying != shownFlying_ || landed_ != shownLanded_) ShowStatus(flying);
    }

    // Shared by real presses and the demo. It only records the payout; the status line picks it up
    // when Update next sees a count change.
    void Pay(const RewardButton& b) {
        payout_ = b.reward;
        distorted_ = b.distorted;
        SoundManager::PlaySound(AudioTypes::CoinReward);
        currency->AddValueWithAnimation(&b.button->Object(), b.reward, b.distorted);
    }

private:
    // Left alone, the sandbox presses each button in turn.
    Routine Demo() {
        // Indexes into buttons, where 0 to 2 are curved and 3 to 5 burst, so the flights
        // alternate: curved 5, burst 149, curved 1000, burst 5, curved 149, burst 1000.
        static constexpr std::array<int, 6> order = {0, 4, 2, 3, 1, 5};
        // Seconds to wait after the press at the same index. The two longest, 2.8 and 3.6, follow
        // the rewards of 1000; a full round takes 10.6 s.
        static constexpr std::array<float, 6> pause = {0.7f, 1.5f, 2.8f, 0.8f, 1.2f, 3.6f};
        co_await Wait(0.4f);
        // demo_ is tested only after a wait ends, so a touch stops the next payout but leaves the
        // current one flying.
        for (std::size_t i = 0; demo_; i = (i + 1) % order.size()) {
            RewardButton& b = buttons[static_cast<std::size_t>(order[i])];
            SceneObject* o = &b.button->Object();
            // Stops a press tween that is still running before the scale is set, or the old one
            // would go on writing the same scale.
            Tween::StopByName(o, "Press");
            o->SetLocalScale({0.9f, 0.9f, 1});
            Tween::Scale(o, {1, 1, 1}, 0.35f).SetEase(Ease::OutBack).SetName("Press");
            // Calls Pay directly, not through onClick, whose handler would clear demo_ and end the
            // loop after one press.
            Pay(b);
            co_await Wait(pause[i]);
        }
    }

    void ShowStatus(int flying) {
        shownFlying_ = flying;
        shownLanded_ = landed_;
        char buf[96];
        // The two escaped bytes are a middle dot in UTF-8. The space after them also ends the
        // escape, which would otherwise take in a following hex digit.
        std::snprintf(buf, sizeof buf, "last +%d %s  \xC2\xB7  %d in the air  \xC2\xB7  %llu landed", payout_,
                      distorted_ ? "curved" : "burst", flying, static_cast<unsigned long long>(landed_));
        status->SetText(payout_ > 0 ? std::string_view(buf) : std::string_view("Tap a reward"));
    }

    // Nothing sets this back to true, so a demo once stopped stays stopped until the scene is
    // loaded again.
    bool demo_ = true;
    bool distorted_ = true;
    int payout_ = 0;
    int shownFlying_ = -1;
    std::uint64_t landed_ = 0;
    std::uint64_t shownLanded_ = 0;
};

Camera* BuildWorld(Engine& e) {
    SceneObject* camObj = e.CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->SetLocalPosition({0, 0, -10});
    auto* cam = camObj->AddComponent<Camera>();
    cam->SetBackgroundColor(kWorld);
    // One world unit is 100 canvas units on the reference screen.
    cam->SetOrthographicSize(9.6f);

    SceneObject* pattern = e.CreateObject("Pattern");
    auto* dots = pattern->AddComponent<SpriteRenderer>(SpriteFactory::Instance().Get("bg_pattern"),
                                                       Color{1, 1, 1, 0.06f});
    dots->SetDrawMode(DrawMode::Tiled);
    // The camera sees 19.2 units from top to bottom (twice 9.6), so a height of 20 covers the view
    // with a little to spare.
    dots->SetSize({12, 20});
    dots->SetSortingLayer("Background");
    SceneObject* vignette = e.CreateObject("Vignette");
    auto* vig = vignette->AddComponent<SpriteRenderer>(SpriteFactory::Instance().Get("vignette"),
                                                       Color{0, 0, 0, 0.6f});
    vig->SetDrawMode(DrawMode::Sliced);
    vig->SetSize({12, 20});
    vig->SetSortingLayer("Overlay");

    // A stretch of road with a row of pickups, as the transition straights lay them.
    SceneObject* road = e.CreateObject("Road");
    road->SetLocalPosition({0, -7.05f, 0});
    auto* edge = road->AddComponent<SpriteRenderer>(SpriteFactory::Instance().Get("rounded_rect"),
                                                    Color{0.86f, 0.9f, 1, 0.5f});
    edge->SetDrawMode(DrawMode::Sliced);
    // Taller than the asphalt by 0.16 and sorted one below it, so a rim of 0.08 shows along the
    // top and bottom of the road.
    edge->SetSize({14, 2.66f});
    edge->SetSortingLayer("Road");
    edge->SetSortingOrder(-2);
    SceneObject* asphalt = e.CreateObject("Asphalt", road);
    auto* tar = asphalt->AddComponent<SpriteRenderer>(SpriteFactory::Instance().Get("rounded_rect"),
                                                      Color::Hex(0x2A2440));
    tar->SetDrawMode(DrawMode::Sliced);
    tar->SetSize({14, 2.5f});
    tar->SetSortingLayer("Road");
    tar->SetSortingOrder(-1);
    for (int i = 0; i < 6; ++i) {
        SceneObject* coin = CoinTemplates::BuildRubyItem(road);
        // Six coins 1.3 apart, from -3.25 to 3.25, centred on the road.
        coin->SetLocalPosition({-3.25f + 1.3f * static_cast<float>(i), 0, 0});
    }
    return cam;
}

void BuildCoinSandbox(Scene&) {
    Engine& e = Engine::Current();
    // Must come before the user data manager is made below: Open takes an existing manager as the
    // sign of a running game and would refuse the swap.
    const bool scratch = ScratchBank::Open();
    if (scratch) e.CreateObject("ScratchBank")->AddComponent<ScratchBank>();

    Camera* cam = BuildWorld(e);

    // What the loader scene gives the game: the pool, the player's store and the sounds.
    if (!CorvidGames::ObjectPooler::Instance()) {
        // An existing pool is used as it is. Entries go only into one made here, so loading the
        // sandbox inside a game does not add them twice.
        auto* pool = e.CreateObject("ObjectPooler")->AddComponent<CorvidGames::ObjectPooler>();
        CoinTemplates::AddCoinPoolEntries(*pool);
        pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<SoundObject>(
            [](SceneObject* parent) {
                auto* o = Engine::Current().CreateObject("SoundObject", parent);
                o->AddComponent<AudioSource>();
                o->AddComponent<SoundObject>();
                return o;
            },
            8, true));
    }
    if (!VexUserDataManager::Instance()) e.CreateObject("UserData")->AddComponent<VexUserDataManager>();
    if (!SoundManager::Instance())
        e.CreateObject("SoundManager")->AddComponent<SoundManager>()->LoadDefaultBank();

    // Order 0 puts this canvas under the coin counter's at 10, so flying coins pass over the card
    // and its buttons.
    Canvas* canvas = UiBuild::NewCanvas(e, "CoinSandbox", 0);
    SceneObject* root = &canvas->Object();
    UiText* title = Caption(root, "COIN REWARDS", 96, Color::White(), {0, 660}, {960, 120}, FontFace::Heavy);
    title->SetShadow(Color{0, 0, 0, 0.4f}, {0, -6}, 4);
    Caption(root, "Each reward flies into the counter", 38, kMuted, {0, 570}, {960, 60}, FontFace::Body);

    UiImage* card = UiBuild::NewImage(root, "Card", Color{1, 1, 1, 0.07f}, {960, 900}, 56);
    card->GetRect()->SetAnchoredPosition({0, 20});
    card->SetRaycastTarget(false);
    card->SetShadow(Color{0, 0, 0, 0.3f}, {0, -14}, 30);
    SceneObject* c = &card->Object();
    Caption(c, "CURVED", 34, kMuted, {-220, 360}, {400, 50});
    Caption(c, "BURST", 34, kMuted, {220, 360}, {400, 50});

    auto* sandbox = e.CreateObject("CoinSandbox")->AddComponent<CoinSandbox>();
    for (std::size_t row = 0; row < kRewards.size(); ++row) {
        // Rows at 230, 0 and -230, each with its caption 96 lower. A reward's curved button is at
        // its row index and the burst one 3 further on, which the demo's order depends on.
        const float y = 230 - 230.0f * static_cast<float>(row);
        sandbox->buttons[row] = MakeRewardButton(c, kRewards[row], true, {-220, y});
        sandbox->buttons[row + 3] = MakeRewardButton(c, kRewards[row], false, {220, y});
        // The split depends on the reward alone, so one caption serves both columns.
        Caption(c, SplitText(kRewards[row]), 30, kMuted, {0, y - 96}, {900, 44}, FontFace::Body);
    }
    sandbox->status = Caption(c, "", 32, kGold, {0, -385}, {900, 50});

    Caption(root, "ON THE ROAD   +2 A COIN,  +4 IN FEVER", 32, kMuted, {0, -560}, {960, 50});

    CoinHud hud = BuildCoinHud(e, cam, 10);
    sandbox->currency = hud.currency;
    sandbox->flow = hud.flow;
}

} // namespace

// Only ties the name to the builder; nothing is created until the scene is loaded.
void RegisterCoinSandboxScene(td::Engine& engine) {
    engine.RegisterScene("CoinSandbox", &BuildCoinSandbox);
}
