#pragma once
// The base of every manager that exists once. Instance finds the one component
// of type T in the loaded scenes; Init() runs once per concrete type for the
// life of the process, for whichever instance registered first.
//
// Awake is the creation handler. A subclass that overrides Awake replaces it
// (it is deliberately not chained): such a manager is then found only through
// Instance, and is not marked to survive scene changes.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "framework/TypeKey.h"
#include "framework/VexBehaviour.h"

namespace CorvidGames {

template <class T> class MonoSingleton : public VexBehaviour {
public:
    static T* Instance() {
        if (!Alive()) {
            m_Instance = td::Engine::HasCurrent() ? td::Engine::Current().FindObjectOfType<T>() : nullptr;
            if (!m_Instance) return nullptr;
        }
        if (!_isInitialized) {
            _isInitialized = true;
            m_Instance->Init();
        }
        return m_Instance;
    }

    // One-time set-up hook.
    virtual void Init() {}

    static bool IsInitialized() { return _isInitialized; }

protected:
    void Awake() override {
        if (!Alive()) {
            m_Instance = static_cast<T*>(this);
        } else if (m_Instance != this) {
            td::Log::Error("CorvidGames:Another instance of " + ShortTypeNameOf<T>() +
                           " is already exist! Destroying self...");
            td::Engine::Current().DestroyImmediate(this);
            return;
        }
        if (!_isInitialized) {
            td::Engine::Current().DontDestroyOnLoad(&Object());
            _isInitialized = true;
            Init();
        }
    }

    // For a manager with an Awake of its own: the copy being built is the one Instance answers
    // (while none is alive), as a search would find it, so the first look-up after a scene change
    // needs no search.
    void ClaimInstance() {
        if (!Alive()) m_Instance = static_cast<T*>(this);
    }

    void OnApplicationQuit() override { m_Instance = nullptr; }

    ~MonoSingleton() override {
        if (m_Instance == static_cast<void*>(this)) m_Instance = nullptr;
    }

private:
    static bool Alive() { return m_Instance && !m_Instance->IsDestroyed(); }
    static inline T* m_Instance = nullptr;
    static inline bool _isInitialized = false;
};

} // namespace CorvidGames
