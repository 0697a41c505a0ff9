#pragma once
// The welcome-back popup of the offline earnings: counts the amount up, then
// lets the player collect it; collecting rains coin pieces and closes it.
#include "progress/OfflineEarningsHandler.h"
#include "ui/PopupBase.h"
#include <cstdint>
#include <string>

namespace td {
class SceneObject;
class UiButton;
class UiText;
} // namespace td

namespace CorvidGames::Popup {

class PopupOfflineEarnings : public PopupBase, public IOfflineEarningsPopup {
public:
    std::string ScreenName() const override { return "offline"; }
    // Backing out collects the coins (once they have counted up), as the collect button does.
    void Back() override { OnCollectButtonTap(); }
    static constexpr int kMinPieces = 40;
    static constexpr int kMaxPiecesExclusive = 50;

    td::SceneObject* content = nullptr;
    td::UiText* amountText = nullptr;
    td::UiButton* collectButton = nullptr;
    // The line under the amount (how long the player was away); optional.
    td::UiText* detailText = nullptr;
    int rubyGained = 0;

    // The amount as the popup shows it: amounts beyond the 32-bit range are clamped.
    static int ClampToInt(std::uint64_t amount);

    void Init(std::uint64_t rubyAmount) override;
    void ShowNow() override;
    void OnCollectButtonTap();
    // Called by a listener of OnButtonTap whose payout could not be saved: the popup stays, and
    // the collect button can be used again.
    void RefuseCollect() { refused_ = true; }

    bool IsCounting() const { return counting_; }
    void Update() override;

    // Builds the popup, inactive, under `parent`.
    static PopupOfflineEarnings* Build(td::SceneObject* parent);

private:
    void SetAmountText(int value);
    float timer_ = 0;
    bool counting_ = false;
    bool collected_ = false;
    bool refused_ = false;
    int shown_ = -1;
    std::string amountBuf_;
};

} // namespace CorvidGames::Popup
