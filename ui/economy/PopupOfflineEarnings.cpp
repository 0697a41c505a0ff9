/*
 * Runs the welcome-back popup from count-up to collection. Init locks the collect button and
 * starts the count, Update raises the shown number each frame and unlocks the button at the end,
 * and OnCollectButtonTap reports the tap to the OnButtonTap listeners. A listener may refuse
 * during that call, which leaves the popup open for another try; otherwise coin pieces are
 * released and the popup closes. The flags counting_ and collected_ decide which taps count.
 */
#include "ui/economy/PopupOfflineEarnings.h"
#include "engine/content/Language.h"
#include "engine/core/Random.h"
#include "engine/render/SpriteFactory.h"
#include "engine/ui/UiArt.h"
#include "engine/ui/UiBuild.h"
#include "feedback/CoinFlightRandom.h"
#include "feedback/UIRubyPiece.h"
#include "framework/Helpers.h"
#include "framework/ObjectPooler.h"
#include "platform/Haptics.h"
#include "ui/PopupManager.h"
#include "ui/economy/EconomyLook.h"
#include <climits>
#include <cmath>
#include <cstdio>

namespace CorvidGames::Popup {

using namespace td;
using namespace EconomyLook;

// The comparison is made in 64 bits before the cast, so 3,000,000,000 gives 2,147,483,647 and not
// a wrapped negative number.
int PopupOfflineEarnings::ClampToInt(std::uint64_t amount) {
    return amount > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(amount);
}

// The button stays locked until Update has finished the count, so Init has to run before each
// showing.
void PopupOfflineEarnings::Init(std::uint64_t rubyAmount) {
    rubyGained = ClampToInt(rubyAmount);
    if (collectButton) collectButton->SetInteractable(false);
    timer_ = 0;
    counting_ = true;
    collected_ = false;
    SetAmountText(0);
}

// With no popup manager in the scene the popup simply switches itself on.
void PopupOfflineEarnings::ShowNow() {
    if (PopupManager* pm = PopupManager::Instance()) {
        pm->Show(this, 0);
    } else {
        Object().SetActive(true);
    }
}

void PopupOfflineEarnings::SetAmountText(int value) {
    // Equal values return early, which spares building the text again on frames where the rounded
    // number has not moved. shown_ starts at -1, a value no clamped amount can have, so the first
    // 0 is written.
    if (!amountText || value == shown_) return;
    shown_ = value;
    // Grouped the player's way, into kept storage: the count runs up every frame.
    amountBuf_.clear();
    td::Language::AppendInteger(amountBuf_, value);
    amountText->SetText(amountBuf_);
}

void PopupOfflineEarnings::Update() {
    if (!counting_) return;
    // The text is set before the timer advances, so the first frame shows 0. With 500 coins, half
    // of AnimTime shows 250.
    if (timer_ <= AnimTime) {
        // Nearest integer, halves to the even neighbour (the default rounding mode).
        const float v = static_cast<float>(rubyGained) * timer_ / AnimTime;
        SetAmountText(static_cast<int>(std::nearbyint(v)));
        timer_ += TimeManager::DeltaTime();
        return;
    }
    counting_ = false;
    // Writes the exact amount, since the running value was a rounded float and need not have
    // landed on it.
    SetAmountText(rubyGained);
    if (collectButton) collectButton->SetInteractable(true);
}

void PopupOfflineEarnings::OnCollectButtonTap() {
    // Back() comes here too and does not pass through the button, so the locked button alone would
    // not stop a collect during the count. The other two tests drop a second tap and a tap on a
    // closing popup.
    if (counting_ || collected_ || IsClosing()) return;
    // Set before the listeners run, so a call that comes back here from one of them returns at
    // once.
    collected_ = true;
    Haptic::HapticFeedback::Instance().Trigger(Haptic::iOSFeedbackType::ImpactLight);
    OnButtonTap.Invoke();
    // A listener calls RefuseCollect inside Invoke, so the answer is known here. Both flags are
    // cleared, and the content stays visible for another tap.
    if (refused_) {
        refused_ = false;
        collected_ = false;
        return;
    }
    // Only the content is hidden. The pieces hang under the popup's parent, so hiding it does not
    // hide them.
    if (content) content->SetActive(false);
    SceneObject* parent = Object().Parent();
    if (ObjectPooler* pool = ObjectPooler::Instance()) {
        const int count = CoinFlightRandom().Range(kMinPieces, kMaxPiecesExclusive);
        for (int i = 0; i < count; ++i) {
            UIRubyPiece* piece = pool->GetPooledObject<UIRubyPiece>();
            // An empty pool only means fewer pieces; the listeners have already been told by now.
            if (!piece) break;
            piece->Object().SetParent(parent, false);
            piece->StartAnimation();
        }
    }
    Close(1);
}

PopupOfflineEarnings* PopupOfflineEarnings::Build(SceneObject* parent) {
    UiRect* root = UiBuild::NewRect(parent, "PopupOfflineEarnings", {860, 1060});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<PopupOfflineEarnings>();
    UiRect* body = UiBuild::NewStretched(o, "Content");
    popup->content = &body->Object();
    SceneObject* c = popup->content;

    Panel(c, "Panel");
    UiImage* header = Header(c, kGold, 250);
    UiText* title = UiBuild::NewText(&header->Object(), "Title", "offline.title", 80, FontFace::Heavy);
    // Margins are left, bottom, right, top. In the 250-high band the title takes 100 to 210 from
    // the bottom and the subtitle 40 to 100, so they meet without overlapping.
    title->GetRect()->Stretch(40, 100, 40, 40);
    title->SetWrap(false);
    title->SetShadow(Color{0.35f, 0.15f, 0, 0.35f}, {0, -5}, 1);
    UiText* sub = UiBuild::NewText(&header->Object(), "Subtitle", "offline.subtitle", 34, FontFace::BodyBold,
                                   Color{1, 1, 1, 0.9f});
    sub->GetRect()->Stretch(40, 40, 40, 150);
    sub->SetWrap(false);

    // The coin with its glow, and the amount under it.
    UiImage* glow = UiBuild::NewImage(c, "Glow", Color{1, 0.85f, 0.3f, 0.55f}, {420, 420});
    glow->SetSprite(SpriteFactory::Instance().Get("glow"));
    glow->SetRaycastTarget(false);
    // Glow and coin share one centre; the glow is created first so that it lies behind the coin.
    glow->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -430}, {420, 420});
    UiImage* coin = UiBuild::NewImage(c, "Coin", Color::White(), {220, 220});
    coin->SetSprite(SpriteFactory::Instance().Get("coin"));
    coin->SetPreserveAspect(true);
    coin->SetRaycastTarget(false);
    coin->SetShadow(Color{0.3f, 0.15f, 0, 0.35f}, {0, -10}, 16);
    coin->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -430}, {220, 220});

    popup->amountText = UiBuild::NewText(c, "Amount", "0", 150, FontFace::Heavy, kInk, {760, 170});
    popup->amountText->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -650}, {760, 170});
    popup->amountText->SetWrap(false);
    UiText* unit = UiBuild::NewText(c, "Unit", "offline.unit", 40, FontFace::Title, kMuted, {760, 60});
    unit->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -750}, {760, 60});
    popup->detailText = UiBuild::NewText(c, "Detail", "", 32, FontFace::Body, kMuted, {760, 50});
    // From here down the space is tight: this line ends 835 below the top, and the button's top
    // edge is at 860 (1060 - 60 - 140).
    popup->detailText->GetRect()->Place({0.5f, 1}, {0.5f, 0.5f}, {0, -810}, {760, 50});
    popup->detailText->SetWrap(false);

    popup->collectButton =
        UiBuild::NewButton(c, "Collect", "common.collect", {520, 140}, kGreen, Color::White(), 58);
    popup->collectButton->GetRect()->Place({0.5f, 0}, {0.5f, 0}, {0, 60}, {520, 140});
    popup->collectButton->onClick.Add([popup] { popup->OnCollectButtonTap(); });

    // Left inactive, so nothing is seen until ShowNow.
    o->SetActive(false);
    return popup;
}

} // namespace CorvidGames::Popup
