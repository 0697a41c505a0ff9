#pragma once
// A piece of the track, handed out by the pool and laid end to end by the road
// factory. A piece's origin is its entry point and its local up axis the
// direction of travel there; the next piece starts at its EndPoint. Unmirrored
// turning pieces turn right around a pivot on their +x side; left turns are the
// same pieces with x scale -1.
#include "common/SharedTypes.h"
#include "common/SurfaceLayers.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/render/Sprite.h"
#include "framework/PoolableObject.h"
#include <string>
#include <vector>

namespace td {
class BoxCollider2D;
class SceneObject;
class SpriteRenderer;
} // namespace td

class RoadRider;
class Pin;

class RoadObject : public CorvidGames::PoolableObject,
                   public CorvidGames::IRoadSkinnable,
                   public SurfaceLayers {
public:
    RoadObject() {
        activeRubies.reserve(16);
        OnCarEntered.Reserve(4);
    }
    static constexpr const char* WholeCircleRoad = "WholeCircleRoad";
    static constexpr const char* kRoadTag = "Road";
    static constexpr const char* kWallTag = "RoadWall";
    static constexpr const char* kLowerLayer = "Road";
    static constexpr const char* kUpperLayer = "OverRoad";
    static constexpr const char* kLeftLayer = "DeactiveRoad";
    // Pool key of the coin pickups laid on pieces.
    static constexpr const char* kRubyItemKey = "RubyItem";

    // ---- set by the factory ----
    bool IsLevelChangerBegin = false;
    bool IsLevelChangerMid = false;
    bool IsLevelChangerEnd = false;
    // Coin pickups laid on this piece since it was handed out.
    std::vector<CorvidGames::PoolableObject*> activeRubies;
    // Raised when the player's car enters.
    td::Event<RoadObject*, RoadRider*> OnCarEntered;
    // The factory's listener on OnCarEntered (0: none).
    td::ListenerId factoryListener = 0;

    // ---- template ----
    Pin* pin = nullptr;     // the player car's pin; none on straights
    std::vector<Pin*> Pins; // one per racing opponent, by car id; may be empty
    td::SceneObject* EndPoint = nullptr;
    td::SceneObject* OutPointLeft = nullptr;
    td::SceneObject* OutPointRight = nullptr;
    td::SceneObject* PivotPoint = nullptr;
    std::vector<td::SceneObject*> Walls;
    std::vector<td::SpriteRenderer*> normalRoads, perfectRoads;
    std::vector<td::SpritePtr> normalBoughtRoads, perfectBoughtRoads, normalBoughtRoads1, perfectBoughtRoads1;
    td::BoxCollider2D* enterCollider = nullptr;
    td::SpriteRenderer* promptArrow = nullptr;
    td::SceneObject* coin = nullptr;
    std::vector<td::SceneObject*> coinItems;
    // The piece's own collider objects below its root (walls, index-point zone). A layer is per
    // object, so these follow the piece's physics layer with it.
    std::vector<td::SceneObject*> layerObjects;

    // ---- pool ----
    void Init() override;
    void WashOut() override;

    // ---- per kind ----
    virtual RoadTypes GetRoadStyle() const = 0;
    virtual void ShowGolds(int count) = 0;
    // Moves the best-score line (its object) onto this piece.
    virtual void DisplayHighScoreWire(td::SceneObject& line) = 0;
    virtual td::SceneObject* GetEndPoint() const { return EndPoint; }
    virtual td::SceneObject* GetOutPoint() const;
    virtual td::SceneObject* GetPerfectPoint() const { return EndPoint; }
    // Radius of the ideal drift circle; 0 on straights.
    virtual float GetBaseScope() const { return 0; }
    virtual void SetPointTarget(int index, td::Color textColor) {
        (void)index;
        (void)textColor;
    }
    // Cross-fades the normal and the fever surface by the fever dial.
    virtual void HandlePerfectRoad();
    virtual void SetPosition(td::Vec3 position);
    virtual void SetRotation(float degrees);
    virtual void OnCarExit();
    virtual void TransformSortLayer(const std::string& sortingLayer);

    td::SceneObject* GetPivotPoint() const { return PivotPoint; }
    float GetInnerPerfectRadius() const;
    float GetOuterPerfectRadius() const;
    void ActivatePin();
    void DeactivatePin();
    void ActivatePin(int carId);
    void DeactivatePin(int carId);
    // The pin of racing opponent carId, or none.
    Pin* PinFor(int carId) const;
    CorvidGames::PoolableObject* SpawnRuby(td::Vec3 position);
    void ShowCoin(bool isShow, int position);
    std::string GetSortingLayerName() const override;

    // ---- skins ----
    void ChangeNormalRoad(const std::string& type, int roadCount) override;
    void ChangePerfectRoad(const std::string& type, int roadCount) override;
    void ChangeFullTurnRoad(int roadCount) override;

    // ---- entry trigger ----
    void OnTriggerEnter2D(td::Collider2D& other) override;

    // Physics layer of the piece's root object.
    int PhysicsLayer() const override;

protected:
    // Puts the root and every object of layerObjects on the named physics layer.
    void SetPhysicsLayer(const std::string& layerName);
    // Fever dial of the run, 0 without a game manager.
    static float FeverDial();
};
