/*
 * Keeps a running place that starts at 1 and goes up as opponents cross, then hands it to the
 * run's event when the player's car arrives. OnEnable resets both the place and the finished flag,
 * so an enabled line starts a fresh count.
 */
#include "car/EndLine.h"
#include "car/Car.h"
#include "common/RunEvents.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleEmitter.h"
#include "track/RoadFactory.h"

void EndLine::OnEnable() {
    CurrentRate = 1;
    finished_ = false;
}

void EndLine::OnTriggerEnter2D(td::Collider2D& other) {
    td::SceneObject& o = other.Object();
    if (o.CompareTag(Car::kCarTag)) {
        // A car touches the line with more than one collider at times: the finish counts once.
        if (finished_) return;
        finished_ = true;
        if (RoadFactory* f = RoadFactory::Instance()) f->ShowLevelFinishFireworks();
        RunEvents::LevelFinishCrossed().Invoke(CurrentRate);
    } else if (o.CompareTag(Car::kAICarTag)) {
        Car* ai = o.GetComponent<Car>();
        // A killed opponent neither takes a place nor gets stopped here.
        if (!ai || ai->isOtherPlayerKilled) return;
        ++CurrentRate;
        ai->StopAICar();
    }
}

void EndLine::ShowFireworks() {
    if (EndLineLeft) EndLineLeft->Play();
    if (EndLineRight) EndLineRight->Play();
}
