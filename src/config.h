#pragma once
// The game's configuration values: fixed once during start-up, before the first scene exists, and
// only read afterwards.

#include <cstdint>
#include <string>

#include "core/KSGeometry.h"

extern std::uint32_t SIZE_X;       // board width in cells
extern std::uint32_t SIZE_Y;       // board height in cells
extern float CELL_W;               // width of one board cell in scene pixels
extern float CELL_H;               // height of one board cell in scene pixels
extern bool CELL_DRAW_ENABLED;     // the board draws every cell itself in an extra pass
extern std::string baseLevelsPath; // prefix of level file paths
extern KSSize windowSize;          // the scene size and the window size in windowed mode
extern bool SEND_PLAYING_STAT;     // report finished levels to the statistics service
extern std::string stat_host;      // statistics service host (installation setting)
extern std::string stat_key;       // statistics access key (installation setting)
extern std::string stat_secret;    // statistics secret (installation setting; never logged)
extern std::string moreGamesUrl;   // address opened by "more games" (installation setting)
extern std::uint32_t MAX_USERS;    // most user profiles that may exist
extern std::string log_filename;   // full path of the log file
