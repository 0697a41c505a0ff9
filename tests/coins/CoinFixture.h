#pragma once
// A headless screen (540 x 960, one 1080 x 1920 canvas) with what the coins
// need from the loader scene: the pool with the coin and sound entries, the
// player's store on an in-memory preferences store, the sound manager; then
// the game's own coin counter built over a world camera.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSystem.h"
#include "feedback/CoinTemplates.h"
#include "feedback/Ruby.h"
#include "feedback/RubyFlowHandler.h"
#include "framework/ObjectPooler.h"
#include "progress/CarUserDataManager.h"
#include "progress/Currency.h"
#include "scenes/CoinHud.h"
#include "ui/SoundManager.h"
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace coins_test {

using CorvidGames::ObjectPooler;
using CorvidGames::RubyFlowHandler;
using CorvidGames::Economy::Currency;
using CorvidGames::RubyFlow::Ruby;

class CoinFixture : public ::testing::Test {
protected:
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    int prefsSet = (td::Prefs::SetCurrent(prefs.get()), 0);
    td::Engine engine;
    td::AudioSystem audio{std::make_unique<td::NullAudioDevice>(32)};
    td::UiSystem ui{engine};
    ObjectPooler* pool = nullptr;
    CarUserDataManager* store = nullptr;
    td::Camera* camera = nullptr;
    CoinHud hud;

    explicit CoinFixture(int startBalance = 100) {
        prefs->SetInt(VexUserDataManager::CurrencyKey, startBalance);
        engine.AddSystem(&audio);
        ui.SetScreenSize({540, 960});
        pool = engine.CreateObject("ObjectPooler")->AddComponent<ObjectPooler>();
        CoinTemplates::AddCoinPoolEntries(*pool);
        pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<SoundObject>(
            [](td::SceneObject* parent) {
                auto* o = td::Engine::Current().CreateObject("SoundObject", parent);
                o->AddComponent<td::AudioSource>();
                o->AddComponent<SoundObject>();
                return o;
            },
            4, true));
        store = engine.CreateObject("UserData")->AddComponent<CarUserDataManager>();
        engine.CreateObject("SoundManager")->AddComponent<SoundManager>()->LoadDefaultBank();
        td::SceneObject* camObj = engine.CreateObject("Main Camera");
        camObj->SetTag("MainCamera");
        camObj->SetPosition({0, 0, -10});
        camera = camObj->AddComponent<td::Camera>();
        hud = BuildCoinHud(engine, camera);
        Frame();
        ui.LayoutNow();
    }
    ~CoinFixture() override { td::Prefs::SetCurrent(nullptr); }

    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            engine.Tick(1.0f / 60.0f);
    }
    Currency& counter() { return *hud.currency; }
    RubyFlowHandler& flow() { return *hud.flow; }

    // Icons currently taken from the pool (flying or fading out).
    std::vector<Ruby*> RubiesOut() const {
        std::vector<Ruby*> out;
        for (CorvidGames::PoolableObject* p : *pool->GetList(CorvidGames::QualifiedTypeNameOf<Ruby>()))
            if (p->Object().ActiveInHierarchy()) out.push_back(static_cast<Ruby*>(p));
        return out;
    }
    std::size_t RubyCopies() const { return pool->GetList(CorvidGames::QualifiedTypeNameOf<Ruby>())->size(); }
    // Players busy with the coin sound.
    int CoinSounds() const {
        const td::AudioClip* clip = SoundManager::Instance()->clips[static_cast<int>(AudioTypes::CoinGet)];
        int n = 0;
        for (CorvidGames::PoolableObject* p : pool->PooledObjects)
            if (auto* s = dynamic_cast<SoundObject*>(p);
                s && s->Object().ActiveInHierarchy() && s->Clip() == clip)
                ++n;
        return n;
    }
    // Runs frames until nothing flies any more (at most `seconds`); answers the frames it took.
    int UntilLanded(float seconds = 5) {
        const int limit = static_cast<int>(seconds * 60);
        int frames = 0;
        while (!RubiesOut().empty() && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
};

} // namespace coins_test
