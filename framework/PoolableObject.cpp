#include "framework/PoolableObject.h"
#include "engine/core/Handle.h"
#include "framework/ObjectPooler.h"

namespace CorvidGames {

void PoolableObject::Activate() {
    Object().SetActive(true);
    Init();
}

void PoolableObject::Deactivate() {
    // Whoever still holds a handle to this copy now reads null: the pool hands it out anew.
    td::HandleSlots::Invalidate(this);
    WashOut();
    if (ObjectPooler* pool = ObjectPooler::Instance()) Object().SetParent(&pool->Object(), false);
    Object().SetActive(false);
}

} // namespace CorvidGames
