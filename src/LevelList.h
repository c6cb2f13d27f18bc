#pragma once
// The level list "data/levelset.xml": a property-list array of level names in play order, read through
// the director's path lookup each time it is asked (nothing is cached, so an edited list counts at
// once). A list that cannot be read counts as empty; entries that are not strings are skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace LevelList {

inline constexpr const char* FILE = "data/levelset.xml";
// The name of the endless challenge level, which is not in the list.
inline constexpr const char* CHALLENGE = "classic";

std::vector<std::string> names();
// The level's position in the list (from 0), or none when it is not listed.
std::optional<std::uint32_t> position(const std::string& name);
// The level file of a level name: `baseLevelsPath` + "data/levels/NAME.plist.xml".
std::string levelPath(const std::string& name);

// The level's gold time in whole seconds: "gold_time" of its file's "options"; 0 when there is none or
// the file cannot be read.
std::int64_t goldTime(const std::string& name);

enum class Medal { None, Silver, Gold };
// The medal a finished level shows: none for a best time of 0 (never finished), gold for a best time
// within the gold time, silver otherwise, so a level without a gold time earns silver for any finish.
Medal medal(std::uint32_t best_time, std::int64_t gold_time);

} // namespace LevelList
