#pragma once
// A game scene's end of run on the simulated ad network (stepped clock): the
// game manager, the user data, the ads manager and the end screens as the game
// builds them. A presenter stands in for the player watching a video: the test
// decides when it ends and how.
#include "ServiceSettings.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "game/GameManager.h"
#include "platform/Analytics.h"
#include "platform/MainThreadDispatcher.h"
#include "platform/RemoteConfig.h"
#include "platform/SimulatedAdNetwork.h"
#include "progress/CarUserDataManager.h"
#include "scenes/EndGameHud.h"
#include "services/AdsManager.h"
#include "services/MainThreadExecuter.h"
#include "ui/ContinuePanel.h"
#include "ui/EndGameScript.h"
#include "ui/RubyBonusButton.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>

struct HeldPresenter : AdNetwork::IAdPresenter {
    Listener* listener = nullptr;
    int presented = 0;
    void Present(double, Listener& l) override {
        listener = &l;
        ++presented;
    }
    // The video ends: watched to the end, or closed early.
    void Finish(bool completed) {
        Listener* l = listener;
        listener = nullptr;
        if (l) l->OnAdFinished(completed);
    }
};

struct EndLoopFixture : ::testing::Test {
    static constexpr float kDt = 1.0f / 60;
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    GameSettings settings;
    HeldPresenter presenter;
    std::unique_ptr<AdNetwork::SimulatedAdNetwork> net;
    // Declared after the network: the engine goes first, and its components let go of the SDK.
    std::unique_ptr<td::Engine> engine;
    GameManager* gm = nullptr;
    CarUserDataManager* user = nullptr;
    AdsManager* ads = nullptr;
    EndGameHud hud;
    float now = 0;

    void SetUp() override {
        prefs = td::Prefs::InMemory();
        now = 0;
        presenter = HeldPresenter{};
        td::Prefs::SetCurrent(prefs.get());
        HalyardSDK::RemoteConfig::Clear();
        HalyardSDK::Analytics::ClearRecorded();
        CorvidGames::MainThreadDispatcher::Shared().Clear();
        CorvidGames::MainThreadExecuter::ExecuteOnMainThread.Clear();
    }
    void TearDown() override {
        engine.reset();
        AdNetwork::SetSdk(nullptr);
        net.reset();
        td::Prefs::SetCurrent(nullptr);
    }

    // Builds the scene with an ad network of these options ("fill=1", "offline", ...).
    void Build(const std::string& adOptions = "fill=1,latency=200") {
        AdNetwork::AdNetworkOptions o;
        std::string error;
        ASSERT_TRUE(AdNetwork::ParseAdNetworkOptions(adOptions, o, error)) << error;
        net = std::make_unique<AdNetwork::SimulatedAdNetwork>(
            o, 7, AdNetwork::SimulatedAdNetwork::Clock::Stepped, TD_REWARDED_AD_UNIT);
        net->SetPresenter(&presenter);
        AdNetwork::SetSdk(net.get());
        AdNetwork::SetInternetReachability(
            o.offline ? AdNetwork::NetworkReachability::NotReachable
                      : AdNetwork::NetworkReachability::ReachableViaLocalAreaNetwork);
        engine = std::make_unique<td::Engine>();
        engine->CreateObject("Executer")->AddComponent<CorvidGames::MainThreadExecuter>();
        ads = engine->CreateObject("Ads")->AddComponent<AdsManager>();
        user = engine->CreateObject("User")->AddComponent<CarUserDataManager>();
        gm = engine->CreateObject("GameManager")->AddComponent<GameManager>();
        gm->Settings = &settings;
        hud = BuildEndGameHud(*engine, settings);
        gm->endGamePanel = hud.endGame;
        gm->resumeCountdownText = hud.resumeCountdown;
        net->Start();
        Run(2.0f); // the network starts and loads its first video
    }

    void Tick() {
        net->Advance(kDt);
        engine->Tick(kDt);
        now += kDt;
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i)
            Tick();
    }
    template <class Pred> bool RunUntil(Pred done, float limit = 20) {
        for (float t = 0; t < limit; t += kDt) {
            if (done()) return true;
            Tick();
        }
        return done();
    }

    // A run that reached `score` crashes, as the car's crash does it.
    void Crash(int score) {
        if (!gm->IsStarted()) gm->StartGame();
        gm->SetScore(score);
        gm->CompleteEndGame(user->AddNewScore(score));
    }

    EndGameScript* End() const { return hud.endGame; }
    ContinuePanel* Offer() const { return End()->continuePanel; }
    RubyBonusButton* Bonus() const { return End()->rubyBonusButton; }
    td::UiButton* Button(td::SceneObject* o) const { return o ? o->GetComponent<td::UiButton>() : nullptr; }
    // Presses a button as the player does: only a usable one reacts.
    bool Press(td::UiButton* b) {
        if (!b || !b->IsInteractable() || !b->Object().ActiveInHierarchy()) return false;
        b->onClick.Invoke();
        return true;
    }
    static int Count(const std::string& id) {
        int n = 0;
        for (auto& e : HalyardSDK::Analytics::Recorded())
            n += e.id == id;
        return n;
    }
    static float LastValue(const std::string& id) {
        float v = -1;
        for (auto& e : HalyardSDK::Analytics::Recorded())
            if (e.id == id) v = e.value;
        return v;
    }
};
