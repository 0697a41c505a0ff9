#include "scenes/CoinHud.h"
#include "engine/core/Engine.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiBuild.h"
#include "feedback/FeedbackCoin.h"
#include "feedback/RubyFlowHandler.h"
#include "progress/Currency.h"

using td::Color;
using td::UiBuild;
using td::Vec2;

namespace {

td::UiImage* Glint(td::SceneObject* parent, const char* name, Vec2 at, float size) {
    td::UiImage* g = UiBuild::NewImage(parent, name, Color::Hex(0xFFF8E0), {size, size});
    g->SetSprite(td::SpriteFactory::Instance().Get("spark"));
    g->SetBlendMode(td::BlendMode::Additive);
    g->SetRaycastTarget(false);
    g->GetRect()->SetAnchoredPosition(at);
    return g;
}

} // namespace

CoinHud BuildCoinHud(td::Engine& e, td::Camera* worldCamera, int sortOrder) {
    CoinHud hud;
    hud.canvas = UiBuild::NewCanvas(e, "CoinHud", sortOrder);
    td::SceneObject* root = &hud.canvas->Object();
    auto* currency = root->AddComponent<CorvidGames::Economy::Currency>();
    hud.currency = currency;

    // A dark pill at the top left: the coin overlaps its left end, the balance fills the rest.
    td::UiImage* pill = UiBuild::NewImage(root, "Coins", Color{0.03f, 0.03f, 0.1f, 0.5f}, {}, 46);
    pill->GetRect()->Place({0, 1}, {0, 1}, {56, -48}, {316, 92});
    pill->SetRaycastTarget(false);
    pill->SetShadow(Color{0, 0, 0, 0.25f}, {0, -6}, 14);

    td::UiImage* icon = UiBuild::NewImage(&pill->Object(), "CoinIcon", Color::White(), {104, 104});
    icon->SetSprite(td::SpriteFactory::Instance().Get("coin"));
    icon->SetPreserveAspect(true);
    icon->SetRaycastTarget(false);
    icon->SetShadow(Color{0.2f, 0.1f, 0, 0.4f}, {0, -6}, 10);
    icon->GetRect()->Place({0, 0.5f}, {0.5f, 0.5f}, {14, 0}, {104, 104});
    // The glints sit in a holder of their own: the shine's bob moves them, never the icon the coins aim at.
    td::UiRect* glints = UiBuild::NewStretched(&icon->Object(), "Shine");
    auto* shine = glints->Object().AddComponent<FeedbackCoin>();
    shine->shining1 = Glint(&glints->Object(), "Shining1", {-21, 24}, 52);
    shine->shining2 = Glint(&glints->Object(), "Shining2", {24, -14}, 36);
    shine->shining3 = Glint(&glints->Object(), "Shining3", {6, 34}, 26);

    td::UiText* amount = UiBuild::NewText(&pill->Object(), "Amount", "0", 60, td::FontFace::Title);
    amount->GetRect()->SetPivot({0, 0.5f});
    amount->GetRect()->Stretch(84, 0, 26, 4);
    amount->SetAlignment(td::HAlign::Left, td::VAlign::Middle);
    amount->SetWrap(false);
    amount->SetRaycastTarget(false);
    amount->SetShadow(Color{0, 0, 0, 0.35f}, {0, -4}, 2);

    // Last child: coins fly over the counter and land on its icon.
    td::UiRect* layer = UiBuild::NewStretched(root, "CoinFlow");
    hud.flow = layer->Object().AddComponent<CorvidGames::RubyFlowHandler>();
    // Coins in flight are parented here: room for a whole pool of them.
    layer->Object().ReserveChildren(layer->Object().ChildCount() + 64);

    currency->uiCamera = worldCamera;
    currency->valueText = amount;
    currency->valueTransform = &amount->Object();
    currency->rubyFlow = hud.flow;
    currency->rubyIconTransform = &icon->Object();
    return hud;
}
