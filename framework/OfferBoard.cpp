/*
 * Holds all posted offers in one static list kept in posting order, with at most one entry per
 * owner, so the newest offer is the last element.
 */
#include "framework/OfferBoard.h"
#include <algorithm>
#include <vector>

namespace CorvidGames {

namespace {
struct Offer {
    const void* owner;
    td::UiRect* target;
    double postedAt;
};
std::vector<Offer>& Offers() {
    static std::vector<Offer> offers;
    return offers;
}
} // namespace

void OfferBoard::Post(const void* owner, td::UiRect* target, double postedAt) {
    // Removing the old entry first moves an owner that posts again to the back: after A, B, A the
    // list is B, A.
    Withdraw(owner);
    Offers().push_back({owner, target, postedAt});
}

void OfferBoard::Withdraw(const void* owner) {
    auto& v = Offers();
    v.erase(std::remove_if(v.begin(), v.end(), [owner](const Offer& o) { return o.owner == owner; }),
            v.end());
}

td::UiRect* OfferBoard::Newest(double* postedAt) {
    // On an empty board postedAt is left unwritten.
    if (Offers().empty()) return nullptr;
    if (postedAt) *postedAt = Offers().back().postedAt;
    return Offers().back().target;
}

void OfferBoard::Clear() {
    Offers().clear();
}

} // namespace CorvidGames
