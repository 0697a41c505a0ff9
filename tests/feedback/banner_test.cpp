/*
 * Follows the level-up banner from the start of a level transition until it is hidden. The tests
 * build a camera with its shake and zoom handler, plus a banner whose parts start inactive, then
 * either run the whole transition or throw comments at the banner directly. Sizes, active flags
 * and the shake amount are read between ticks, so the number of frames run before each check
 * matters.
 */
#include "FeedbackFixture.h"
#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEmitter.h"
#include "feedback/Shake.h"
#include "feedback/ThrowCommentHandler.h"
#include "game/LevelChangerUIHandler.h"

using namespace feedback_test;

namespace {

struct BannerTest : FeedbackTest {
    // Laid-out size of the word. It differs in x and y, so a zoom that lost the proportions would
    // not compare equal at the end.
    static constexpr td::Vec2 kRest{8, 1.6f};
    ThrowCommentHandler* banner = nullptr;
    LevelChangerUIHandler* zoom = nullptr;
    Shake* shake = nullptr;

    void SetUp() override {
        FeedbackTest::SetUp();
        td::SceneObject* cam = engine.CreateObject("cam");
        cam->AddComponent<td::Camera>()->SetOrthographicSize(8.5f);
        shake = cam->AddComponent<Shake>();
        zoom = cam->AddComponent<LevelChangerUIHandler>();
        zoom->currentCamera = cam->GetComponent<td::Camera>();

        td::SceneObject* root = engine.CreateObject("banner");
        banner = root->AddComponent<ThrowCommentHandler>();
        banner->shake = shake;
        banner->perfectText = Child(root, "word");
        banner->perfectText->SetAutoSize(true);
        banner->perfectText->SetSize(kRest);
        banner->goodText = Child(root, "good");
        td::SceneObject* ring = engine.CreateObject("ring", root);
        banner->circleAnim = ring->AddComponent<td::Animator>();
        // Ring and sparks begin inactive, so finding them on after a throw proves that the throw
        // switched them on.
        ring->SetActive(false);
        td::SceneObject* sparks = engine.CreateObject("sparks", root);
        banner->levelParticle = sparks->AddComponent<td::ParticleEmitter>();
        sparks->SetActive(false);
        zoom->throwCommentHandler = banner;
        engine.Tick(1.0f / 60);
    }
    td::TextRenderer* Child(td::SceneObject* root, const char* name) {
        td::SceneObject* o = engine.CreateObject(name, root);
        // Both words are created with the same text, so the test of the good word can tell a
        // replaced text from the original one.
        auto* t = o->AddComponent<td::TextRenderer>("LEVEL UP!", 1, td::FontFace::Heavy);
        o->SetActive(false);
        return t;
    }
};

TEST_F(BannerTest, TransitionThrowsTheBannerThatZoomsInKicksTheCameraAndGoesAtTheEnd) {
    zoom->TransitionStart();
    EXPECT_TRUE(banner->perfectText->Object().ActiveInHierarchy());
    EXPECT_TRUE(banner->circleAnim->Object().ActiveSelf());
    EXPECT_TRUE(banner->levelParticle->IsEmitting());
    engine.Tick(1.0f / 60);
    // Five times 8 is 40. One frame has already shrunk the word a little, so the limit is 4.5
    // times, or 36.
    EXPECT_GT(banner->perfectText->GetSize().x, kRest.x * 4.5f) << "starts at five times its size";

    // The kick: amount 0.6 for 0.3 s, 1.8 s after the throw (idle frames keep the amount at 0.1).
    float kickedAt = -1;
    // Starts at 1/60 because one tick has already run since the throw. After the tick inside the
    // loop, the time since the throw is t + 1/60, which is what gets recorded.
    for (float t = 1.0f / 60; t < 2.5f && kickedAt < 0; t += 1.0f / 60) {
        engine.Tick(1.0f / 60);
        if (shake->shakeAmount == ThrowCommentHandler::kShakeAmount) kickedAt = t + 1.0f / 60;
    }
    EXPECT_NEAR(kickedAt, 1.8f, 0.05f);
    EXPECT_FLOAT_EQ(shake->shakeDuration, ThrowCommentHandler::kShakeDuration);

    Run(0.3f);
    EXPECT_EQ(banner->perfectText->GetSize(), kRest);
    EXPECT_FALSE(banner->circleAnim->Object().ActiveSelf()) << "the ring and sparks stop once it lands";
    EXPECT_FALSE(banner->levelParticle->IsEmitting());
    EXPECT_TRUE(banner->perfectText->Object().ActiveInHierarchy()) << "the word stays until the level ends";

    zoom->TransitionEnd();
    Run(ThrowCommentHandler::kHideTime + 0.05f);
    EXPECT_FALSE(banner->Object().ActiveSelf());

    // The next level throws it again, whole.
    zoom->TransitionStart();
    EXPECT_TRUE(banner->perfectText->Object().ActiveInHierarchy());
    EXPECT_FLOAT_EQ(banner->perfectText->GetColor().a, 1);
}

TEST_F(BannerTest, AThrowDuringTheZoomStillSettlesAtTheLaidOutSize) {
    banner->CommentThrow(ThrowComment::Perfect, {});
    Run(0.5f);
    // This throw comes while the word is still enlarged. If the banner took the current size as
    // its resting size, the word would settle too large.
    banner->CommentThrow(ThrowComment::Perfect, {});
    Run(2.1f);
    EXPECT_EQ(banner->perfectText->GetSize(), kRest);
}

TEST_F(BannerTest, GoodTakesItsTextAndNormalShowsNothing) {
    // Normal goes first, while both words are still inactive; after a Good throw the check for
    // nothing shown could not hold.
    banner->CommentThrow(ThrowComment::Normal, {});
    EXPECT_FALSE(banner->goodText->Object().ActiveSelf());
    EXPECT_FALSE(banner->perfectText->Object().ActiveSelf());
    banner->CommentThrow(ThrowComment::Good, "NICE");
    EXPECT_TRUE(banner->goodText->Object().ActiveSelf());
    EXPECT_EQ(banner->goodText->Text(), "NICE");
    banner->CommentThrow(ThrowComment::Good, {});
    EXPECT_EQ(banner->goodText->Text(), "NICE") << "an empty text keeps the last one";
}

} // namespace
