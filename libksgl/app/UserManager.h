#pragma once
// The named player profiles kept in "users.xml" in the per-user application folder, and which one
// is selected. A profile is an open dictionary: "name" is the manager's, the game keeps its settings
// and progress under further keys and asks for a save. Every change is written through at once.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/PropertyList.h"

class ItemList;

class UserManager {
public:
    // Loads the users file once per process; later calls do nothing. A folder that cannot be written
    // is reported as a save problem at once. A users file that cannot be read is moved aside
    // ("users.xml.damaged-DATE-TIME") and the players are loaded from the backup ("users.xml.bak") when
    // that can be read. Temporary files that a killed save left beside either are removed.
    static void loadUsers();
    // Keeps the users file being replaced as the backup "users.xml.bak" (when this game read or wrote
    // it whole), then writes the users file atomically; a failure is logged (and, the first time,
    // written to standard error) and leaves the previous file intact.
    static void saveUsers();

    static std::uint32_t count();
    // The selected profile (the stored dictionary: changes to it are saved by the next saveUsers),
    // or nullptr when none is selected.
    static PlistDictionaryRef selectedUser();
    static std::int32_t selectedIndex();
    // The profile at `index` in display order, or nullptr.
    static PlistDictionaryRef userAt(std::uint32_t index);
    // Position of the first profile named `name`, or −1.
    static std::int32_t getUserIdx(std::string_view name);
    // True when no profile has exactly this name.
    static bool checkUserName(std::string_view name);
    // Appends a profile with only its name, selects it and saves. Checks neither limit nor duplicates.
    static void addUser(std::string_view name);
    // Selects the profile named `name` (none when there is no such profile) and saves.
    static void selectUser(std::string_view name);
    // Removes the selected profile, selects the first remaining one (or none) and saves.
    static void deleteSelectedUser();

    // Fills the list with one item per profile, in order, labelled with its name, and marks the selected
    // profile's item without reporting it.
    static void fillList(ItemList& list);

    // The folder where progress cannot be saved, the first time it is asked for after a save failed
    // or the folder was found read-only; nothing otherwise (so the screens tell the player once).
    static std::optional<std::string> takeSaveProblem();
    // True the first time it is asked after the players were loaded from the backup; false otherwise
    // (so the screens tell the player once).
    static bool takeRestoredFromBackup();

    // Forgets the loaded profiles so that the next operation loads the file again.
    static void unload();
};
