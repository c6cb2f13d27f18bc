#pragma once
// The language the game speaks, chosen in this order:
//
//   1. "data/default_locale.txt", when the installation ships one: its whole text, as it stands, is the
//      code, and that table is selected even when it cannot be read (every text then shows its key);
//   2. the selected player's choice, "language" in the player's record, when the game has that table;
//   3. the environment: the first language of LANGUAGE, LC_ALL, LC_MESSAGES and LANG that the game has
//      a table for ("de_AT.UTF-8" asks for "de"; os::userLanguages);
//   4. English.
//
// Tables are "data/locales/CODE.plist.xml". English is loaded first and always; another table is loaded
// the first time its language is chosen. A code from a player's record is used only when it is two or
// three lower-case letters, so a damaged or hostile record cannot name another file.

#include <optional>
#include <string>
#include <string_view>

class PlistDictionary;

namespace Language {

inline constexpr const char* INSTALLATION_FILE = "data/default_locale.txt";
// The key of a player's record that holds the player's choice.
inline constexpr const char* RECORD_KEY = "language";

// "data/locales/CODE.plist.xml".
std::string tablePath(std::string_view code);
// Two or three lower-case ASCII letters.
bool isCode(std::string_view code);
// A code whose table the game ships.
bool isAvailable(std::string_view code);

// The code "data/default_locale.txt" fixes, or nothing when the file is not there.
std::optional<std::string> installationChoice();
// The language the game would speak for `record` (nullptr: no player), by the order above.
std::string chosenFor(const PlistDictionary* record);

// Start-up, before the players are loaded: loads English, then selects the installation's language, or
// else the environment's, or else English; logs the choice.
void chooseAtStartUp();
// Selects the language for the selected player (loading its table when needed). True when the language
// on the screens changes, so that they must be made again to show it.
bool applyForSelectedPlayer();
// A new player keeps the language on the screens: when that is not the one the game would choose for a
// player without a choice of their own (it was another player's choice), it becomes the new player's.
void keepForNewPlayer(PlistDictionary& record);

} // namespace Language
