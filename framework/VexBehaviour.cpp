/*
 * Implements the sibling getters and the two opposing scale animations. Each getter passes its own
 * cache slot to Sibling, which refills it when the cached component has gone. The bodies sit here
 * because that lookup needs the complete engine types, which the header only forward-declares.
 */
#include "framework/VexBehaviour.h"
#include "engine/animation/Animator.h"
#include "engine/core/Tween.h"
#include "engine/physics/RigidBody2D.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"

namespace CorvidGames {

td::RigidBody2D* VexBehaviour::rigidbody2D() const {
    return Sibling(rigidbody2D_);
}
td::SpriteRenderer* VexBehaviour::spriteRenderer() const {
    return Sibling(spriteRenderer_);
}
td::TrailRenderer* VexBehaviour::trailRenderer() const {
    return Sibling(trailRenderer_);
}
td::ParticleEmitter* VexBehaviour::particleSystem() const {
    return Sibling(particleSystem_);
}
td::Animator* VexBehaviour::animator() const {
    return Sibling(animator_);
}
td::UiImage* VexBehaviour::image() const {
    return Sibling(image_);
}
td::UiRect* VexBehaviour::rectTransform() const {
    return Sibling(rectTransform_);
}

void VexBehaviour::ScaleIn(float time, td::Vec3 scale) {
    // The two tweens drive the same scale, so the opposite one is stopped by name first; the names
    // set here and in ScaleOut must match these strings.
    td::Tween::StopByName(&Object(), "ScaleOut");
    td::Tween::Scale(&Object(), scale, time).SetName("ScaleIn").SetEase(scaleInEase);
}

void VexBehaviour::ScaleOut(float time) {
    td::Tween::StopByName(&Object(), "ScaleIn");
    td::Tween::Scale(&Object(), td::Vec3{0, 0, 0}, time).SetName("ScaleOut").SetEase(scaleOutEase);
}

} // namespace CorvidGames
