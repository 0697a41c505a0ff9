/*
 * Builds the whole leaderboard popup from one LeaderboardView, in one of two layouts chosen by
 * view.world: a fixed-size panel with a scrolling list and an optional name field, or a panel that
 * grows with up to twenty rows. Both use BoardPanel for the header and Row for the entries.
 * Everything is placed by hand from the panel's top edge, so y values are negative and fall going
 * down. The texts are taken from the view while building, so later changes to the view do not
 * reach the popup.
 */
#include "ui/LeaderboardPopup.h"
#include "engine/content/Language.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiInputField.h"
#include "engine/ui/UiSelectable.h"
#include "services/Toast.h"
#include "ui/PopupPanel.h"
#include <algorithm>
#include <ctime>
#include <memory>

namespace CorvidGames::Popup {

using td::Color;
using td::FontFace;
using td::HAlign;
using td::UiBuild;
using td::VAlign;

namespace {
constexpr Color kInk = Color::Hex(0xFFFFFF);
constexpr Color kMuted = Color::Hex(0x9AA3C0);
// Rows alternate between these two colours; kMine replaces either of them on the player's own row.
constexpr Color kRowA = Color::Hex(0x252A45);
constexpr Color kRowB = Color::Hex(0x20243B);
constexpr Color kMine = Color::Hex(0x4A3C12);
constexpr Color kGold = Color::Hex(0xF5B700);
constexpr Color kSilver = Color::Hex(0x9AA3B5);
constexpr Color kBronze = Color::Hex(0xC7773A);

// A column of its parent: full height, and from x0 to x1 as fractions of the width. In a row 860
// wide, 0.55 to 0.8 covers 473 to 688. Raycasts are off so that the text does not catch a touch
// meant for what lies behind it.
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

// The board's panel: the title in its header with the board's span under it, and the player's rank
// line below the header.
PopupPanel BoardPanel(td::SceneObject* o, const char* spanId, const std::string& rankLine) {
    PopupPanelStyle style;
    style.headerHeight = 200;
    style.titleSize = 84;
    style.titleBottom = 60;
    style.titleTop = 40;
    style.closeDrop = 100;
    const PopupPanel shell = BuildPopupPanel(o, "leaderboard.title", style);
    td::UiText* span = UiBuild::NewText(&shell.header->Object(), "Span", spanId, 32, FontFace::BodyBold,
                                        Color{1, 1, 1, 0.75f});
    span->GetRect()->Stretch(58, 10, 160, 140);
    span->SetAlignment(HAlign::Left, VAlign::Middle);
    td::UiText* rank = UiBuild::NewText(o, "Rank", rankLine, 40, FontFace::Title, kInk);
    // Takes the space from 222 to 302 below the top, between the header of 200 and the rows, which
    // start at 330 in both layouts. Changing any of these heights means checking the others.
    rank->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -222}, {860, 80});
    rank->SetWrap(false);
    rank->SetMinFontSize(24);
    return shell;
}

// Formats a time in milliseconds as a local date; zero or less gives an empty string, so the date
// column stays blank. The struct tm fields need shifting: March is tm_mon 2 and asks for
// "fmt.month.3", and tm_year 127 is 2027.
std::string Day(std::int64_t unixMillis) {
    if (unixMillis <= 0) return {}; // the world board does not say when
    const std::time_t t = static_cast<std::time_t>(unixMillis / 1000);
    std::tm tm{};
    // Converts to the device's time zone and writes into the local `tm`, where plain localtime
    // would use a shared static one.
    localtime_r(&t, &tm);
    // "14 Mar 2027" the player's way.
    return td::Language::Format("fmt.date",
                                {{"day", tm.tm_mday},
                                 {"month", td::Language::Text("fmt.month." + std::to_string(tm.tm_mon + 1))},
                                 {"year", std::to_string(tm.tm_year + 1900)}});
}
} // namespace

// The order matters: being signed out is reported first, whatever rank the view holds, and a rank
// of zero or less then counts as having no score.
std::string LeaderboardPopup::RankLine(const HalyardSDK::LeaderboardView& view) {
    if (!view.signedIn) return td::Language::Text("leaderboard.signed_out");
    if (view.playerRank <= 0) return td::Language::Text("leaderboard.no_score");
    return td::Language::Format("leaderboard.rank", {{"rank", view.playerRank}, {"best", view.playerScore}});
}

// Compares code points against ASCII ranges, so accented letters and other scripts are refused. It
// judges one character at a time; whether the name as a whole is accepted is up to the Rename
// callback.
bool LeaderboardPopup::NameCharacter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '-' || c == '_';
}

namespace {

// One entry's row; its place takes the row's width up to `placeTo`, the player's name follows it.
void Row(td::SceneObject* parent, const HalyardSDK::LeaderboardEntry& e, bool mine, bool odd, float y,
         float rowH, float placeTo, float nameFrom) {
    td::UiImage* row = UiBuild::NewImage(parent, "Row", mine ? kMine : (odd ? kRowB : kRowA), {}, 18);
    // Rows are set rowH apart but drawn 6 shorter, which leaves the gap between them: 52 high at a
    // step of 58.
    row->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, y}, {860, rowH - 6});
    row->SetRaycastTarget(false);
    td::SceneObject* r = &row->Object();
    // The first three ranks get a medal colour. It goes by the entry's rank and not by its
    // position in the list, so tied entries with the same rank share a colour.
    const Color medal = e.rank == 1 ? kGold : e.rank == 2 ? kSilver : e.rank == 3 ? kBronze : kInk;
    Text(r, "Place", td::Language::Format("leaderboard.place", {{"rank", e.rank}}), 34, FontFace::Heavy,
         medal, 0.03f, placeTo, HAlign::Left);
    Text(r, "Player", e.player, 32, FontFace::BodyBold, kInk, nameFrom, 0.55f, HAlign::Left);
    Text(r, "Date", Day(e.unixMillis), 26, FontFace::Body, kMuted, 0.55f, 0.8f, HAlign::Left);
    Text(r, "Score", td::Language::Integer(e.score), 36, FontFace::Title, kInk, 0.78f, 0.97f, HAlign::Right);
}

// The world board: every entry in a scrolling list (the top, then a gap, then the player's
// neighbours), and the name field under it.
void BuildWorld(LeaderboardPopup* popup, td::SceneObject* o, const HalyardSDK::LeaderboardView& view,
                const LeaderboardPopup::Rename& rename, float top, float listH, float rowH) {
    td::UiImage* well = UiBuild::NewImage(o, "Board", kRowB, {}, 24);
    // The well reaches a little past the list: with a top of 330 and a list of 696 it runs from
    // 320 to 1028 below the panel's top.
    well->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -top + 10}, {900, listH + 12});
    // The rows and their texts ignore raycasts, so a drag that starts on one has to be caught
    // here, on the object that holds the ScrollView.
    well->SetRaycastTarget(true);
    auto* scroll = well->Object().AddComponent<td::ScrollView>();
    td::UiRect* viewport = UiBuild::NewStretched(&well->Object(), "Viewport", 10, 6, 10, 6);
    viewport->Object().AddComponent<td::UiMask>();
    td::UiRect* content = UiBuild::NewRect(&viewport->Object(), "Content", {0, 0});
    // Anchored across the viewport's top edge with the pivot at the top, so y = 0 is the first row
    // and added height extends downwards.
    content->SetAnchors({0, 1}, {1, 1});
    content->SetPivot({0.5f, 1});
    scroll->SetContent(content);
    scroll->SetViewport(viewport);
    float y = 0;
    int previous = 0;
    for (std::size_t i = 0; i < view.top.size(); ++i) {
        const HalyardSDK::LeaderboardEntry& e = view.top[i];
        // A jump in rank marks the place where entries are left out: 50 followed by 73 gets a gap,
        // 50 followed by 51 or by another 50 does not. `previous` is 0 before the first entry, so
        // no gap opens the list.
        if (previous && e.rank > previous + 1) { // the gap between the top and the player's place
            td::UiText* gap =
                UiBuild::NewText(&content->Object(), "Gap", ". . .", 34, FontFace::Heavy, kMuted);
            gap->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, y}, {860, rowH - 6});
            gap->SetRaycastTarget(false);
            y -= rowH;
        }
        previous = e.rank;
        Row(&content->Object(), e, e.isPlayer, i % 2 == 1, y, rowH, 0.17f, 0.18f);
        y -= rowH;
    }
    // y has gone down by rowH for each row and each gap, so -y is the full height to scroll: 50
    // rows and one gap give 51 * 58 = 2958. The zero width keeps the content as wide as its
    // anchors.
    content->SetSizeDelta({0, -y});
    if (view.top.empty()) {
        td::UiText* none =
            UiBuild::NewText(&well->Object(), "Empty", "leaderboard.empty", 40, FontFace::Body, kMuted);
        none->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, -80}, {860, 90});
    }
    if (!rename) return;
    // With the values Build passes, this is -330 - 696 - 40 = -1066. The three items below pivot
    // at their middle, so the extra -45, half of their height of 90, puts their top edges on that
    // line.
    const float nameY = -top - listH - 40;
    td::UiText* label = UiBuild::NewText(o, "NameLabel", "leaderboard.name", 34, FontFace::Heavy, kInk);
    label->GetRect()->Place({0, 1}, {0, 0.5f}, {50, nameY - 45}, {150, 90});
    label->SetAlignment(HAlign::Left, VAlign::Middle);
    td::UiImage* box = UiBuild::NewImage(o, "NameBox", Color::White(), {}, 22);
    box->GetRect()->Place({0, 1}, {0, 0.5f}, {190, nameY - 45}, {470, 90});
    box->SetShadow(Color{0, 0, 0, 0.12f}, {0, -4}, 10);
    auto* input = box->Object().AddComponent<td::UiInputField>();
    input->SetCharacterLimit(16);
    // Runs for a single character: returning it accepts it, returning 0 refuses it.
    input->SetValidator([](std::string_view, int, char32_t c) -> char32_t {
        return LeaderboardPopup::NameCharacter(c) ? c : 0;
    });
    td::UiText* typed = UiBuild::NewText(&box->Object(), "Text", "", 38, FontFace::BodyBold, kInk);
    typed->GetRect()->Stretch(24, 10, 24, 10);
    typed->SetAlignment(HAlign::Left, VAlign::Middle);
    typed->SetWrap(false);
    typed->SetRaycastTarget(false);
    input->SetTextComponent(typed);
    input->SetTextWithoutNotify(view.player);
    td::UiButton* save = UiBuild::NewButton(o, "SaveName", "leaderboard.save", {210, 90}, kGold);
    save->GetRect()->Place({0, 1}, {0, 0.5f}, {690, nameY - 45}, {210, 90});
    // The click comes long after Build has returned and its `rename` parameter is gone, so the
    // handler keeps its own copy; capturing the reference would leave it dangling.
    auto ask = std::make_shared<LeaderboardPopup::Rename>(rename);
    save->onClick.Add([input, ask] {
        // The callback's answer only picks the toast. This handler neither closes the popup nor
        // redraws the rows.
        const bool ok = (*ask)(input->Text());
        Toast::Instance().ShowToast(ok ? "toast.name_saved" : "toast.name_rules");
    });
    (void)popup;
}

} // namespace

LeaderboardPopup* LeaderboardPopup::Build(td::SceneObject* parent, const HalyardSDK::LeaderboardView& view,
                                          Rename rename) {
    if (view.world) {
        // The height is fixed, with room for twelve rows and the rest reached by scrolling. With
        // the name field the panel is 330 + 696 + 150 + 60 = 1236 high, and without it 1086.
        constexpr float kRowH = 58, kTop = 330, kListH = 12 * kRowH;
        const float nameH = rename ? 150 : 0;
        td::UiRect* root = UiBuild::NewRect(parent, "LeaderboardPopup", {940, kTop + kListH + nameH + 60});
        td::SceneObject* o = &root->Object();
        auto* popup = o->AddComponent<LeaderboardPopup>();
        const PopupPanel shell = BoardPanel(o, "leaderboard.world", RankLine(view));
        shell.close->onClick.Add([popup] { popup->CloseAnimated(); });
        BuildWorld(popup, o, view, rename, kTop, kListH, kRowH);
        o->SetActive(false);
        return popup;
    }
    constexpr std::size_t kRows = 20;
    constexpr float kRowH = 58, kTop = 330;
    // The panel grows with the board, from room for five rows up to all twenty.
    const float shownRows = static_cast<float>(std::clamp<std::size_t>(view.top.size(), 5, kRows));
    // Three entries still get room for five rows, 330 + 290 + 50 = 670 high; a full board of
    // twenty gives 330 + 1160 + 50 = 1540.
    td::UiRect* root = UiBuild::NewRect(parent, "LeaderboardPopup", {940, kTop + shownRows * kRowH + 50});
    td::SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<LeaderboardPopup>();

    // With a game server that cannot be reached, the board shown is this device's: the header says so.
    const PopupPanel shell =
        BoardPanel(o, view.serverAway ? "leaderboard.offline" : "leaderboard.all_time", RankLine(view));
    td::UiButton* close = shell.close;
    close->onClick.Add([popup] { popup->CloseAnimated(); });
    popup->backButton = close;

    const float y0 = -kTop;
    if (view.top.empty()) {
        td::UiText* none = UiBuild::NewText(o, "Empty", "leaderboard.empty", 40, FontFace::Body, kMuted);
        none->GetRect()->Place({0.5f, 1}, {0.5f, 1}, {0, y0 - 80}, {860, 90});
    }
    // This layout does not scroll, so entries after the twentieth are left out. Nothing is sorted
    // here: the view must already hold them best first.
    for (std::size_t i = 0; i < view.top.size() && i < kRows; ++i) {
        const HalyardSDK::LeaderboardEntry& e = view.top[i];
        // This board finds the player by name, where the world board reads isPlayer. Every entry
        // under that name is highlighted, and none while signed out.
        const bool mine = view.signedIn && e.player == view.player;
        // Row i starts i * 58 below the first, so the third one (i = 2) is at -330 - 116 = -446.
        Row(o, e, mine, i % 2 != 0, y0 - static_cast<float>(i) * kRowH, kRowH, 0.15f, 0.16f);
    }
    o->SetActive(false);
    return popup;
}

} // namespace CorvidGames::Popup
