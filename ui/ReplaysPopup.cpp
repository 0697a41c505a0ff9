/*
 * Lists replays as rows with a play and a delete button, leaving the actual work to the caller's
 * ReplayListSource callbacks. Create builds the frame and scroll list once, then calls Refresh,
 * which replaces the row objects with ones built from the source's current answer. Buttons carry
 * only a row index, which matches rows_ as of the last Refresh, so a successful Delete rebuilds
 * the list.
 */
#include "ui/ReplaysPopup.h"
#include "engine/content/Language.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UiBuild.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSelectable.h"
#include "engine/ui/UiText.h"
#include "services/Toast.h"
#include "ui/ButtonPressSoundHandler.h"
#include "ui/RetentionArt.h"

using namespace td;
using namespace RetentionArt;

namespace {
constexpr float kHeaderHeight = 236;
constexpr Vec2 kRowSize{880, 168};
constexpr float kRowGap = 16;
} // namespace

ReplaysPopup* ReplaysPopup::Create(SceneObject* parent, ReplayListSource source) {
    UiRect* root = UiBuild::NewRect(parent, "ReplaysPopup", {960, 1400});
    SceneObject* o = &root->Object();
    auto* popup = o->AddComponent<ReplaysPopup>();
    popup->source_ = std::move(source);
    Frame frame = BuildFrame(o, "replays.title", "replays.subtitle", kHeaderHeight);
    frame.close->onClick.Add([popup] { popup->CloseAnimated(); });
    // The back key then goes through the same click handler as a tap on the close button.
    popup->backButton = frame.close;
    const ScrollWell list = BuildScrollWell(o, "List", kPanelDeep, kHeaderHeight);
    popup->list_ = list.content;
    popup->emptyNote = UiBuild::NewText(&list.well->Object(), "EmptyNote", "replays.empty", 40,
                                        FontFace::Body, kMuted, {760, 300});
    Place(popup->emptyNote->GetRect(), {0.5f, 1}, {0.5f, 1}, {0, -80}, {760, 300});
    popup->emptyNote->SetRaycastTarget(false);
    // Comes last because it builds rows under list_, reads source_ and switches emptyNote.
    popup->Refresh();
    return popup;
}

void ReplaysPopup::Refresh() {
    // An unset callback counts as an empty list; calling an empty std::function would throw.
    rows_ = source_.rows ? source_.rows() : std::vector<ReplayListRow>{};
    for (SceneObject* r : rowObjects_)
        Engine::Current().DestroyImmediate(r);
    rowObjects_.clear();
    // These point into the rows just destroyed. Refilled in the loop below, entry i belongs to row
    // i again.
    playButtons.clear();
    deleteButtons.clear();
    if (emptyNote) emptyNote->Object().SetActive(rows_.empty());
    // Distance from the content's top to the next row's top edge. Each step is 168 + 16, so rows
    // start at 16, 200, 384; the anchored position takes it negated because up is positive.
    float y = kRowGap;
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        const ReplayListRow& row = rows_[static_cast<std::size_t>(i)];
        UiImage* panel = UiBuild::NewImage(list_, "Replay" + std::to_string(i), kPanel, kRowSize, 32);
        UiRect* r = panel->GetRect();
        r->SetAnchors({0.5f, 1}, {0.5f, 1});
        r->SetPivot({0.5f, 1});
        r->SetAnchoredPosition({0, -y});
        r->SetSizeDelta(kRowSize);
        SceneObject* p = &panel->Object();
        UiText* title = UiBuild::NewText(p, "Title", row.title, 52, FontFace::Heavy, kInk, {440, 70});
        Place(title->GetRect(), {0, 1}, {0, 1}, {36, -22}, {440, 70});
        title->SetAlignment(HAlign::Left, VAlign::Middle);
        UiText* detail = UiBuild::NewText(p, "Detail", row.detail, 36, FontFace::BodyBold, kGold, {460, 50});
        Place(detail->GetRect(), {0, 1}, {0, 1}, {36, -84}, {460, 50});
        detail->SetAlignment(HAlign::Left, VAlign::Middle);
        UiText* when = UiBuild::NewText(p, "When", row.when, 30, FontFace::Body, kMuted, {300, 44});
        Place(when->GetRect(), {0, 1}, {0, 1}, {36, -122}, {300, 44});
        when->SetAlignment(HAlign::Left, VAlign::Middle);
        UiButton* play = UiBuild::NewButton(p, "Play", "replays.play", {190, 96}, kGreen, Color::White(), 40);
        // Delete reaches from 24 to 154 units in from the right edge; Play starts at 170, which
        // leaves a gap of 16.
        Place(play->GetRect(), {1, 0.5f}, {1, 0.5f}, {-170, 0}, {190, 96});
        play->onClick.Add([this, i] { Play(i); });
        UiButton* del =
            UiBuild::NewButton(p, "Delete", "replays.delete", {130, 96}, kGrey, Color::White(), 30);
        Place(del->GetRect(), {1, 0.5f}, {1, 0.5f}, {-24, 0}, {130, 96});
        del->onClick.Add([this, i] { Delete(i); });
        playButtons.push_back(play);
        deleteButtons.push_back(del);
        rowObjects_.push_back(p);
        y += kRowSize.y + kRowGap;
    }
    // y already includes the gap below the last row. Two rows give y = 384 and a height of 400, so
    // 32 units stay free under the row that ends at 368.
    if (UiRect* content = list_->GetComponent<UiRect>()) content->SetSizeDelta({0, y + kRowGap});
    ButtonPressSoundHandler::AddToButtons(&Object());
}

void ReplaysPopup::Play(int row) {
    // A row outside the current list or an unset callback is ignored without a toast.
    if (row < 0 || row >= RowCount() || !source_.play) return;
    std::string problem;
    if (!source_.play(row, problem))
        Toast::Instance().ShowToast(problem.empty() ? std::string("toast.replay_unplayable") : problem);
}

void ReplaysPopup::Delete(int row) {
    if (row < 0 || row >= RowCount() || !source_.remove) return;
    std::string problem;
    if (!source_.remove(row, problem)) {
        Toast::Instance().ShowToast(problem.empty() ? std::string("toast.replay_undeletable") : problem);
        return;
    }
    // The title must be read before Refresh replaces rows_. After deleting row 1 of three, index 1
    // would name the following replay, and after deleting the last row it would lie past the end.
    Toast::Instance().ShowToast(td::Language::Format(
        "toast.replay_deleted", {{"title", rows_[static_cast<std::size_t>(row)].title}}));
    Refresh();
}
