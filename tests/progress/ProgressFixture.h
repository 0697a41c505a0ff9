#pragma once
// A simulated app launch for the store: a fresh engine with the store component,
// its one-time set-up and its first frame, over whatever preferences are current.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "progress/CarUserDataManager.h"
#include <initializer_list>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace progress_test {

template <class Store = CarUserDataManager> class Launch {
public:
    explicit Launch(float defaultHighscore = 0, CarVaryGroup cars = {}, CarVaryGroup roads = {}) {
        // Init() runs once per process; every Launch stands for a new process.
        const bool initialisedBefore = CorvidGames::MonoSingleton<VexUserDataManager>::IsInitialized();
        {
            td::Engine::AwakeBatch batch(engine);
            store = engine.CreateObject("UserData")->AddComponent<Store>();
            store->DefaultHighscore = defaultHighscore;
            if constexpr (std::is_base_of_v<CarUserDataManager, Store>) {
                store->carDetails = std::move(cars);
                store->roadDetails = std::move(roads);
            }
        }
        if (initialisedBefore) store->Init();
        engine.Tick(1.0f / 60.0f);
    }

    td::Engine engine;
    Store* store = nullptr;
};

struct LogCapture {
    LogCapture() {
        id = td::Log::LogMessageReceived().Add(
            [this](td::LogLevel l, std::string_view m) { lines.emplace_back(l, std::string(m)); });
    }
    ~LogCapture() { td::Log::LogMessageReceived().Remove(id); }
    // Lines of that level containing every part.
    int Count(td::LogLevel level, std::initializer_list<std::string> parts = {}) const {
        int n = 0;
        for (const auto& [l, m] : lines) {
            bool all = l == level;
            for (const auto& p : parts)
                all = all && m.find(p) != std::string::npos;
            n += all;
        }
        return n;
    }
    std::vector<std::pair<td::LogLevel, std::string>> lines;
    td::ListenerId id = 0;
};

// A fresh in-memory store made current for the test's lifetime.
struct MemoryPrefs {
    MemoryPrefs() : prefs(td::Prefs::InMemory()) { td::Prefs::SetCurrent(prefs.get()); }
    ~MemoryPrefs() { td::Prefs::SetCurrent(nullptr); }
    td::Prefs& operator*() { return *prefs; }
    td::Prefs* operator->() { return prefs.get(); }
    std::unique_ptr<td::Prefs> prefs;
};

} // namespace progress_test
