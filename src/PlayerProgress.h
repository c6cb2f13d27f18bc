#pragma once
// The player's progress in the selected user's record: which tutorials were shown, how far the level
// list is unlocked, the best challenge score and whether cheats are allowed. Readers find the default
// when the key is absent, holds a value of another kind or no user is selected; every write saves the
// users file at once and is skipped without a selected user.
//
// The board keeps its own keys of the record ("best_times", "tokens", "best_endless_score" at the end
// of a level, "achivements"); the settings keys belong to the scene base.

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

} // namespace PlayerProgress
