#include "framework/PoolableObject.h"
#include "framework/ObjectPooler.h"

namespace CorvidGames {

void PoolableObject::Activate() {
    Object().SetActive(true);
    Init();
}

void PoolableObject::Deactivate() {
    WashOut();
    if (ObjectPooler* pool = ObjectPooler::Instance()) Object().SetParent(&pool->Object(), false);
    Object().SetActive(false);
}

} // namespace CorvidGames
