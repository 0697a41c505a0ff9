#pragma once
// The forms the main menu opens (settings, feedback) on a popup layer of their own,
// and their names for --open.
#include <string>

namespace td {
class Engine;
}

void BuildMenuForms(td::Engine& engine, const std::string& dataDir);
bool OpenSettingsForm();
// The replays list: the kept best runs of the save folder, to play again or to delete.
bool OpenReplaysList();
bool OpenFeedbackForm();
void RegisterMenuScreens();
