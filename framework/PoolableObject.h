#pragma once
// A scene object the pool hands out and takes back instead of creating and
// destroying it. Each pooled class resets itself in WashOut and prepares in Init.
#include "framework/VexBehaviour.h"

namespace CorvidGames {

class PoolableObject : public VexBehaviour {
public:
    // Makes the object active, then calls Init.
    void Activate();
    // Calls WashOut, re-parents the object under the pooler and makes it inactive.
    void Deactivate();

    virtual void Init() = 0;
    // Also runs for copies that are already free (the pool gives everything back before a scene unloads).
    virtual void WashOut() = 0;
};

// Road pieces implement this so the pool can apply the selected road skin.
class IRoadSkinnable {
public:
    virtual ~IRoadSkinnable() = default;
    virtual void ChangeNormalRoad(const std::string& type, int roadCount) = 0;
    virtual void ChangePerfectRoad(const std::string& type, int roadCount) = 0;
    virtual void ChangeFullTurnRoad(int roadCount) = 0;
};

} // namespace CorvidGames
