#include "ui/LeaderboardPopup.h"
#include "engine/content/Language.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiSelectable.h"
#include "ui/PopupPanel.h"
#include <algorithm>
#include <ctime>

namespace CorvidGames::Popup {

using td::Color;
using td::FontFace;
using td::HAlign;
using td::UiBuild;
using td::VAlign;

namespace {
constexpr Color kInk = Color::Hex(0xFFFFFF);
constexpr Color kMuted = Color::Hex(0x9AA3C0);
constexpr Color kRowA = Color::Hex(0x252A45);
constexpr Color kRowB = Color::Hex(0x20243B);
constexpr Color kMine = Color::Hex(0x4A3C12);
constexpr Color kGold = Color::Hex(0xF5B700);
constexpr Color kSilver = Color::Hex(0x9AA3B5);
constexpr Color kBronze = Color::Hex(0xC7773A);

td::UiText* Text(td::SceneObject* parent, const char* name, const std::string& s, float size, FontFace face,
                 Color c, float x0, float x1, HAlign h) {
    td::UiText* t = UiBuild::NewText(parent, name, s, size, face, c);
    t->GetRect()->SetAnchors({x0, 0}, {x1, 1});
    t->GetRect()->SetOffsetMin({0, 0});
    t->GetRect()->SetOffsetMax({0, 0});
    t->SetAlignment(h, VAlign::Middle);
    t->SetWrap(false);
    t->SetRaycastTarget(false);
    return t;
}

std::string Day(std::int64_t unixMillis) {
    const std::time_t t = static_cast<std::time_t>(unixMillis / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[24];
    std::strftime(buf, sizeof buf, "%d %b %Y", &tm);
    return buf;
}
} // namespace

std::string LeaderboardPopup::RankLine(const HalyardSDK::LeaderboardView& view) {
    if (!view.signedIn) return td::Language::Text("leaderboard.signed_out");
    if (view.playerRank <= 0) return td::Language::Text("leaderboard.no_score");
    return td::Language::Format("leaderboard.rank", {{"rank", view.playerRank}, {"best", view.playerScore}});
}

LeaderboardPopup* LeaderboardPopup::Build(td::SceneObject* parent, const HalyardSDK::LeaderboardView& view) {
    constexpr std::size_t kRows = 20;
    constexpr float kRowH = 58, kTop = 330;
    // The panel grows with the board, from room for five rows up to all twenty.
    const float shownRows = static_cast<float>(std::clamp<std::size_t>(view.top.size(), 5, kRows));
    td::UiRect* root = UiBuild::NewRect(parent, "LeaderboardPopup", {940, kTop + shownRows * kRowH + 50});
    td::SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<LeaderboardPopup>();

    PopupPanelStyle style;
    style.headerHeight = 200;
    style.titleSize = 84;
    style.titleBottom = 60;
    style.titleTop = 40;
    style.closeDrop = 100;
    const PopupPanel shell = BuildPopupPanel(o, "leaderboard.title", style);
    td::UiImage* header = shell.header;
    td::UiText* span = UiBuild::NewText(&header->Object(), "Span", "leaderboard.all_time", 32,
                                        FontFace::BodyBold, Color{1, 1, 1, 0.75f});
    span->GetRect()->Stretch(58, 10, 160, 140);
    span->SetAlignment(HAlign::Left, VAlign::Middle);

    td::UiButton* close = shell.close;
    close->onClick.Add([popup] { popup->CloseAnimated(); });
    popup->backButton = close;

    td::UiText* rank = UiBuild::NewText(o, "Rank", RankLine(view), 40, FontFace::Title, kInk);
    rank->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -222}, {860, 80});
    rank->SetWrap(false);
    rank->SetMinFontSize(24);

    const float y0 = -kTop;
    if (view.top.empty()) {
        td::UiText* none = UiBuild::NewText(o, "Empty", "leaderboard.empty", 40, FontFace::Body, kMuted);
        none->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, y0 - 80}, {860, 90});
    }
    for (std::size_t i = 0; i < view.top.size() && i < kRows; ++i) {
        const HalyardSDK::LeaderboardEntry& e = view.top[i];
        const bool mine = view.signedIn && e.player == view.player;
        td::UiImage* row = UiBuild::NewImage(o, "Row", mine ? kMine : (i % 2 ? kRowB : kRowA), {}, 18);
        row->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, y0 - static_cast<float>(i) * kRowH},
                              {860, kRowH - 6});
        row->SetRaycastTarget(false);
        td::SceneObject* r = &row->Object();
        const Color medal = e.rank == 1 ? kGold : e.rank == 2 ? kSilver : e.rank == 3 ? kBronze : kInk;
        Text(r, "Place", td::Language::Format("leaderboard.place", {{"rank", e.rank}}), 34, FontFace::Heavy,
             medal, 0.03f, 0.15f, HAlign::Left);
        Text(r, "Player", e.player, 32, FontFace::BodyBold, kInk, 0.16f, 0.55f, HAlign::Left);
        Text(r, "Date", Day(e.unixMillis), 26, FontFace::Body, kMuted, 0.55f, 0.8f, HAlign::Left);
        Text(r, "Score", td::Language::Integer(e.score), 36, FontFace::Title, kInk, 0.78f, 0.97f,
             HAlign::Right);
    }
    o->SetActive(false);
    return popup;
}

} // namespace CorvidGames::Popup
