/*
 * Gives each configuration variable its single definition and its default, which holds until other
 * code assigns a value.
 */
#include "config.h"

std::uint32_t SIZE_X = 17;
std::uint32_t SIZE_Y = 9;
float CELL_W = 56.0f;
float CELL_H = 56.0f;
bool CELL_DRAW_ENABLED = false;
std::string baseLevelsPath;
KSSize windowSize{1024.0f, 768.0f};
bool SEND_PLAYING_STAT = false;
std::string stat_host;
std::string stat_key;
std::string stat_secret;
std::string moreGamesUrl;
std::uint32_t MAX_USERS = 7;
std::string log_filename;
