#pragma once
// The browser build's side of the page (app/WebHooks.cpp).

// Tells the page how many frames the game has run (its status and its tests read it).
void WebFrameShown(long long frames);
// Shows on the page why the game stopped.
void WebStopped(const char* why);
