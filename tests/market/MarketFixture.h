/*
 * Sets up a complete market in memory and drives it frame by frame, so tests need no real time,
 * files for preferences or network. A test first adjusts the catalogue, settings or stored values,
 * then calls Build and Open, and after that works through the item accessors. Build copies the
 * catalogue, so later changes to the car or road lists have no effect until the next Build. Time
 * moves only through Tick, Run and RunUntil, which step the ad network and the engine together.
 * The preferences and the ad SDK are installed through static setters, so SetUp and TearDown must
 * put them in place and take them out again.
 */
#pragma once
// The market over a game scene on the simulated ad network (stepped clock),
// with a small catalogue of its own: the game manager, the user data, the ads
// manager, the market layer as the game builds it, and a presenter that stands
// in for the player watching a video.
#include "ServiceSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "market/RoadAttrs.h"
#include "platform/Analytics.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/RemoteConfig.h"
#include "platform/SimulatedAdNetwork.h"
#include "progress/CarUserDataManager.h"
#include "scenes/MarketHud.h"
#include "services/AdsManager.h"
#include "services/MainThreadExecuter.h"
#include "ui/RubyBonusButton.h"
#include "ui/market/MarketBuyButton.h"
#include "ui/market/MarketCarItem.h"
#include "ui/market/MarketHandler.h"
#include "ui/market/MarketRoadItem.h"
#include "ui/market/PopupMarket.h"
#include "ui/market/UnlockRandomButton.h"
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Keeps a video open until the test decides how it ends, instead of finishing it as soon as it is
// presented.
struct MarketPresenter : AdNetwork::IAdPresenter {
    Listener* listener = nullptr;
    int presented = 0;
    // The duration is ignored. The listener is kept by address, so it has to stay alive until
    // Finish is called.
    void Present(double, Listener& l) override {
        listener = &l;
        ++presented;
    }
    // The pointer is cleared before the callback, so a new video presented from inside the
    // callback is not wiped out, and a second call to Finish does nothing.
    void Finish(bool completed) {
        Listener* l = listener;
        listener = nullptr;
        if (l) l->OnAdFinished(completed);
    }
};

// One row of the small catalogue. What the value means depends on the unlock type, for example a
// price in rubies or a number of videos. Road skins use the same row, but their type is not read.
struct CarSpec {
    CarUnlockType unlock = CarUnlockType::WithRubies;
    int value = 0;
    CarTypes type = CarTypes::NormalCar;
};

// The raw pointers refer to objects living in the engine. They are set by Build and Open and
// become invalid when the engine is reset, until the next Build and Open.
struct MarketFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    // Outlives the engine within a test, so resetting the engine and calling Build again behaves
    // like a relaunch with the stored values kept.
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    // The game manager holds the address of this object, so it must outlive the engine.
    GameSettings settings;
    MarketPresenter presenter;
    std::unique_ptr<AdNetwork::SimulatedAdNetwork> net;
    std::unique_ptr<td::Engine> engine;
    GameManager* gm = nullptr;
    CarUserDataManager* user = nullptr;
    AdsManager* ads = nullptr;
    PopupMarket* market = nullptr;
    // Called with the new engine before anything is built on it (systems to add).
    std::function<void(td::Engine&)> onEngine;

    // The cars of the catalogue, by position; a road-skin catalogue of three.
    std::vector<CarSpec> cars;
    // The shipped catalogues instead of the small one below.
    bool shippedCatalogue = false;
    std::vector<CarSpec> roads = {
        {CarUnlockType::Default, 0}, {CarUnlockType::WithRubies, 300}, {CarUnlockType::VideoWatch, 2}};

    // Besides installing the preferences, this clears static state that an earlier test may have
    // left: remote config values, recorded events and work queued for the main thread.
    void SetUp() override {
        td::Prefs::SetCurrent(prefs.get());
        HalyardSDK::RemoteConfig::Clear();
        HalyardSDK::Analytics::ClearRecorded();
        HalyardSDK::Analytics::SetRecording(true);
        CorvidGames::MainThreadDispatcher::Shared().Clear();
        CorvidGames::MainThreadExecuter::ExecuteOnMainThread.Clear();
        settings.RandomUnlockPrice = 500;
        // One hour. The window test relies on it for its limits: closed at 3599 seconds after the
        // first reward, open again at 3600.
        settings.MarketRewardButtonResetSeconds = 3600;
        // Ten cars, the default one at 4.
        cars = {{CarUnlockType::WithRubies, 100}, {CarUnlockType::VideoWatch, 3},
                {CarUnlockType::WithRubies, 200}, {CarUnlockType::DailyReward, 2},
                {CarUnlockType::Default, 0},      {CarUnlockType::Level, 0},
                {CarUnlockType::Mission, 0},      {CarUnlockType::LikeSocial, 0},
                {CarUnlockType::WithRubies, 300}, {CarUnlockType::VIP, 0}};
    }
    // The order matters: the engine goes first, while the network and preferences its components
    // may use still exist. The SDK pointer is cleared before the network it points to is
    // destroyed.
    void TearDown() override {
        engine.reset();
        AdNetwork::SetSdk(nullptr);
        net.reset();
        td::Prefs::SetCurrent(nullptr);
    }

    // The position in the list becomes the id and the end of the key, so Item(2), Record(2) and
    // cars[2] mean the same car. Each call makes new records, so nothing unlocked before a
    // relaunch carries over in memory.
    CarVaryGroup CarCatalogue() const {
        CarVaryGroup g;
        for (std::size_t i = 0; i < cars.size(); ++i) {
            auto c = std::make_shared<CarSetup>();
            c->Id = static_cast<int>(i);
            c->Key = "car_test" + std::to_string(i);
            c->UnlockType = cars[i].unlock;
            c->ValueToUnlock = cars[i].value;
            c->Type = cars[i].type;
            c->levelText = "LEVEL " + std::to_string(i);
            g.Add(c);
        }
        return g;
    }
    CarVaryGroup RoadCatalogue() const {
        CarVaryGroup g;
        for (std::size_t i = 0; i < roads.size(); ++i) {
            auto r = std::make_shared<RoadAttrs>();
            r->Key = "road_test" + std::to_string(i);
            r->Image = "white";
            r->UnlockType = roads[i].unlock;
            r->ValueToUnlock = roads[i].value;
            g.Add(r);
        }
        return g;
    }

    // Builds from the bottom up: ad network, engine, ads and user data, catalogue, game manager,
    // market layer. A bad option string ends only this function, with the parse error in the test
    // output.
    void Build(const std::string& adOptions = "fill=1,latency=200") {
        AdNetwork::AdNetworkOptions o;
        std::string error;
        ASSERT_TRUE(AdNetwork::ParseAdNetworkOptions(adOptions, o, error)) << error;
        // With the stepped clock the network's time stands still unless Tick advances it, so
        // latencies are counted in simulated time.
        net = std::make_unique<AdNetwork::SimulatedAdNetwork>(
            o, 7, AdNetwork::SimulatedAdNetwork::Clock::Stepped, TD_REWARDED_AD_UNIT);
        net->SetPresenter(&presenter);
        AdNetwork::SetSdk(net.get());
        AdNetwork::SetInternetReachability(AdNetwork::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine = std::make_unique<td::Engine>();
        // Runs while the engine is still empty, so systems added here are present before the first
        // component is created.
        if (onEngine) onEngine(*engine);
        engine->CreateObject("Executer")->AddComponent<CorvidGames::MainThreadExecuter>();
        ads = engine->CreateObject("Ads")->AddComponent<AdsManager>();
        user = engine->CreateObject("User")->AddComponent<CarUserDataManager>();
        // The loader writes straight into the user data; otherwise the lists of this fixture are
        // turned into records. Either way the catalogue is there before the game manager is
        // created.
        if (shippedCatalogue) {
            std::vector<std::string> errors;
            ASSERT_TRUE(CatalogueLoader::LoadFiles(TD_SOURCE_ASSETS "/data/cars.json",
                                                   TD_SOURCE_ASSETS "/data/roads.json", user->carDetails,
                                                   user->roadDetails, errors));
        } else {
            user->carDetails = CarCatalogue();
            user->roadDetails = RoadCatalogue();
        }
        gm = engine->CreateObject("GameManager")->AddComponent<GameManager>();
        // Assigned before the first tick, which only comes with the Run at the end of this
        // function.
        gm->Settings = &settings;
        BuildMarketLayer(*engine, settings);
        net->Start();
        Run(2.0f); // the network starts and loads its first video
    }

    void Open(int tab = MarketHandler::TABCAR) {
        market = OpenMarket(tab);
        ASSERT_NE(market, nullptr);
        // Six frames for the freshly opened popup to settle before the test looks at it.
        Run(0.1f);
    }
    // Closes the market and opens it again, as the player does on a later visit.
    void Reopen() {
        // The old popup gets a few frames to disappear before a new one opens. Open then replaces
        // the market pointer, so item pointers taken earlier must be fetched again.
        market->Close(0);
        Run(0.1f);
        Open();
    }

    void Tick() {
        // The network steps first, so whatever it does in this step is already there for the
        // engine's tick of the same frame.
        net->Advance(kDt);
        engine->Tick(kDt);
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame: 0.7 seconds is 42 frames, even if the float
        // division comes out slightly below 42.
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i)
            Tick();
    }
    // The condition is tested before each frame and once more at the end, so one that already
    // holds costs no time, and one met by the last frame still counts. The limit is in simulated
    // seconds.
    template <class Pred> bool RunUntil(Pred done, float limit = 20) {
        for (float t = 0; t < limit; t += kDt) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    MarketHandler* Cars() const { return market->marketHandler; }
    MarketHandler* Roads() const { return market->marketRoadHandler; }
    // The checked access throws on a position the row does not have, which fails the test instead
    // of reading past the end.
    MarketCarItem* Item(int i) const { return Cars()->marketButtons.at(static_cast<std::size_t>(i)); }
    MarketRoadItem* RoadItem(int i) const {
        return Roads()->marketRoadButtons.at(static_cast<std::size_t>(i));
    }
    CarSetup* Record(int i) const { return user->GetCar(i); }

    void SetBalance(int coins) { user->SetCurrency(coins); }
    int Balance() const { return user->Currency(); }

    // Looks at the object's own flag and not at its parents, so items on a tab that is not in
    // front can be checked too. Null counts as hidden.
    static bool Shown(const td::SceneObject* o) { return o && o->ActiveSelf(); }
    static bool Shown(const td::Component* c) { return c && c->Object().ActiveSelf(); }
    // The one action a car item shows, by name; "" for none, "many" for more than one.
    static std::string ActionOf(const MarketCarItem* item) {
        // Each visible control overwrites the name and raises the count; a count above one is
        // reported as "many", so two actions shown at once can never match an expected name.
        std::string found;
        int n = 0;
        auto check = [&](const td::SceneObject* o, const char* name) {
            if (Shown(o)) {
                found = name;
                ++n;
            }
        };
        check(item->selectButton, "select");
        check(item->selectedIcon, "selected");
        // This one is a component, not an object, so null has to be ruled out before its object is
        // asked for.
        check(item->buyButton ? &item->buyButton->Object() : nullptr, "buy");
        check(item->videoButton, "video");
        check(item->dailyButton, "daily");
        check(item->levelButton, "level");
        check(item->instagramButton, "social");
        return n > 1 ? "many" : found;
    }
    static std::string TextOf(const td::UiText* t) { return t ? std::string(t->Text()) : std::string(); }

    static int Count(const std::string& id) {
        int n = 0;
        for (auto& e : HalyardSDK::Analytics::Recorded())
            n += e.id == id;
        return n;
    }
    static float LastValue(const std::string& id) {
        // Stays at -1000 when no such event was recorded, which keeps a missing event distinct
        // from a value of 0. Later matches overwrite earlier ones.
        float v = -1000;
        for (auto& e : HalyardSDK::Analytics::Recorded())
            if (e.id == id) v = e.value;
        return v;
    }

    // A rewarded video for the item's video button, watched to the end or closed early.
    void WatchVideo(MarketCarItem* item, bool completed) {
        // The press needs a loaded video. The wait at the end lets the next one load, so the
        // helper can be called several times in a row.
        ASSERT_TRUE(ads->isRewardReady());
        item->VideoButtonPressed();
        ASSERT_TRUE(RunUntil([&] { return presenter.listener != nullptr; }));
        presenter.Finish(completed);
        Run(1.0f);
        ASSERT_TRUE(RunUntil([&] { return ads->isRewardReady(); }));
    }
};
