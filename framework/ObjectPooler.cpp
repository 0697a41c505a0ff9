/*
 * Keeps ready-made copies of each template and lends them out by type name. Start fills the pools
 * with inactive copies under this object, GetPooledObject activates a free one or grows the pool,
 * and CallAllPooledObjects brings them all home. Each copy is listed twice, by type in
 * PoolDictionary and in the flat PooledObjects. The road skin saved in the preferences is applied
 * to all pools at once in Start, and to each copy added later as it is made.
 */
#include "framework/ObjectPooler.h"
#include "engine/prefs/PrefsStore.h"

namespace CorvidGames {

namespace {
int SelectedRoadSkin() {
    return td::Prefs::Current().GetInt(ObjectPooler::RoadPrefsValue, 0);
}
bool IsRoadKey(const std::string& k) {
    return k == ObjectPooler::DirectRoad || k == ObjectPooler::CurvedRoad ||
           k == ObjectPooler::WholeCircleRoad;
}
} // namespace

void ObjectPooler::Start() {
    PoolDictionary.clear();
    // Pooled objects come home here all run long, with room for the pools to grow a little.
    std::size_t total = 0;
    for (auto& entry : ItemsToPool)
        total += static_cast<std::size_t>(entry.ObjCountInPool);
    // For 40 copies this reserves 40 + 10 + 16 = 66 places.
    Object().ReserveChildren(total + total / 4 + 16);
    for (auto& entry : ItemsToPool)
        for (int i = 0; i < entry.ObjCountInPool; ++i)
            SpawnObject(entry, false);
    // Runs after the pools are filled, because copies made with isExpand false get no skin of
    // their own. Skin 0 leaves the templates' look as it is.
    int index = SelectedRoadSkin();
    if (index != 0) replaceRoadSprite(index);
}

PoolableObject* ObjectPooler::SpawnObject(ObjPoolEntry& item, bool isExpand) {
    td::Engine& engine = td::Engine::Current();
    td::SceneObject* copy = engine.Instantiate(item.ObjInPool, &Object());
    if (!copy) {
        td::Log::Error("CorvidGames: a pool entry has no template");
        return nullptr;
    }
    // GetPooledObject takes an inactive object for a free one, so a new copy must not stay active.
    copy->SetActive(false);
    if (copy->Parent() != &Object()) copy->SetParent(&Object(), false);
    auto* poolable = copy->GetComponent<PoolableObject>();
    if (!poolable) {
        td::Log::Error("CorvidGames: pool template \"" + copy->Name() + "\" has no poolable component");
        engine.DestroyImmediate(copy);
        return nullptr;
    }
    // The key comes from the component's actual class and not from the entry, so entries whose
    // templates share a class also share one list.
    std::string key = QualifiedTypeName(typeid(*poolable));
    // Learned from the first copy; GetPooledObject needs it to find the entry that can grow.
    if (item.TypeKey.empty()) item.TypeKey = key;
    if (isExpand && dynamic_cast<IRoadSkinnable*>(poolable)) replaceExpandRoadSprite(poolable, key);
    PoolDictionary[key].push_back(poolable);
    PooledObjects.push_back(poolable);
    return poolable;
}

PoolableObject* ObjectPooler::GetPooledObject(const std::string& typeName) {
    auto it = PoolDictionary.find(typeName);
    // A type gets its list with its first copy, so a type without any returns null here and is not
    // grown.
    if (it == PoolDictionary.end()) return nullptr;
    PoolableObject* candidate = nullptr;
    // Takes the first free object in the list. One that sits under a switched-off parent counts as
    // free too, even if it is active itself.
    for (PoolableObject* p : it->second)
        if (!p->Object().ActiveInHierarchy()) {
            candidate = p;
            break;
        }
    if (!candidate) {
        for (auto& entry : ItemsToPool)
            if (entry.TypeKey == typeName) {
                // Only the first entry with this type decides: if it may not spread, the caller
                // gets null once all copies are in use.
                if (entry.CanSpread) candidate = SpawnObject(entry, true);
                break;
            }
    }
    if (candidate) candidate->Activate();
    return candidate;
}

std::vector<PoolableObject*>* ObjectPooler::GetList(const std::string& type) {
    auto it = PoolDictionary.find(type);
    return it == PoolDictionary.end() ? nullptr : &it->second;
}

void ObjectPooler::CallAllPooledObjects() {
    for (std::size_t i = 0; i < PooledObjects.size(); ++i) {
        PoolableObject* p = PooledObjects[i];
        p->Deactivate();
        p->Object().SetParent(&Object(), false);
    }
}

// Straight, curved and full-circle roads have a normal and a perfect look to change, half turns a
// single one. Objects that cannot be skinned are passed over.
void ObjectPooler::replaceRoadSprite(int roadCount) {
    for (const char* key : {DirectRoad, CurvedRoad, WholeCircleRoad})
        if (auto* list = GetList(key))
            for (PoolableObject* p : *list)
                if (auto* road = dynamic_cast<IRoadSkinnable*>(p)) {
                    road->ChangeNormalRoad(key, roadCount);
                    road->ChangePerfectRoad(key, roadCount);
                }
    if (auto* list = GetList(HalfTurnRoad))
        for (PoolableObject* p : *list)
            if (auto* road = dynamic_cast<IRoadSkinnable*>(p)) road->ChangeFullTurnRoad(roadCount);
}

// Does for one new copy what replaceRoadSprite does for whole pools, so a road added in mid-run
// matches the others. Other types are left alone.
void ObjectPooler::replaceExpandRoadSprite(PoolableObject* item, const std::string& type) {
    auto* road = dynamic_cast<IRoadSkinnable*>(item);
    if (!road) return;
    int index = SelectedRoadSkin();
    if (IsRoadKey(type)) {
        road->ChangeNormalRoad(type, index);
        road->ChangePerfectRoad(type, index);
    } else if (type == HalfTurnRoad) {
        road->ChangeFullTurnRoad(index);
    }
}

} // namespace CorvidGames
