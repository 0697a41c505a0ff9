#include "feedback/PointCollider.h"
#include "common/Tags.h"
#include "engine/physics/Collider2D.h"
#include "feedback/PointIndexText.h"

void PointCollider::OnTriggerEnter2D(td::Collider2D& other) {
    // Opponents pass the same points without scoring or lighting them.
    if (PointIndex && other.CompareTag(GameTags::kCar)) PointIndex->LightText();
}
