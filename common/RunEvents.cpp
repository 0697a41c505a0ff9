/*
 * Holds one event per signal as a function-local static built on first use, so raisers and
 * listeners in different source files share the same object whatever order their own statics start
 * in.
 */
#include "common/RunEvents.h"

td::Event<bool>& RunEvents::DriftJudged() {
    static td::Event<bool> ev;
    return ev;
}
td::Event<int>& RunEvents::IndexPointPassed() {
    static td::Event<int> ev;
    return ev;
}
td::Event<bool>& RunEvents::RunCrashed() {
    static td::Event<bool> ev;
    return ev;
}
td::Event<float>& RunEvents::CarSpeed() {
    static td::Event<float> ev;
    return ev;
}
td::Event<int>& RunEvents::LevelCrashed() {
    static td::Event<int> ev;
    return ev;
}
td::Event<int>& RunEvents::LevelFinishCrossed() {
    static td::Event<int> ev;
    return ev;
}
td::Event<td::SceneObject*, int, int>& RunEvents::CoinsPicked() {
    static td::Event<td::SceneObject*, int, int> ev;
    return ev;
}
// MissionEvents::Report invokes through this same object.
td::Event<MissionsType, int>& MissionEvents::Reported() {
    static td::Event<MissionsType, int> ev;
    return ev;
}
