// The pictures the catalogue records name exist once the previews are painted,
// and no two records look the same.
#include "engine/render/SpriteFactory.h"
#include "market/CarSetup.h"
#include "market/CatalogueLoader.h"
#include "market/RoadAttrs.h"
#include "track/RoadPreviewArt.h"
#include "ui/CataloguePreviews.h"
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The picture's size and pixels, comparable as one value.
std::vector<std::uint32_t> Pixels(const td::SpritePtr& s) {
    if (!s || !s->texture) return {};
    const td::Image& img = s->texture->Pixels();
    std::vector<std::uint32_t> v{static_cast<std::uint32_t>(img.Width()),
                                 static_cast<std::uint32_t>(img.Height())};
    v.insert(v.end(), img.Data(), img.Data() + img.Width() * img.Height());
    return v;
}

TEST(CatalogueArt, EveryNamedPictureIsPaintedAndDistinct) {
    CarVaryGroup cars, roads;
    std::vector<std::string> errors;
    ASSERT_TRUE(CatalogueLoader::Load(cars, roads, errors)) << (errors.empty() ? "" : errors.front());
    ASSERT_GT(cars.Count(), 1);
    ASSERT_GT(roads.Count(), 1);
    PaintCataloguePreviews(cars, roads);

    td::SpriteFactory& f = td::SpriteFactory::Instance();
    // Which record first showed each picture.
    std::map<std::vector<std::uint32_t>, std::string> seen;
    auto expectNew = [&](const std::string& name, const std::string& who) {
        ASSERT_TRUE(f.Has(name)) << who << ": no sprite named " << name;
        const auto px = Pixels(f.Get(name));
        ASSERT_GT(px.size(), 2u) << who << ": " << name << " has no pixels";
        auto [it, fresh] = seen.emplace(px, who);
        EXPECT_TRUE(fresh) << who << " looks exactly like " << it->second;
    };
    for (const auto& r : cars) {
        const auto& car = dynamic_cast<const CarSetup&>(*r);
        expectNew(car.Image, car.Key);
        // The fever picture must differ from every normal one, its own car's included.
        expectNew(car.PerfectImage, car.Key + " (fever)");
    }
    for (const auto& r : roads) {
        const auto& road = dynamic_cast<const RoadAttrs&>(*r);
        expectNew(road.Image, road.Key);
    }
}

TEST(CatalogueArt, RoadPreviewKeepsASpriteAlreadyNamed) {
    RoadAttrs road;
    road.Key = "road_test_named";
    road.Image = "white";
    const td::SpritePtr standard = td::SpriteFactory::Instance().Get("white");
    ASSERT_TRUE(standard);
    EXPECT_EQ(RoadPreviewArt::Preview(road), standard);

    road.Image = "road_test_painted";
    const td::SpritePtr painted = RoadPreviewArt::Preview(road);
    ASSERT_TRUE(painted);
    EXPECT_EQ(painted->rect.w, RoadPreviewArt::kWidth);
    EXPECT_EQ(RoadPreviewArt::Preview(road), painted); // painted once, then looked up
}

} // namespace
