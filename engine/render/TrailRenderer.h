#pragma once
// A ribbon left behind a moving object: each point lives `time` seconds of game
// time, the ribbon fades from the start colour and width at the object to the
// end colour and width at the tail. Points sit in a fixed ring: when it is full
// the oldest point makes room.
//
// The render system samples every trail after LateUpdate; the live end always
// reaches the object's current position while emitting.
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include <vector>

namespace td {

class TrailRenderer : public Renderer {
public:
    static constexpr int kDefaultCapacity = 128;
    explicit TrailRenderer(int capacity = kDefaultCapacity);

    // Seconds a point stays in the ribbon.
    float Time() const { return time_; }
    void SetTime(float seconds) { time_ = seconds > 0 ? seconds : 0; }
    Color StartColor() const { return startColor_; }
    Color EndColor() const { return endColor_; }
    void SetStartColor(Color c) { startColor_ = c; }
    void SetEndColor(Color c) { endColor_ = c; }
    void SetColors(Color start, Color end) {
        startColor_ = start;
        endColor_ = end;
    }
    float StartWidth() const { return startWidth_; }
    float EndWidth() const { return endWidth_; }
    void SetWidths(float start, float end) {
        startWidth_ = start;
        endWidth_ = end;
    }
    // A new point is laid when the object has moved this far from the last one.
    float MinVertexDistance() const { return minDistance_; }
    void SetMinVertexDistance(float d) { minDistance_ = d > 0 ? d : 0; }
    bool Emitting() const { return emitting_; }
    void SetEmitting(bool on);
    BlendMode GetBlendMode() const { return blend_; }
    void SetBlendMode(BlendMode b) { blend_ = b; }
    // Across the ribbon (v from one edge to the other); null: plain colour.
    const TexturePtr& GetTexture() const { return texture_; }
    void SetTexture(TexturePtr t) { texture_ = std::move(t); }

    // Removes every point (a pooled trail starts fresh).
    void Clear();
    int Capacity() const { return static_cast<int>(ring_.size()); }
    int PointCount() const { return count_; }
    // Point i, 0 the oldest.
    Vec2 PointPosition(int i) const;
    float PointAge(int i) const;

    // Ages the points by deltaTime, drops the expired ones and lays a new one
    // where the object is (when emitting and far enough from the last).
    void UpdateTrail(float deltaTime);
    // Lays a point at p now (tests, tools, teleports).
    void AddPoint(Vec2 p);

    bool WorldBounds(Rect& out) const override;
    void Draw(RenderContext& ctx) override;
    void Advance(float deltaTime, float /*unscaled*/) override { UpdateTrail(deltaTime); }
    bool Advances() const override { return true; }
    void OnEnable() override;

private:
    struct Point {
        Vec2 pos;
        float born;
    };
    // Slot of point i (0 the oldest, i below the capacity): the ring wraps at most once.
    int Slot(int i) const {
        const int k = head_ + i;
        return k >= Capacity() ? k - Capacity() : k;
    }
    const Point& At(int i) const { return ring_[static_cast<std::size_t>(Slot(i))]; }

    std::vector<Point> ring_;
    int head_ = 0; // oldest
    int count_ = 0;
    double clock_ = 0;
    float time_ = 0.5f;
    Color startColor_ = Color::White();
    Color endColor_ = Color::White().WithAlpha(0);
    float startWidth_ = 0.3f, endWidth_ = 0;
    float minDistance_ = 0.1f;
    bool emitting_ = true;
    bool hasHead_ = false;
    Vec2 headPos_;
    BlendMode blend_ = BlendMode::Alpha;
    TexturePtr texture_;
    // Worked out when asked for (drawing): a frame that is not drawn never needs them.
    mutable Rect bounds_{};
    mutable bool boundsStale_ = false;
    bool boundsWithHead_ = false;
};

} // namespace td
