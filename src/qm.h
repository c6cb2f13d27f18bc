#pragma once
// Program entry: fixes the configuration, chooses the language, opens the log, starts the director
// with the first scene and, when the main loop ends, saves the user's settings and closes the log.

// The whole program: start-up, the main loop, shutdown. Returns 0.
int real_main();

// Start-up up to the first scene (everything before the main loop).
void startGame();
// Shutdown after the main loop: saves the user's settings and closes the log.
void finishGame();
