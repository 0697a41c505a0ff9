#pragma once
// Starts another copy of this game beside the one running (a replay plays in its own window,
// with its own store, so the player's game is left as it is). The copy is not waited for.
#include <functional>
#include <string>
#include <vector>

namespace CorvidGames {

// False with a reason where no copy can be started (the browser build, a failed start).
bool LaunchGameCopy(const std::vector<std::string>& args, std::string& problem);

// Tests put their own in place of the real start; an empty function restores it.
using GameCopyLauncher = std::function<bool(const std::vector<std::string>& args, std::string& problem)>;
void SetGameCopyLauncher(GameCopyLauncher launcher);

} // namespace CorvidGames
