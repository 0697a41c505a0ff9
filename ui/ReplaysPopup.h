#pragma once
// The replays list of the main menu: the best endless run and the best run of each level, each
// with what it made, to play again or to delete. The list itself comes from the caller (the
// scene knows where the files are), as rows of text and two answers per row.
#include "ui/PopupBase.h"
#include <functional>
#include <string>
#include <vector>

namespace td {
class SceneObject;
class UiButton;
class UiText;
} // namespace td

struct ReplayListRow {
    std::string title;  // "ENDLESS", "LEVEL 3"
    std::string detail; // "Score 61  ·  2:47", "3 stars  ·  0:23.45"
    std::string when;   // the day it was played
};

struct ReplayListSource {
    std::function<std::vector<ReplayListRow>()> rows;
    // Each answers whether it was done; a reason for the player goes to the toast.
    std::function<bool(int row, std::string& problem)> play;
    std::function<bool(int row, std::string& problem)> remove;
};

class ReplaysPopup : public CorvidGames::Popup::PopupBase {
public:
    std::string ScreenName() const override { return "replays"; }
    static ReplaysPopup* Create(td::SceneObject* parent, ReplayListSource source);

    // The rows on show, rebuilt from the source.
    void Refresh();
    void Play(int row);
    void Delete(int row);
    int RowCount() const { return static_cast<int>(rows_.size()); }
    const std::vector<ReplayListRow>& Rows() const { return rows_; }
    td::UiText* emptyNote = nullptr;
    std::vector<td::UiButton*> playButtons, deleteButtons;

private:
    ReplayListSource source_;
    std::vector<ReplayListRow> rows_;
    td::SceneObject* list_ = nullptr;
    std::vector<td::SceneObject*> rowObjects_;
};
