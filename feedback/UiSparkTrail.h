#pragma once
// The glitter a flying coin leaves behind: small gold sparks dropped along its
// path that drift, shrink and fade. Sparks stay where they were dropped on the
// screen while the coin moves on, so this graphic draws in screen space and
// keeps a fixed set of sparks (nothing is allocated while it runs).
#include "engine/render/Sprite.h"
#include "engine/ui/UiGraphic.h"
#include <array>

namespace CorvidGames::RubyFlow {

class UiSparkTrail : public td::UiGraphic {
public:
    static constexpr int kCapacity = 24;

    float spacing = 26;     // layer units travelled between two sparks
    float lifetime = 0.38f; // seconds
    float startSize = 40;   // layer units
    float driftSpeed = 60;  // layer units per second, random direction
    td::Color colorA = td::Color::Hex(0xFFE27A);
    td::Color colorB = td::Color::Hex(0xFFF6D8);

    UiSparkTrail();

    void Play();
    // Stops dropping sparks; those alive finish unless clear is set.
    void Stop(bool clear = false);
    bool IsEmitting() const { return emitting_; }
    int ParticleCount() const { return count_; }

    void LateUpdate() override;
    void Draw(td::UiDrawContext& ctx) override;
    bool HitTest(td::Vec2) const override { return false; }

private:
    struct Spark {
        td::Vec2 pos; // screen pixels
        td::Vec2 vel; // screen pixels per second
        float age = 0, life = 1, size = 1, rot = 0;
        bool star = false;
        td::Color color;
    };
    void Drop(td::Vec2 at, float scale);

    std::array<Spark, kCapacity> sparks_{};
    int count_ = 0;
    bool emitting_ = false;
    bool hasLast_ = false;
    td::Vec2 last_{};
    float carry_ = 0;
    td::SpritePtr dot_, star_;
};

} // namespace CorvidGames::RubyFlow
