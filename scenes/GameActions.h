#pragma once
// The player actions the --do option can run: each one opens the screen its button is on
// when needed and then calls the handler that button calls, so it is exactly a tap.
//   buy-car:ID  buy-road:N  random-car  upgrade:KEY  claim-mission  skip-mission
//   claim-daily  collect-offline  collect-level  feedback:TEXT

// Adds the actions to CorvidGames::ActionDirectory.
void RegisterGameActions();
// True once the menu or the game scene has been up for a moment, so that the popups it
// opens at start (daily rewards, offline earnings) have appeared.
bool GameActionsReady();
