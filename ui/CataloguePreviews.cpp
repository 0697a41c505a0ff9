/*
 * Walks both catalogues and has each car's two pictures and each road's preview painted; the
 * results are dropped here.
 */
#include "ui/CataloguePreviews.h"
#include "car/CarArt.h"
#include "market/CarSetup.h"
#include "market/RoadAttrs.h"
#include "track/RoadPreviewArt.h"

void PaintCataloguePreviews(const CarVaryGroup& cars, const CarVaryGroup& roads) {
    for (const auto& record : cars)
        if (auto* car = dynamic_cast<const CarSetup*>(record.get())) {
            CarArt::Body(*car);
            CarArt::PerfectBody(*car);
        }
    for (const auto& record : roads)
        if (auto* road = dynamic_cast<const RoadAttrs*>(record.get())) RoadPreviewArt::Preview(*road);
}
