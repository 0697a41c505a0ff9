#pragma once
// What a player could take on the screen right now, such as the claim button of an
// open popup. Screens post an offer while it can be taken and withdraw it after; the
// autopilot taps the newest one the way a player would.
namespace td {
class UiRect;
}

namespace CorvidGames {

class OfferBoard {
public:
    // Replaces an offer of the same owner.
    static void Post(const void* owner, td::UiRect* target, double postedAt);
    static void Withdraw(const void* owner);
    // The newest offer (null when none) and when it was posted.
    static td::UiRect* Newest(double* postedAt = nullptr);
    static void Clear();
};

} // namespace CorvidGames
