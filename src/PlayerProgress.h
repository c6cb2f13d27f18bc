#pragma once
// The player's progress in the selected user's record: which tutorials were shown, how far the level
// list is unlocked, the money, the best times and the best challenge score, the achievements, and
// whether cheats are allowed. Readers find the default when the key is absent, holds a value of another
// kind or no user is selected; every write saves the users file at once and is skipped without a
// selected user.
//
// The game screen writes what the end of a level and the board's achievements mean for the player;
// the board itself knows no player. The settings keys belong to the scene base.

#include <cstdint>
#include <string>

namespace PlayerProgress {

// "tutorials": whether the tutorial has been shown to the selected user.
bool tutorialSeen(const std::string& name);
// Adds the tutorial to "tutorials" (a new dictionary when absent) and saves.
void markTutorialSeen(const std::string& name);
// Replaces "tutorials" by an empty dictionary and saves, so every tutorial shows again.
void forgetTutorials();

// "last_level": the position of the furthest playable level in the level list; 0 when absent.
std::uint32_t lastLevel();
// Raises "last_level" to `level` when that is larger (it never goes down) and saves; true when raised.
bool raiseLastLevel(std::uint32_t level);

// "best_endless_score"; 0 means no score yet.
std::uint32_t bestEndlessScore();
// "best_times" entry of the level path in whole seconds; 0 when the level was never finished.
std::uint32_t bestTime(const std::string& level_path);
// "cheats_enabled": set only by editing the users file.
bool cheatsEnabled();

// "tokens": the player's money.
std::uint32_t tokens();
// A won level: the "best_times" entry of the level path becomes the play time's whole seconds when
// there was none, it was 0 or it was longer; "tokens" becomes the money the level ended with.
void recordWin(const std::string& level_path, float play_time, std::uint32_t money);
// "best_endless_score" becomes the score when that is higher; true when it did.
bool raiseBestEndlessScore(std::uint32_t score);
// "achivements": adds the achievement (a dictionary of names; a new one when absent); true when the
// player did not have it yet.
bool addAchievement(const std::string& name);

} // namespace PlayerProgress
