#pragma once
// Program entry: fixes the configuration, chooses the language, opens the log, starts the director
// with the first scene and, when the main loop ends, saves the user's settings and closes the log.

int real_main();
