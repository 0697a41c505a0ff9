// The market drawn headless over the shipped catalogues: a purchase and a
// video unlock each put the car in use and change the picture. With TD_MARKET_SHOTS set to a folder the
// pictures are written there too, to look at.
#include "MarketFixture.h"
#include "engine/input/Input.h"
#include "engine/render/HeadlessDevice.h"
#include "engine/render/Image.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Screen.h"
#include "engine/ui/UiSystem.h"
#include <cstdlib>

namespace {

struct MarketPicture : MarketFixture {
    std::unique_ptr<td::HeadlessDevice> device;
    std::unique_ptr<td::InputSystem> input;
    std::unique_ptr<td::UiSystem> ui;
    std::unique_ptr<td::RenderSystem> render;

    void SetUp() override {
        MarketFixture::SetUp();
        shippedCatalogue = true;
        device = td::HeadlessDevice::Create(540, 960);
        ASSERT_TRUE(device);
        td::Screen::SetSize(540, 960);
        onEngine = [this](td::Engine& e) {
            input = std::make_unique<td::InputSystem>();
            e.AddSystem(input.get());
            ui = std::make_unique<td::UiSystem>(e);
            ui->SetInput(input.get());
            ui->SetTextInputHook([](bool) {});
            render = std::make_unique<td::RenderSystem>(&e, device.get());
            ui->AttachTo(*render);
        };
    }
    void TearDown() override {
        engine.reset();
        ui.reset(); // it is drawn by the render system: away before it
        render.reset();
        input.reset();
        MarketFixture::TearDown();
    }

    // The picture now; written to $TD_MARKET_SHOTS/<name>.png when that is set.
    td::Image Shot(const char* name) {
        td::Image shot;
        EXPECT_TRUE(device->ReadPixels(shot));
        if (const char* dir = std::getenv("TD_MARKET_SHOTS")) {
            EXPECT_TRUE(shot.SavePng(std::string(dir) + "/" + name + ".png"));
        }
        return shot;
    }
    static int Differing(const td::Image& a, const td::Image& b) {
        int n = 0;
        for (int y = 0; y < a.Height() && y < b.Height(); ++y)
            for (int x = 0; x < a.Width() && x < b.Width(); ++x)
                n += a.At(x, y) != b.At(x, y);
        return n;
    }
    static bool IsInUse(const MarketCarItem* item) {
        return Shown(item->selectedIcon) && !Shown(item->selectButton);
    }
};

TEST_F(MarketPicture, APurchaseAndAVideoUnlockPutTheCarInUse) {
    Build();
    SetBalance(2400);
    Open();
    Run(0.6f);
    const td::Image before = Shot("market-before");

    // Car 2 (200 coins) is beside the default car 4 in view.
    ASSERT_EQ(Item(2)->itemDetail->UnlockType, CarUnlockType::WithRubies);
    Item(2)->BuyButtonPressed();
    Run(0.8f);
    EXPECT_EQ(Balance(), 2400 - Item(2)->itemDetail->ValueToUnlock);
    EXPECT_TRUE(IsInUse(Item(2)));
    const td::Image bought = Shot("market-purchase");
    EXPECT_GT(Differing(before, bought), 2000);

    // Car 1 is won by one rewarded video.
    ASSERT_EQ(Item(1)->itemDetail->UnlockType, CarUnlockType::VideoWatch);
    for (int i = 0; i < Item(1)->itemDetail->ValueToUnlock; ++i)
        WatchVideo(Item(1), true);
    Run(0.8f);
    EXPECT_TRUE(IsInUse(Item(1)));
    EXPECT_FALSE(IsInUse(Item(2)));
    const td::Image watched = Shot("market-video-unlock");
    EXPECT_GT(Differing(bought, watched), 2000);
}

} // namespace
