#pragma once
// "UiSandbox": a popup over a game-like backdrop that shows every control of
// the UI toolkit (buttons, a 50-row scrolling list of pooled rows, a slider, a
// text input, a badge), for looking at the toolkit and for its screenshot test.
namespace td {
class Engine;
}

void RegisterUiSandboxScene(td::Engine& engine);
