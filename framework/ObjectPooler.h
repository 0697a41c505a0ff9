#pragma once
// A pool of reusable scene objects keyed by the type name of their poolable
// component. A copy is free exactly when its object is inactive; copies are
// never destroyed by the pool.
#include "engine/core/Engine.h"
#include "framework/MonoSingleton.h"
#include "framework/PoolableObject.h"
#include "framework/TypeKey.h"
#include <map>
#include <string>
#include <vector>

namespace CorvidGames {

struct ObjPoolEntry {
    td::Prefab ObjInPool; // builds one copy (its whole object tree)
    int ObjCountInPool = 0;
    bool CanSpread = false;
    // The qualified type name of the template's poolable component; filled by Of<T>() or at the first copy.
    std::string TypeKey;

    template <class T> static ObjPoolEntry Of(td::Prefab prefab, int count, bool canSpread) {
        return ObjPoolEntry{std::move(prefab), count, canSpread, QualifiedTypeNameOf<T>()};
    }
};

class ObjectPooler : public MonoSingleton<ObjectPooler> {
public:
    static constexpr const char* DirectRoad = "DirectRoad";
    static constexpr const char* CurvedRoad = "CurvedRoad";
    static constexpr const char* HalfTurnRoad = "HalfTurnRoad";
    static constexpr const char* WholeCircleRoad = "WholeCircleRoad";
    static constexpr const char* RoadPrefsValue = "GameRoadIndex";

    std::vector<ObjPoolEntry> ItemsToPool;
    std::map<std::string, std::vector<PoolableObject*>> PoolDictionary;
    std::vector<PoolableObject*> PooledObjects;

    PoolableObject* GetPooledObject(const std::string& typeName);
    template <class T> T* GetPooledObject();
    std::vector<PoolableObject*>* GetList(const std::string& type);
    PoolableObject* SpawnObject(ObjPoolEntry& item, bool isExpand);
    void CallAllPooledObjects();
    void replaceRoadSprite(int roadCount);
    void replaceExpandRoadSprite(PoolableObject* item, const std::string& type);

    // Fills the pool; runs before the pooler's first frame.
    void Start() override;

protected:
    // Declares its own creation handler: found through Instance only.
    void Awake() override {}
};

template <class T> T* ObjectPooler::GetPooledObject() {
    const std::string& key = QualifiedTypeNameOf<T>();
    PoolableObject* copy = GetPooledObject(key);
    T* t = copy ? copy->Object().GetComponent<T>() : nullptr;
    if (!t) {
        td::Log::Error("CorvidGames: Component: " + ShortTypeNameOf<T>() +
                       " does not exist in PooledObject.");
        if (copy) copy->Deactivate();
    }
    return t;
}

} // namespace CorvidGames
