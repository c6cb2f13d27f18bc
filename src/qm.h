#pragma once
// Program entry: fixes the configuration, chooses the language, opens the log, starts the director
// with the first scene and, when the main loop ends, saves the user's settings and closes the log.

// The whole program: start-up, the main loop, shutdown. Returns 0, or 1 when no window could be opened.
int real_main();

// Start-up up to the first scene (everything before the main loop). False when no window could be
// opened (no display, no video driver): the reason is in the log and on standard error.
bool startGame();
// Shutdown after the main loop: saves the user's settings and closes the log.
void finishGame();
