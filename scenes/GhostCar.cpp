/*
 * Replays a recorded run as a car picture that takes its place from a list of poses, one per tick,
 * and has no movement of its own. BuildGhost creates the objects and hands the track over; from
 * then on LateUpdate asks PoseIndex, which reads the shared RunTape, for the pose to show. The
 * ghost and the player's run therefore count the same ticks and start together.
 */
#include "scenes/GhostCar.h"
#include "car/Car.h"
#include "car/EndLine.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "game/RunTape.h"
#include <cmath>
#include <cstdio>

namespace {
constexpr td::Color kGhostTint{0.7f, 0.9f, 1.0f, 0.55f};
constexpr td::Color kTagColor{0.78f, 0.92f, 1.0f, 0.9f};
constexpr int kGhostOrder = 18; // under the player's car, over its shadow

td::TextRenderer* Label(td::Engine& e, const char* name, std::string_view text, float size) {
    td::SceneObject* o = e.CreateObject(name);
    auto* t = o->AddComponent<td::TextRenderer>(text, size, td::FontFace::Heavy);
    t->SetColor(kTagColor);
    t->SetSortingLayer("Road");
    t->SetSortingOrder(40);
    t->SetShadow(td::Color{0, 0, 0, 0.45f}, td::Vec2{0.04f, -0.05f});
    return t;
}
} // namespace

std::string GhostFinishText(float seconds) {
    // Rounding to whole hundredths comes before the split, so 59.999 s becomes 6000 and reads
    // 1:00.00, not 0:60.00; 83.456 s becomes 8346 and reads 1:23.46. Negative times count as zero.
    const int centis = static_cast<int>(std::lround(std::max(0.0f, seconds) * 100.0f));
    char text[48];
    std::snprintf(text, sizeof text, "GHOST %d:%02d.%02d", centis / 6000, centis / 100 % 60, centis % 100);
    return text;
}

std::size_t GhostCar::PoseIndex() const {
    const RunTape& tape = RunTape::Shared();
    std::size_t i = track.startTick;
    // The first tick of the run still shows startTick: with startTick 30 and a run started at tick
    // 100, tick 101 gives 30 and tick 105 gives 34.
    if (tape.RunStarted() && tape.Ticks() > tape.RunStartTick())
        i += static_cast<std::size_t>(tape.Ticks() - 1 - tape.RunStartTick());
    return i;
}

void GhostCar::LateUpdate() {
    // Comes before the early return below, so the label can still move to the EndLine after the
    // poses have run out.
    if (finishTime && !finishPlaced_) {
        // The level's finish line, once its road is laid.
        if (auto* line = td::Engine::Current().FindObjectOfType<EndLine>()) {
            const td::Vec3 at = line->Object().Position();
            finishTime->Object().SetPosition({at.x, at.y + 0.9f, 0});
            finishTime->Object().SetActive(true);
            finishPlaced_ = true;
        }
    }
    if (picture && player && player->carSprite && picture->GetSprite() != player->carSprite)
        picture->SetSprite(player->carSprite);
    const std::size_t i = PoseIndex();
    const bool shown = i < track.poses.size();
    if (picture) picture->SetEnabled(shown);
    if (!shown) {
        if (tag) tag->Object().SetActive(false);
        return;
    }
    const CarPose& p = track.poses[i];
    Object().SetPosition({p.x, p.y, 0});
    Object().SetRotation(p.angle);
    if (tag) {
        tag->Object().SetActive(!RunTape::Shared().RunStarted());
        tag->Object().SetPosition({p.x, p.y + 1.1f, 0});
    }
}

GhostCar* BuildGhost(td::Engine& e, Car& player, GhostTrack track, bool levelPassed) {
    // The clamps below use size() - 1, which would wrap round on an empty list.
    if (track.poses.empty()) return nullptr;
    td::Engine::AwakeBatch batch(e);
    td::SceneObject* o = e.CreateObject("Ghost");
    auto* ghost = o->AddComponent<GhostCar>();
    ghost->player = &player;
    ghost->picture = o->AddComponent<td::SpriteRenderer>(player.carSprite, kGhostTint);
    ghost->picture->SetSortingLayer("Car");
    ghost->picture->SetSortingOrder(kGhostOrder);
    if (const td::SpriteRenderer* own = player.CarRenderer(); own && !player.carSprite)
        ghost->picture->SetSprite(own->GetSprite());
    o->SetLocalScale(player.Object().LocalScale());
    ghost->tag = Label(e, "GhostTag", "GHOST", 0.42f);
    if (levelPassed) {
        // The ghost's place at its finish time is the finish line.
        const std::size_t at =
            track.startTick + static_cast<std::size_t>(std::lround(track.finishSeconds * 60.0f));
        // At 60 poses a second, 23.45 s is 1407 poses after startTick, held to the last pose.
        // LateUpdate replaces this estimate once it finds an EndLine.
        const CarPose& p = track.poses[std::min(at, track.poses.size() - 1)];
        ghost->finishTime = Label(e, "GhostFinishTime", GhostFinishText(track.finishSeconds), 0.5f);
        ghost->finishTime->Object().SetPosition({p.x, p.y + 1.6f, 0});
    }
    const CarPose& first = track.poses[std::min<std::size_t>(track.startTick, track.poses.size() - 1)];
    o->SetPosition({first.x, first.y, 0});
    o->SetRotation(first.angle);
    // Moved last, because the positions above are read from track.
    ghost->track = std::move(track);
    return ghost;
}
