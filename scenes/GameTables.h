#pragma once
// Everything the game registers with the engine before it builds a scene: its
// physics layers and collision matrix, its sorting layers and its named sprites.
// Safe to call more than once.
void RegisterGameTables();
