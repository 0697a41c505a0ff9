#include "scenes/FeedbackHud.h"
#include "car/Car.h"
#include "engine/animation/Animator.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/Tween.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/SpriteFactory.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "feedback/EncourageCounter.h"
#include "feedback/HighScoreLine.h"
#include "feedback/HudScale.h"
#include "feedback/PerfectText.h"
#include "feedback/RunScoreDisplay.h"
#include "feedback/ScoreText.h"
#include "feedback/ThrowCommentHandler.h"
#include "game/GameManager.h"
#include "track/Pin.h"
#include "track/RoadFactory.h"
#include "track/RoadObject.h"
#include <cmath>
#include <iterator>

using td::Color;
using td::SceneObject;
using td::Vec2;
using td::Vec3;

namespace {
// Whether a point lies in the box, its edges included.
bool PointInBox(Vec2 p, Vec2 lo, Vec2 hi) {
    return p.x - lo.x >= 0 && hi.x - p.x >= 0 && p.y - lo.y >= 0 && hi.y - p.y >= 0;
}
} // namespace

bool SpanCrossesBox(Vec2 a, Vec2 b, Vec2 lo, Vec2 hi) {
    // Clips the segment against each side of the box in turn; what is left lies inside.
    float t0 = 0, t1 = 1;
    const Vec2 d = b - a;
    // A pin is a span of no length: the clipping below then only asks whether it lies inside.
    if (std::fabs(d.x) < 1e-6f && std::fabs(d.y) < 1e-6f) return PointInBox(a, lo, hi);
    const float ps[] = {-d.x, d.x, -d.y, d.y};
    const float qs[] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
    for (int k = 0; k < 4; ++k) {
        if (std::fabs(ps[k]) < 1e-6f) {
            if (qs[k] < 0) return false;
            continue;
        }
        const float t = qs[k] / ps[k];
        if (ps[k] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    return true;
}

namespace {

// All parts under the HUD root share this layer, so their order numbers alone decide the stacking:
// cloud 5, score texts 10, bursts 15 and 16, word and counter 20, banner 28 to 30. A new part
// needs a number that fits into this sequence.
constexpr const char* kLayer = "Overlay";
// Camera-local heights at the reference zoom (the view is 17 units tall).
constexpr float kScoreY = 6.9f;
constexpr float kBestY = 5.75f;
constexpr float kWordY = 4.3f;
// Used only as a distance from kWordY: 3.0 - 4.3 puts the counter 1.3 below the word in whichever
// band the group stands.
constexpr float kCounterY = 3.0f;
constexpr float kBannerY = -3.6f;

// The score's backing cloud, in units of the soft circle sprite's own size.
constexpr Vec2 kBackingSize{4.8f, 2.5f};

// Where the word and the counter may stand (camera-local heights): the top band, or a
// lower one when a pin, a car or a rope is under it (the clearest one when none is free).
constexpr float kWordYs[] = {kWordY, -1.6f, 1.4f};
// What the word and the counter cover around the group's place (half widths, and heights
// from the group's line), and the room kept around a pin or the car.
constexpr float kWordHalfWidth = 3.6f, kWordBelow = 0.6f, kWordAbove = 0.7f;
constexpr float kCounterHalfWidth = 1.3f, kCounterHalfHeight = 0.5f;
constexpr float kKeepClear = 0.7f;
// With no word up, the counter alone may also stand this far to either side: where the ropes of a
// race fan out from the cars below to a pin above, every centred band lies across them.
constexpr float kCounterSides[] = {-2.3f, 2.3f};

// Chooses the band for the word and the counter each time a word starts to show.
class WordPlacement : public td::Component {
public:
    SceneObject* group = nullptr;
    td::TextRenderer* word = nullptr;
    td::TextRenderer* counter = nullptr;
    static constexpr float kRecheck = 0.1f; // seconds of real time between looks while shown

    void LateUpdate() override {
        if (!group || !word) return;
        // A new word starts opaque; between words it only fades.
        const float a = word->GetColor().a;
        if (a > alpha_ + 0.01f) {
            Place(false);
            sinceCheck_ = 0;
        }
        alpha_ = a;
        // The counter stays up while the streak holds (and the lesson stops the clock): the road
        // moves on under it, so it steps aside when a pin, a car or a rope comes under it.
        const bool shown = a > 0.05f || (counter && counter->GetColor().a > 0.05f);
        sinceCheck_ += td::Time::unscaledDeltaTime();
        if (shown && sinceCheck_ >= kRecheck) {
            sinceCheck_ = 0;
            Place(true);
        }
    }

private:
    // Into the overlay's own frame, through the inverse worked out once per placement.
    Vec2 Local(Vec3 world) const { return toHud_.Apply(Vec2{world.x, world.y}); }
    // Whether a span covers the word (when it shows) or the counter with the group at `at`.
    static bool Covers(Vec2 at, bool withWord, Vec2 a, Vec2 b) {
        const float wx = kWordHalfWidth + kKeepClear;
        const Vec2 wordLo{at.x - wx, at.y - kWordBelow - kKeepClear},
            wordHi{at.x + wx, at.y + kWordAbove + kKeepClear};
        const float cy = at.y + kCounterY - kWordY;
        const float cx = kCounterHalfWidth + kKeepClear, ch = kCounterHalfHeight + kKeepClear;
        const Vec2 counterLo{at.x - cx, cy - ch}, counterHi{at.x + cx, cy + ch};
        if (a.x == b.x && a.y == b.y) // a pin or a car: only whether it stands in either box
            return (withWord && PointInBox(a, wordLo, wordHi)) || PointInBox(a, counterLo, counterHi);
        return (withWord && SpanCrossesBox(a, b, wordLo, wordHi)) ||
               SpanCrossesBox(a, b, counterLo, counterHi);
    }
    void Keep(Vec3 world) { Keep(world, world); }
    // Everything between two points (a rope) is kept clear of, not only its ends.
    void Keep(Vec3 from, Vec3 to) {
        if (n_ < kMaxKeep) keep_[n_++] = {Local(from), Local(to)};
    }
    // A car and the rope it throws to its pin (all along its length).
    void KeepCar(const Car* car, const RoadFactory* f) {
        if (!car || !car->Object().ActiveInHierarchy()) return;
        const Vec3 c = car->Object().Position();
        Keep(c);
        const Pin* pin = f ? f->GetActivePin(car->carId) : nullptr;
        if (!pin) return;
        Keep(c, pin->Object().Position());
    }
    // Chooses the clearest place; `smooth` glides there (only when it is clearer than the one in use).
    void Place(bool smooth) {
        SceneObject* hud = group->Parent();
        if (!hud) return;
        n_ = 0;
        toHud_ = hud->WorldToLocal();
        RoadFactory* f = RoadFactory::Instance();
        // Every pin laid ahead (the next one too, before it is active), every car and its rope.
        if (f)
            for (const RoadObject* road : f->ActiveRoads()) {
                if (road && road->pin) Keep(road->pin->Object().Position());
                if (road)
                    for (const Pin* p : road->Pins)
                        if (p) Keep(p->Object().Position());
            }
        if (GameManager* gm = GameManager::Instance()) {
            KeepCar(gm->car, f);
            for (const Car* ai : gm->aiCars)
                KeepCar(ai, f);
        }
        // A word coming or up keeps the group centred; the counter alone may step to a side.
        const bool withWord = !smooth || word->GetColor().a > 0.05f;
        // How many spans cover the group at `at`, counted only until they pass `enough`: a place
        // that many cover is no better than one already found.
        auto coveredAt = [this, withWord](Vec2 at, int enough) {
            int covered = 0;
            for (int i = 0; i < n_ && covered <= enough; ++i)
                covered += Covers(at, withWord, keep_[i].a, keep_[i].b) ? 1 : 0;
            return covered;
        };
        Vec2 best{0, kWordYs[0]};
        int fewest = 1 << 30;
        auto consider = [&](Vec2 at) {
            if (fewest == 0) return;
            const int covered = coveredAt(at, fewest - 1);
            if (covered < fewest) {
                fewest = covered;
                best = at;
            }
        };
        for (float y : kWordYs)
            consider({0, y});
        if (!withWord)
            for (float y : kWordYs)
                for (float x : kCounterSides)
                    consider({x, y});
        if (!smooth) {
            td::Tween::StopAll(group);
            group->SetLocalPosition(Vec3{best.x, best.y, 0});
            return;
        }
        const Vec3 now = group->LocalPosition();
        // Moves only to a place that is clearer than where it stands.
        if ((Vec2{now.x, now.y} - best).Length() < 0.01f || coveredAt({now.x, now.y}, fewest) <= fewest)
            return;
        td::Tween::StopAll(group);
        td::Tween::MoveLocal(group, Vec3{best.x, best.y, 0}, 0.25f)
            .SetEase(td::Ease::OutQuad)
            .SetIgnoreTimeScale();
    }
    struct Span {
        Vec2 a, b;
    };
    static constexpr int kMaxKeep = 96;
    Span keep_[kMaxKeep];
    int n_ = 0;
    td::Affine2D toHud_{};
    float alpha_ = 0;
    float sinceCheck_ = 0;
};

const Color kShadow{0.02f, 0.0f, 0.08f, 0.5f};

// A soft dark cloud under a text that comes and goes with it, so the word and the counter stay
// legible over the brightest road (the fever's pink on pink).
class BackingFollows : public td::Component {
public:
    td::TextRenderer* text = nullptr;
    td::SpriteRenderer* cloud = nullptr;
    float strength = 0.5f;
    void LateUpdate() override {
        if (!text || !cloud) return;
        const float a = text->GetColor().a * strength;
        if (a != cloud->GetColor().a) cloud->SetColor(cloud->GetColor().WithAlpha(a));
    }
};

void AddBacking(td::Engine& e, td::TextRenderer* text, Vec2 size, float strength) {
    SceneObject* o = e.CreateObject("Backing", &text->Object());
    o->SetLocalPosition(Vec3{0, 0.05f, 0});
    o->SetLocalScale(Vec3{size.x, size.y, 1});
    auto* cloud = o->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("circle_soft"),
                                                      Color{0.02f, 0.0f, 0.08f, 0});
    cloud->SetSortingLayer(kLayer);
    cloud->SetSortingOrder(text->SortingOrder() - 1);
    auto* follow = o->AddComponent<BackingFollows>();
    follow->text = text;
    follow->cloud = cloud;
    follow->strength = strength;
}

td::TextRenderer* Text(td::Engine& e, SceneObject* parent, const char* name, const char* text, float size,
                       Vec3 pos, td::FontFace face, int order) {
    SceneObject* o = e.CreateObject(name, parent);
    o->SetLocalPosition(pos);
    auto* t = o->AddComponent<td::TextRenderer>(std::string_view{}, size, face);
    if (td::Language::Has(text))
        t->SetTextId(text);
    else
        t->SetText(text);
    // The drift words and banners stay inside the screen in every language.
    t->SetMaxWidth(8.6f);
    t->SetSortingLayer(kLayer);
    t->SetSortingOrder(order);
    t->SetShadow(kShadow, Vec2{0.05f, -0.09f} * (size / 1.0f));
    return t;
}

// A one-shot burst that follows the overlay rather than staying behind in the world.
td::ParticleEmitter* Burst(td::Engine& e, SceneObject* parent, const char* name, Vec3 pos, int capacity) {
    SceneObject* o = e.CreateObject(name, parent);
    o->SetLocalPosition(pos);
    auto* p = o->AddComponent<td::ParticleEmitter>(capacity);
    p->playOnEnable = false;
    p->looping = false;
    p->worldSpace = false;
    // No steady stream: particles come only from the bursts the caller sets, so an emitter left
    // without any shows nothing.
    p->rateOverTime = 0;
    p->SetSortingLayer(kLayer);
    return p;
}

void BuildScore(td::Engine& e, SceneObject* root, FeedbackHud& out) {
    // A soft dark cloud behind the number keeps it legible over glowing road.
    SceneObject* backing = e.CreateObject("ScoreBacking", root);
    backing->SetLocalPosition(Vec3{0, kScoreY - 0.1f, 0});
    backing->SetLocalScale(Vec3{kBackingSize.x, kBackingSize.y, 1});
    auto* cloud = backing->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("circle_soft"),
                                                            Color{0.02f, 0.0f, 0.08f, 0});
    cloud->SetSortingLayer(kLayer);
    cloud->SetSortingOrder(5);
    auto* number = Text(e, root, "Score", "0", 1.7f, Vec3{0, kScoreY, 0}, td::FontFace::Heavy, 10);
    out.scoreText = number->Object().AddComponent<ScoreText>();
    auto* best = Text(e, root, "Best", "", 0.42f, Vec3{0, kBestY, 0}, td::FontFace::Title, 10);
    best->SetColor(Color::Hex(0xFFD43B));
    // Invisible from the first frame of a scene (the display fades them in with the run), so a
    // freshly loaded scene never flashes "0" and "BEST 0".
    number->SetColor(number->GetColor().WithAlpha(0));
    best->SetColor(best->GetColor().WithAlpha(0));
    auto* display = root->AddComponent<RunScoreDisplay>();
    display->score = out.scoreText;
    display->bestText = best;
    display->backing = backing;
    // Dark enough that a road digit or arrow under the score never reads as part of it.
    display->backingAlpha = 0.7f;
}

void BuildWordAndCounter(td::Engine& e, SceneObject* hud, FeedbackHud& out) {
    // The word and the counter move together, away from the next pin and the car.
    SceneObject* root = e.CreateObject("Words", hud);
    root->SetLocalPosition(Vec3{0, kWordY, 0});
    auto* placement = hud->AddComponent<WordPlacement>();
    placement->group = root;
    auto* word = Text(e, root, "PerfectText", "", 1.15f, Vec3{0, 0, 0}, td::FontFace::Heavy, 20);
    placement->word = word;
    word->Object().SetLocalScale(Vec3{0, 0, 0});
    out.perfectText = word->Object().AddComponent<PerfectText>();
    AddBacking(e, word, {7.0f, 1.9f}, 0.45f);

    // The bursts sit at the counter's resting place, behind it.
    auto* ring = Burst(e, root, "CycleBurst", Vec3{0, kCounterY - kWordY, 0}, 32);
    ring->duration = 0.5f;
    ring->bursts = {td::ParticleBurst{0, 24, 1, 0.1f}};
    ring->shape = td::EmitterShape::Circle;
    ring->radius = 0.35f;
    ring->fromEdge = true;
    ring->startSpeed = td::FloatRange{3.2f, 3.6f};
    ring->startLifetime = td::FloatRange{0.3f, 0.38f};
    ring->startSize = td::FloatRange{0.16f, 0.2f};
    ring->drag = 2.5f;
    ring->sizeOverLifeEnd = 0.3f;
    ring->sprite = td::SpriteFactory::Instance().Get("particle");
    ring->blend = td::BlendMode::Additive;
    ring->SetSortingOrder(15);

    auto* sparks = Burst(e, root, "CounterBurst", Vec3{0, kCounterY - kWordY, 0}, 24);
    sparks->duration = 0.7f;
    sparks->bursts = {td::ParticleBurst{0, 12, 1, 0.1f}};
    sparks->radius = 0.2f;
    sparks->startSpeed = td::FloatRange{1.5f, 4.5f};
    sparks->startLifetime = td::FloatRange{0.35f, 0.65f};
    sparks->startSize = td::FloatRange{0.25f, 0.45f};
    sparks->startRotation = td::FloatRange{0, 90};
    sparks->angularVelocity = td::FloatRange{-180, 180};
    sparks->drag = 3.0f;
    sparks->gravity = Vec2{0, -3.0f};
    sparks->sprite = td::SpriteFactory::Instance().Get("spark");
    sparks->blend = td::BlendMode::Additive;
    sparks->SetSortingOrder(16);

    auto* counterText =
        Text(e, root, "Counter", "", 0.6f, Vec3{0, kCounterY - kWordY, 0}, td::FontFace::Heavy, 20);
    counterText->SetColor(Color::White().WithAlpha(0));
    counterText->Object().SetLocalScale(Vec3{0, 0, 0});
    AddBacking(e, counterText, {1.6f, 0.9f}, 0.55f);
    placement->counter = counterText;
    auto* counter = counterText->Object().AddComponent<EncourageCounter>();
    counter->CounterText = counterText;
    counter->cycleParticle = ring;
    counter->counterParticle = sparks;
    counter->DropHeight = 1.1f;
    out.encourageCounter = counter;
}

void BuildBanner(td::Engine& e, SceneObject* root, Shake* shake, FeedbackHud& out) {
    SceneObject* bannerObj = e.CreateObject("LevelUp", root);
    bannerObj->SetLocalPosition(Vec3{0, kBannerY, 0});
    auto* handler = bannerObj->AddComponent<ThrowCommentHandler>();
    handler->shake = shake;

    // A ring that keeps rippling out from behind the word while it lands.
    SceneObject* ringObj = e.CreateObject("Circle", bannerObj);
    auto* ring = ringObj->AddComponent<td::SpriteRenderer>(td::SpriteFactory::Instance().Get("ring"),
                                                           Color::Hex(0xFFD43B, 0.8f));
    ring->SetSortingLayer(kLayer);
    ring->SetSortingOrder(28);
    ring->SetBlendMode(td::BlendMode::Additive);
    auto* anim = ringObj->AddComponent<td::Animator>();
    td::AnimationClip ripple;
    ripple.Key(td::AnimProperty::Scale, 0, 1.0f)
        .Key(td::AnimProperty::Scale, 0.9f, 7.5f, td::Ease::OutCubic)
        .Key(td::AnimProperty::Alpha, 0, 0.9f)
        .Key(td::AnimProperty::Alpha, 0.9f, 0, td::Ease::InQuad)
        .SetLoop();
    anim->AddState("Ripple", std::move(ripple));
    anim->SetUnscaledTime();
    ringObj->SetActive(false);
    handler->circleAnim = anim;

    SceneObject* sparkObj = e.CreateObject("LevelParticle", bannerObj);
    auto* sparks = sparkObj->AddComponent<td::ParticleEmitter>(96);
    sparks->playOnEnable = false;
    sparks->worldSpace = false;
    sparks->looping = true;
    sparks->duration = 1;
    sparks->rateOverTime = 45;
    sparks->bursts = {td::ParticleBurst{0, 30, 1, 0.1f}};
    sparks->shape = td::EmitterShape::Circle;
    sparks->radius = 1.2f;
    sparks->startSpeed = td::FloatRange{2.0f, 6.0f};
    sparks->startLifetime = td::FloatRange{0.5f, 0.9f};
    sparks->startSize = td::FloatRange{0.25f, 0.5f};
    sparks->angularVelocity = td::FloatRange{-200, 200};
    sparks->drag = 1.5f;
    sparks->startColorA = Color::Hex(0xFFD43B);
    sparks->startColorB = Color::White();
    sparks->sprite = td::SpriteFactory::Instance().Get("spark");
    sparks->blend = td::BlendMode::Additive;
    sparks->SetSortingLayer(kLayer);
    sparks->SetSortingOrder(29);
    sparks->SetAutoAdvance(true, true);
    sparkObj->SetActive(false);
    handler->levelParticle = sparks;

    auto* word =
        Text(e, bannerObj, "Word", "feedback_words.level_up", 1.6f, Vec3{0, 0, 0}, td::FontFace::Heavy, 30);
    word->SetColor(Color::Hex(0xFFFFFF));
    word->SetAutoSize(true);
    word->SetSize(Vec2{8.4f, 1.7f});
    word->Object().SetActive(false);
    handler->perfectText = word;

    auto* great =
        Text(e, bannerObj, "Great", "feedback_words.great", 1.3f, Vec3{0, -1.6f, 0}, td::FontFace::Heavy, 30);
    great->SetColor(Color::Hex(0xFF8A3D));
    great->Object().SetActive(false);
    handler->greatText = great;
    auto* good =
        Text(e, bannerObj, "Good", "feedback_words.good", 1.1f, Vec3{0, -3.0f, 0}, td::FontFace::Heavy, 30);
    good->SetColor(Color::Hex(0x7CF29C));
    good->Object().SetActive(false);
    handler->goodText = good;
    out.throwCommentHandler = handler;
}

} // namespace

// The returned pointers refer to objects living in the scene under camObj; the struct does not own
// them, and they must not be used after that scene is gone.
FeedbackHud BuildFeedbackHud(td::Engine& e, SceneObject* camObj, td::Camera* camera, Shake* shake) {
    FeedbackHud out;
    out.root = e.CreateObject("FeedbackHud", camObj);
    // In front of the world, behind the start and end screens.
    out.root->SetLocalPosition(Vec3{0, 0, 9});
    out.root->AddComponent<HudScale>()->view = camera;
    BuildScore(e, out.root, out);
    BuildWordAndCounter(e, out.root, out);
    BuildBanner(e, out.root, shake, out);
    return out;
}

// A null line is accepted and leaves nothing dressed. Call it once for each marker, since every
// call adds new components and another tag.
void DressHighScoreLine(td::Engine& e, SceneObject* line) {
    if (!line) return;
    auto* marker = line->AddComponent<HighScoreLine>();
    auto* anim = line->AddComponent<td::Animator>();
    td::AnimationClip pulse;
    // The loop ends on the alpha it starts with, 0.95, so the 1.2 second pulse repeats without a
    // jump.
    pulse.Key(td::AnimProperty::Alpha, 0, 0.95f)
        .Key(td::AnimProperty::Alpha, 0.6f, 0.45f, td::Ease::InOutSine)
        .Key(td::AnimProperty::Alpha, 1.2f, 0.95f, td::Ease::InOutSine)
        .SetLoop();
    anim->AddState("Pulse", std::move(pulse));
    marker->anim = anim;

    SceneObject* tagObj = e.CreateObject("Tag", line);
    tagObj->SetLocalPosition(Vec3{0, 0.32f, 0});
    // Built directly rather than through Text(), which would put it on the overlay layer; the tag
    // belongs to the road and must be drawn with it, below the HUD.
    auto* tag = tagObj->AddComponent<td::TextRenderer>("BEST", 0.38f, td::FontFace::Heavy);
    tag->SetColor(Color::Hex(0xFFD43B));
    tag->SetSortingLayer("Road");
    tag->SetSortingOrder(6);
    tag->SetShadow(kShadow, Vec2{0.03f, -0.04f});
}
