/*
 * Builds road pieces straight from their templates, without a laid track, and checks where their
 * ends, pivots and walls stand, how their layers swap and which pictures they show. A piece comes
 * out with its entry at the origin heading up, so the expected positions read as plain
 * coordinates. The first fixture passes no art and covers geometry and layers; the one derived
 * from it paints three looks and adds a game manager, for skins, labels and the fever fade. Prefs,
 * physics layers and the level mode flag are shared by the whole process, so the fixture puts them
 * back after a test.
 */
#include "GameplayFixture.h"
#include "common/GameLayers.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextRenderer.h"
#include "feedback/PointCollider.h"
#include "track/CurvedRoad.h"
#include "track/DirectRoad.h"
#include "track/HalfTurnRoad.h"
#include "track/Pin.h"
#include "track/RoadTemplates.h"
#include "track/TrackArt.h"
#include "track/WholeCircleRoad.h"
#include <cmath>

using namespace gameplay_test;
namespace RT = RoadTemplates;

namespace {

// Member order matters: members die in reverse, so the physics world goes before the engine it
// points to, and the prefs, which SetCurrent is handed as a raw pointer, go last.
struct PiecesTest : ::testing::Test {
    std::unique_ptr<td::Prefs> prefs = td::Prefs::InMemory();
    td::Engine engine;
    td::PhysicsWorld physics{&engine};
    void SetUp() override { td::Prefs::SetCurrent(prefs.get()); }
    // Runs while the members are still alive, so the current prefs are cleared before the object
    // behind them is freed.
    void TearDown() override {
        RoadFactory::LevelModeOn = false;
        td::PhysicsLayers::ResetToDefaults();
        td::Prefs::SetCurrent(nullptr);
    }
    template <class T> T* Piece(td::SceneObject* root) { return root->GetComponent<T>(); }
    // A failed ASSERT leaves this helper but not the test that called it, so a test that goes on
    // to use the node needs a check of its own. Headings are compared through DeltaAngle, so that
    // -90 and 270 count as the same one.
    static void ExpectAt(const td::SceneObject* node, td::Vec2 at, float rotation) {
        ASSERT_NE(node, nullptr);
        EXPECT_NEAR(node->Position().x, at.x, 1e-4f);
        EXPECT_NEAR(node->Position().y, at.y, 1e-4f);
        EXPECT_NEAR(td::math::DeltaAngle(node->Rotation(), rotation), 0.0f, 1e-3f);
    }
    // Every wall box of `objects` lies along one of the two circles round `pivot`.
    static void ExpectWallsOnRing(const std::vector<td::SceneObject*>& objects, td::Vec2 pivot,
                                  float radius) {
        int walls = 0;
        for (td::SceneObject* o : objects) {
            if (!o->CompareTag(RoadObject::kWallTag)) continue;
            ++walls;
            // With a road 3 wide, a centre line of radius 4.575 puts the walls at 3.075 and 6.075
            // from the pivot.
            const float d = td::Vec2::Distance(o->Position().xy(), pivot);
            const bool inner = std::fabs(d - (radius - RT::kHalfWidth)) < 0.02f;
            const bool outer = std::fabs(d - (radius + RT::kHalfWidth)) < 0.02f;
            EXPECT_TRUE(inner || outer) << "wall at " << d << " from the pivot";
        }
        // Without this count a list holding no tagged wall would pass, since the loop would have
        // checked nothing.
        EXPECT_GT(walls, 4);
    }
};

TEST_F(PiecesTest, StraightQuarterAndUTurnGeometry) {
    auto* straight = Piece<DirectRoad>(RT::BuildDirectRoad(nullptr, nullptr));
    ExpectAt(straight->GetEndPoint(), {0, 4.25f}, 0);
    EXPECT_EQ(straight->GetRoadStyle(), RoadTypes::Straight);
    // A straight has nothing to circle, so it carries no pin and its base scope, which is the
    // radius on the turns below, is 0.
    EXPECT_EQ(straight->pin, nullptr);
    EXPECT_FLOAT_EQ(straight->GetBaseScope(), 0);
    for (td::SceneObject* o : straight->layerObjects)
        EXPECT_NEAR(std::fabs(o->Position().x), RT::kHalfWidth, 1e-4f);

    auto* quarter = Piece<CurvedRoad>(RT::BuildCurvedRoad(nullptr, nullptr));
    ExpectAt(quarter->GetPivotPoint(), {4.575f, 0}, 0);
    ExpectAt(&quarter->pin->Object(), {4.575f, 0}, 0);
    // A quarter circle clockwise from the origin round (4.575, 0) ends directly above the pivot,
    // one radius up, heading right, which is -90.
    ExpectAt(quarter->GetEndPoint(), {4.575f, 4.575f}, -90);
    EXPECT_EQ(quarter->GetPerfectPoint(), quarter->GetEndPoint());
    EXPECT_FLOAT_EQ(quarter->GetBaseScope(), 4.575f);
    ExpectWallsOnRing(quarter->layerObjects, {4.575f, 0}, 4.575f);
    ASSERT_NE(quarter->indexPoint, nullptr);
    EXPECT_FALSE(quarter->indexPoint->IsSortChanger);
    // The lookup goes by id, not by position in the list: id 0 has no entry here and gives null,
    // so a caller has to check the result.
    EXPECT_EQ(quarter->Pins.size(), 5u);
    EXPECT_EQ(quarter->PinFor(0), nullptr) << "id 0 is the player's, on pin";
    EXPECT_NE(quarter->PinFor(3), nullptr);

    auto* uturn = Piece<WholeCircleRoad>(RT::BuildWholeCircleRoad(nullptr, nullptr));
    ExpectAt(uturn->GetPivotPoint(), {3.305f, 0}, 0);
    // Half a circle ends two radii to the side, 2 * 3.305 = 6.61, heading back down.
    ExpectAt(uturn->GetEndPoint(), {6.61f, 0}, 180);
    EXPECT_FLOAT_EQ(uturn->GetBaseScope(), 3.305f);
    ExpectWallsOnRing(uturn->layerObjects, {3.305f, 0}, 3.305f);
    EXPECT_EQ(uturn->GetRoadStyle(), RoadTypes::RightFullTurn);
    // Flicking mirrors the piece in x: the end moves from 6.61 to -6.61, while a heading of 180 is
    // its own mirror image. One template thus serves both the right and the left turn.
    uturn->SetFlick(true);
    EXPECT_EQ(uturn->GetRoadStyle(), RoadTypes::LeftFullTurn);
    ExpectAt(uturn->GetEndPoint(), {-6.61f, 0}, 180);
}

TEST_F(PiecesTest, BackTurnLoopsOverItsEntryLegWithTheLegsOnOppositeLayers) {
    auto* back = Piece<HalfTurnRoad>(RT::BuildHalfTurnRoad(nullptr, nullptr));
    const float y0 = RT::kBackTurnPivotHeight, yc = RT::kBackTurnCrossingY;
    // The road climbs x = 0 to the pivot's height, goes three quarters of a circle clockwise and
    // leaves to the left, hence 90 where the quarter turn has -90. The perfect point is where the
    // arc ends, below the pivot; unlike on a quarter turn, the end point lies further on, at the
    // far end of the exit leg.
    ExpectAt(back->GetPivotPoint(), {3.305f, y0}, 0);
    ExpectAt(back->GetEndPoint(), {-yc, yc}, 90);
    ExpectAt(back->GetPerfectPoint(), {3.305f, yc}, 90);
    EXPECT_EQ(back->GetOutPoint(), back->GetPerfectPoint());
    EXPECT_FLOAT_EQ(back->GetBaseScope(), 3.305f);
    // The exit leg crosses the entry leg: its centre line passes x = 0 between the entry's ends.
    EXPECT_GT(yc - RT::kHalfWidth, 0.0f);
    // The upper edge of the exit leg must also stay below y0, where the straight entry leg gives
    // way to the arc.
    EXPECT_LT(yc + RT::kHalfWidth, y0);
    ASSERT_NE(back->indexPoint, nullptr);
    EXPECT_TRUE(back->indexPoint->IsSortChanger);
    const td::Vec2 changer = back->indexPoint->Object().Position().xy();
    const float changerDeg =
        CorvidGames::Helper::AngleBetweenVector2(back->GetPivotPoint()->Position().xy(), changer);
    EXPECT_NEAR(changerDeg, RT::kBackTurnSortChangerDeg, 1e-3f);

    // False for an empty list, so a piece that failed to fill its layer lists cannot pass.
    auto layerOf = [](const std::vector<td::SceneObject*>& objs, int layer) {
        for (td::SceneObject* o : objs)
            if (o->Layer() != layer) return false;
        return !objs.empty();
    };
    using L = GameLayers;
    // The named layer goes to the piece and its layerObjects, and otherLayerObjects take the
    // opposite one. That keeps the two legs from ever sharing a layer where they cross.
    back->TransformSortLayer("Road");
    EXPECT_EQ(back->PhysicsLayer(), L::kRoad);
    EXPECT_TRUE(layerOf(back->layerObjects, L::kRoad));
    EXPECT_TRUE(layerOf(back->otherLayerObjects, L::kOverRoad));
    EXPECT_FLOAT_EQ(back->EnterRoad->LocalRotation(), 0);
    EXPECT_FLOAT_EQ(back->ExitRoad->LocalRotation(), 0);

    // The same piece is switched a second time, so everything the first call set has to be
    // overwritten, the rotations of the two leg objects included.
    back->TransformSortLayer("OverRoad");
    EXPECT_EQ(back->PhysicsLayer(), L::kOverRoad);
    EXPECT_TRUE(layerOf(back->layerObjects, L::kOverRoad));
    EXPECT_TRUE(layerOf(back->otherLayerObjects, L::kRoad));
    EXPECT_FLOAT_EQ(back->EnterRoad->LocalRotation(), 270);
    EXPECT_FLOAT_EQ(back->ExitRoad->LocalRotation(), 90);

    // Leaving ends the split: both lists land on the same inactive layer, whichever of them was on
    // top.
    back->OnCarExit();
    EXPECT_TRUE(layerOf(back->layerObjects, L::kDeactiveRoad));
    EXPECT_TRUE(layerOf(back->otherLayerObjects, L::kDeactiveRoad));
    EXPECT_EQ(back->PhysicsLayer(), L::kDeactiveRoad);
}

TEST_F(PiecesTest, WashOutPutsThePieceBackAtTheOriginOnTheRoadLayerWithItsEntryOpen) {
    auto* quarter = Piece<CurvedRoad>(RT::BuildCurvedRoad(nullptr, nullptr));
    // Spoils everything WashOut must restore: position, rotation, layer and entry. The collider is
    // switched off by hand so that the last check does not depend on OnCarExit doing it.
    quarter->SetPosition({3, 4, 0});
    quarter->SetRotation(90);
    quarter->OnCarExit();
    quarter->enterCollider->SetEnabled(false);
    quarter->WashOut();
    EXPECT_EQ(quarter->Object().Position(), td::Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(quarter->Object().Rotation(), 0);
    EXPECT_EQ(quarter->PhysicsLayer(), GameLayers::kRoad);
    EXPECT_EQ(quarter->indexPoint->Object().Layer(), GameLayers::kRoad);
    EXPECT_TRUE(quarter->enterCollider->Enabled());
}

TEST_F(PiecesTest, CoinColumnOnAStraight) {
    std::vector<td::Vec3> p;
    // The column is centred on y = 2.2 with 0.65 between coins, so the first of n lies at 2.2 -
    // 0.65 * (n - 1) / 2: 1.55 for three, 0.575 for six.
    DirectRoad::GoldPositions(3, p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].y, 1.55f, 1e-5f);
    EXPECT_NEAR(p[1].y, 2.2f, 1e-5f);
    EXPECT_NEAR(p[2].y, 2.85f, 1e-5f);
    // The same vector is passed again on purpose: the call must replace its contents, not append,
    // or the size would be 9 here and the zero case would not come out empty.
    DirectRoad::GoldPositions(6, p);
    ASSERT_EQ(p.size(), 6u);
    EXPECT_NEAR(p.front().y, 0.575f, 1e-5f);
    EXPECT_NEAR(p.back().y, 3.825f, 1e-5f);
    for (const td::Vec3& c : p)
        EXPECT_FLOAT_EQ(c.x, 0);
    DirectRoad::GoldPositions(0, p);
    EXPECT_TRUE(p.empty());
    // On a quarter turn the coins lie on the centre line: 0 degrees is the exit, 90 the entry.
    const td::Vec3 exit = CurvedRoad::ArcPoint(4.575f, 0), entry = CurvedRoad::ArcPoint(4.575f, 90);
    // The angle runs against the direction of travel. The exit found here is the end point a
    // quarter turn of this radius reports, and the entry is the piece's own origin.
    EXPECT_NEAR(exit.x, 4.575f, 1e-4f);
    EXPECT_NEAR(exit.y, 4.575f, 1e-4f);
    EXPECT_NEAR(entry.x, 0, 1e-4f);
    EXPECT_NEAR(entry.y, 0, 1e-4f);
}

// The indices follow no single rule: in the half and full turn pairs left comes before right, but
// in the back turn pair right (4) comes before left (5). A straight gives -1, which is no index,
// so it must be tested before use.
struct ArrowCase {
    RoadTypes type;
    int index;
};
class PromptArrowTest : public ::testing::TestWithParam<ArrowCase> {};
TEST_P(PromptArrowTest, EachTurnHasItsArrow) {
    EXPECT_EQ(DirectRoad::PromptArrowIndex(GetParam().type), GetParam().index);
}
INSTANTIATE_TEST_SUITE_P(
    Table, PromptArrowTest,
    ::testing::Values(ArrowCase{RoadTypes::RightHalfTurn, 1}, ArrowCase{RoadTypes::LeftHalfTurn, 0},
                      ArrowCase{RoadTypes::RightFullTurn, 3}, ArrowCase{RoadTypes::LeftFullTurn, 2},
                      ArrowCase{RoadTypes::LeftBackTurn, 5}, ArrowCase{RoadTypes::RightBackTurn, 4},
                      ArrowCase{RoadTypes::Straight, -1}));

// ---------------------------------------------------------------- with pictures

struct PaintedPiecesTest : PiecesTest {
    // The fixture owns the art and the settings; pieces and the game manager receive raw pointers
    // to them.
    std::shared_ptr<const TrackArt> art;
    GameSettings settings;
    GameManager* gm = nullptr;
    // Overriding hides the base version, so it is called explicitly, and first, to have the prefs
    // in place before any object is created.
    void SetUp() override {
        PiecesTest::SetUp();
        RoadLook a, b, c;
        b.Pattern = "dots";
        c.Pattern = "bricks";
        c.Asphalt = td::Color::Hex(0x5C4033);
        art = TrackArt::Paint({a, b, c});
        gm = engine.CreateObject("GameManager")->AddComponent<GameManager>();
        gm->Settings = &settings;
    }
};

TEST_F(PaintedPiecesTest, LeftTurnReadsItsNumberUnmirroredAtAFifthOfTheTextColour) {
    auto* turn = Piece<CurvedRoad>(RT::BuildCurvedRoad(nullptr, art.get()));
    // Turned as well as mirrored, so that the label has both a rotation and a flip to undo.
    turn->SetRotation(90);
    turn->SetFlick(true);
    EXPECT_EQ(turn->GetRoadStyle(), RoadTypes::LeftHalfTurn);
    EXPECT_FLOAT_EQ(turn->Object().LocalScale().x, -1);
    turn->SetPointTarget(7, td::Color::Hex(0xABCDEF));
    EXPECT_EQ(turn->indexPoint->Index, 7);
    td::SceneObject* number = turn->Object().Find("IndexNumber");
    ASSERT_NE(number, nullptr);
    auto* label = number->GetComponent<td::TextRenderer>();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->Text(), "7");
    EXPECT_FLOAT_EQ(label->GetColor().a, 0.3f);
    td::SceneObject& text = *number;
    // The piece's x scale of -1 carries over to its children, so the product is positive only if
    // the label is flipped once more itself.
    EXPECT_GT(text.LossyScale().x, 0) << "the mirroring is cancelled";
    EXPECT_NEAR(td::math::DeltaAngle(text.Rotation(), 0), 0, 1e-3f);
}

TEST_F(PaintedPiecesTest, FeverDialCrossFadesTheSurfaces) {
    auto* straight = Piece<DirectRoad>(RT::BuildDirectRoad(nullptr, art.get()));
    ASSERT_EQ(straight->normalRoads.size(), 1u);
    ASSERT_EQ(straight->perfectRoads.size(), 1u);
    // The halfway value comes last so that the normal surface, switched off at 1, has to be
    // switched on again.
    for (float dial : {0.0f, 1.0f, 0.5f}) {
        gm->OnFeverDialChange(dial);
        straight->HandlePerfectRoad();
        td::SpriteRenderer* normal = straight->normalRoads[0];
        td::SpriteRenderer* fever = straight->perfectRoads[0];
        EXPECT_FLOAT_EQ(normal->GetColor().a, 1 - dial);
        EXPECT_FLOAT_EQ(fever->GetColor().a, dial);
        // Drawn only while visible (the renderer's own flag, not its class's list).
        EXPECT_EQ(static_cast<td::Component*>(normal)->Enabled(), dial < 1);
        EXPECT_EQ(static_cast<td::Component*>(fever)->Enabled(), dial > 0);
    }
}

TEST_F(PaintedPiecesTest, SkinsSetTheSurfacesAndABackTurnsArcsAndLegsSeparately) {
    auto* back = Piece<HalfTurnRoad>(RT::BuildHalfTurnRoad(nullptr, art.get()));
    // One picture for each look painted in SetUp, which makes 2 the last valid skin index.
    ASSERT_EQ(back->normalBoughtRoads.size(), 3u);
    ASSERT_GE(back->normalRoads.size(), 5u);
    back->ChangeFullTurnRoad(2);
    // The first three renderers take their pictures from one set and the rest from the second. The
    // normal and fever lists run in parallel, so one index serves both.
    for (std::size_t i = 0; i < back->normalRoads.size(); ++i) {
        const auto& want = i < 3 ? back->normalBoughtRoads[2] : back->normalBoughtRoads1[2];
        const auto& wantFever = i < 3 ? back->perfectBoughtRoads[2] : back->perfectBoughtRoads1[2];
        EXPECT_EQ(back->normalRoads[i]->GetSprite(), want) << i;
        EXPECT_EQ(back->perfectRoads[i]->GetSprite(), wantFever) << i;
    }
    // If the looks shared a picture, the loop above would pass even with the skin left unchanged.
    EXPECT_NE(back->normalBoughtRoads[2], back->normalBoughtRoads[0]) << "each look its own picture";

    auto* uturn = Piece<WholeCircleRoad>(RT::BuildWholeCircleRoad(nullptr, art.get()));
    // Qualified because the class used just above has the same name as this constant. Here the
    // normal and fever surfaces are set by separate calls, where the back turn's single call
    // changed both.
    uturn->ChangeNormalRoad(RoadObject::WholeCircleRoad, 1);
    uturn->ChangePerfectRoad(RoadObject::WholeCircleRoad, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(uturn->normalRoads[static_cast<std::size_t>(i)]->GetSprite(), uturn->normalBoughtRoads[1]);
        EXPECT_EQ(uturn->perfectRoads[static_cast<std::size_t>(i)]->GetSprite(),
                  uturn->perfectBoughtRoads[1]);
    }
    // A second track painted from the same looks reuses the cached pictures.
    EXPECT_EQ(TrackArt::Paint({RoadLook{}})->Skin(0).straight, art->Skin(0).straight);
}

// Neighbouring pieces abut: a picture that ran past its piece's ends would be drawn twice where
// two pieces meet, a light line across the road while the fever look fades in or out.
TEST(TrackArtJoints, EveryRoadPictureEndsWherePieceEnds) {
    const auto art = TrackArt::Paint({RoadLook{}});
    const RoadSkinArt& skin = art->Skin(0);
    for (const td::SpritePtr& straight : {skin.straight, skin.straightFever}) {
        ASSERT_TRUE(straight);
        EXPECT_FLOAT_EQ(straight->pivot.y, 0.0f) << "the entry is the picture's bottom edge";
        // A picture is a whole number of pixels tall, so its length may miss the tile's by up to
        // half a pixel.
        EXPECT_NEAR(straight->Size().y, TrackArt::kStraightTile, 0.5f / TrackArt::kPixelsPerUnit);
    }
    for (const td::SpritePtr& turn : {skin.quarter, skin.quarterFever, skin.small, skin.smallFever}) {
        ASSERT_TRUE(turn);
        // Together the two pivots put the picture's bottom right corner on the point the turn
        // circles, which fixes the entry and exit edges at once.
        EXPECT_FLOAT_EQ(turn->pivot.y, 0.0f) << "the entry is the picture's bottom edge";
        EXPECT_FLOAT_EQ(turn->pivot.x, 1.0f) << "the exit is the picture's right edge";
    }
}

} // namespace
