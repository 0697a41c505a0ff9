#pragma once
// Builds the hints of the first-curves lesson: three cards on a canvas of their own,
// faded together by one group.
namespace td {
class Engine;
}
class Tutorial;

Tutorial* BuildTutorialHud(td::Engine& engine, int sortOrder = 8);
