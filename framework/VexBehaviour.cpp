#include "framework/VexBehaviour.h"
#include "engine/core/Tween.h"

namespace CorvidGames {

void VexBehaviour::ScaleIn(float time, td::Vec3 scale) {
    td::Tween::StopByName(&Object(), "ScaleOut");
    td::Tween::Scale(&Object(), scale, time).SetName("ScaleIn").SetEase(scaleInEase);
}

void VexBehaviour::ScaleOut(float time) {
    td::Tween::StopByName(&Object(), "ScaleIn");
    td::Tween::Scale(&Object(), td::Vec3{0, 0, 0}, time).SetName("ScaleOut").SetEase(scaleOutEase);
}

} // namespace CorvidGames
