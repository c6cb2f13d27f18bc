/*
 * Answers questions about levels from property lists read anew on each call, `position` searching
 * what `names` returns and `goldTime` opening the file `levelPath` builds, while `medal` works on
 * numbers alone.
 */
#include "LevelList.h"

#include "app/Director.h"
#include "config.h"
#include "core/PropertyList.h"

namespace LevelList {

std::vector<std::string> names() {
    std::vector<std::string> list;
    if (PlistArrayRef array = PropertyList::readArray(Director::getPath(FILE))) {
        for (const PlistValue& entry : *array) {
            if (const std::string* name = entry.asString()) {
                list.push_back(*name);
            }
        }
    }
    return list;
}

std::optional<std::uint32_t> position(const std::string& name) {
    const std::vector<std::string> list = names();
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Skipped entries do not count towards the position, and a name listed twice gives its
        // first one.
        if (list[i] == name) {
            return static_cast<std::uint32_t>(i);
        }
    }
    return std::nullopt;
}

std::string levelPath(const std::string& name) {
    return baseLevelsPath + "data/levels/" + name + ".plist.xml";
}

std::int64_t goldTime(const std::string& name) {
    const PlistDictionaryRef file = PropertyList::readDictionary(levelPath(name));
    const PlistDictionaryRef& options = file ? file->get("options").asDictionary() : PlistDictionaryRef();
    return options ? options->get("gold_time").intValue() : 0;
}

Medal medal(std::uint32_t best_time, std::int64_t gold_time) {
    // Zero is tested first because it would pass the gold test below; with a gold time of 90, a
    // best time of 90 earns gold and 91 silver.
    if (best_time == 0) {
        return Medal::None;
    }
    return static_cast<std::int64_t>(best_time) <= gold_time ? Medal::Gold : Medal::Silver;
}

} // namespace LevelList
