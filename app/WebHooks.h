#pragma once
// The browser build's side of the page (app/WebHooks.cpp).

// Tells the page how many frames the game has run (its status and its tests read it).
void WebFrameShown(long long frames);
// Shows on the page why the game stopped.
void WebStopped(const char* why);
// The game ended before its first frame (a usage error, or an option that only prints): the page
// shows what it wrote.
void WebExited(int code);
