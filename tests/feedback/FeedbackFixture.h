/*
 * Shared base for the feedback tests. Set-up makes in-memory preferences current, then builds the
 * sound pool, the sound manager and the game manager, and ticks once so that a test starts on
 * objects that have already lived through a frame. Tests then act on the game manager, move time
 * on with the frame helper and read started sounds back from the pool. The engine, the preferences
 * and the settings belong to the fixture; the other pointers only borrow.
 */
#pragma once
// A game manager with five distinct index colours, and the sound manager with
// a small player pool so that tests can see which sounds were started.
#include "common/GameSettings.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/core/Engine.h"
#include "engine/prefs/PrefsStore.h"
#include "engine/render/TextRenderer.h"
#include "framework/ObjectPooler.h"
#include "game/GameManager.h"
#include "ui/SoundManager.h"
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace feedback_test {

// By position: fever 10+, fever 2-4, fever 5-9, normal, lost.
inline const std::vector<td::Color> kIndexColors = {td::Color::Hex(0xFF0000), td::Color::Hex(0x00FF00),
                                                    td::Color::Hex(0x0000FF), td::Color::Hex(0xFFFFFF),
                                                    td::Color::Hex(0x808080)};

struct FeedbackTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Engine engine;
    td::AudioSystem audio{std::make_unique<td::NullAudioDevice>(32)};
    GameSettings settings;
    CorvidGames::ObjectPooler* pool = nullptr;
    GameManager* gm = nullptr;

    void SetUp() override {
        td::Prefs::SetCurrent(prefs.get());
        engine.AddSystem(&audio);
        pool = engine.CreateObject("pool")->AddComponent<CorvidGames::ObjectPooler>();
        // Four sound players are made up front. The final true lets the pool grow, so a fifth
        // sound at once gets a new player.
        pool->ItemsToPool.push_back(CorvidGames::ObjPoolEntry::Of<SoundObject>(
            [](td::SceneObject* parent) {
                auto* o = td::Engine::Current().CreateObject("sound", parent);
                o->AddComponent<td::AudioSource>();
                o->AddComponent<SoundObject>();
                return o;
            },
            4, true));
        engine.CreateObject("sound manager")->AddComponent<SoundManager>()->LoadDefaultBank();
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        gm->Settings = &settings;
        gm->pointerIndexColors = kIndexColors;
        engine.Tick(1.0f / 60);
    }
    // The current preferences are a raw pointer to this fixture's member, so it is cleared before
    // that member is destroyed.
    void TearDown() override { td::Prefs::SetCurrent(nullptr); }

    void Run(float seconds) {
        // The 1e-4 margin absorbs rounding in the summed steps: 0.3 s gives 18 ticks, and not a
        // 19th because t came out just below 0.3.
        for (float t = 0; t < seconds - 1e-4f; t += 1.0f / 60)
            engine.Tick(1.0f / 60);
    }

    // Names of the clips started since the players last came back to the pool.
    std::vector<std::string> Playing() const {
        // A player counts while it is active and holds a clip. Names come in pool order, which
        // need not be the order the sounds started in.
        std::vector<std::string> names;
        for (auto* p : pool->PooledObjects)
            if (auto* s = dynamic_cast<SoundObject*>(p); s && s->Object().ActiveInHierarchy() && s->Clip())
                names.push_back(s->Clip()->Name());
        return names;
    }

    td::TextRenderer* MakeText(const char* name, float size = 1) {
        return engine.CreateObject(name)->AddComponent<td::TextRenderer>("", size, td::FontFace::Heavy);
    }
};

} // namespace feedback_test
