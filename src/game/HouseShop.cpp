/*
 * Answers what a player owns, can afford and may buy next, from three tables and a player's
 * record. loadTables filters the tables down to known upgrades and replaces bad values, so the
 * lookups need no further checks. The shop keeps no player state: balance and items live in the
 * record passed in, which only buy and addTokens change. Sets are consecutive runs of the names
 * from allItems, so the order of that list decides which set an upgrade belongs to.
 */
#include "game/HouseShop.h"

#include <algorithm>
#include <limits>

#include "core/KSLog.h"

namespace {
// Shared empty list, so that requirements() can return a reference when a name has no entry.
const std::vector<std::string> kNone;

std::vector<std::string> makeNames() {
    std::vector<std::string> names;
    for (int i = 1; i <= HouseShop::UPGRADES; ++i) {
        names.push_back(KSFormat("upgrade%i", i));
    }
    return names;
}

// The entries of a table whose key names an upgrade; the others are logged and left out.
std::vector<const PlistDictionary::Entry*> upgradeEntries(const PlistDictionaryRef& table, const char* file) {
    // The pointers lead into the table itself, so the table must outlive the result and stay
    // unchanged while it is used.
    std::vector<const PlistDictionary::Entry*> out;
    if (!table) {
        return out;
    }
    for (const auto& entry : *table) {
        if (HouseShop::setOf(entry.first) == 0) {
            KSLog("%s: \"%@\" is no upgrade; ignored", file, entry.first);
            continue;
        }
        out.push_back(&entry);
    }
    return out;
}
} // namespace

// Built on the first call and kept, so references to it stay valid.
const std::vector<std::string>& HouseShop::allItems() {
    static const std::vector<std::string> names = makeNames();
    return names;
}

// Integer division groups the names, and 0 is kept for unknown ones. With a SET_SIZE of 5, for
// example, upgrade6 has index 5 and gives 5 / 5 + 1 = 2.
int HouseShop::setOf(const std::string& name) {
    const auto& names = allItems();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? 0 : static_cast<int>(it - names.begin()) / SET_SIZE + 1;
}

void HouseShop::loadTables(const PlistDictionaryRef& prices, const PlistDictionaryRef& positions,
                           const PlistDictionaryRef& requirements) {
    // Everything is cleared first, so a reload keeps nothing from earlier tables and a null table
    // leaves its map empty.
    prices_.clear();
    positions_.clear();
    requirements_.clear();

    for (const auto* entry : upgradeEntries(prices, "item_prices")) {
        const PlistValue& value = entry->second;
        // Skipping the entry is what makes the price 0, because price() returns 0 for a name it
        // does not find.
        if (!value.isNumber()) {
            KSLog("item_prices: the price of %@ is not a number; it counts as 0", entry->first);
            continue;
        }
        const std::int64_t price = value.intValue();
        if (price < 0 || price > MAX_TOKENS) {
            KSLog("item_prices: the price of %@ (%@) is out of range; it is held at %@", entry->first, value,
                  price < 0 ? 0 : MAX_TOKENS);
        }
        // The clamp works on 64 bits before the value is narrowed, so a huge number becomes
        // MAX_TOKENS and does not wrap around.
        prices_[entry->first] = static_cast<std::int32_t>(std::clamp<std::int64_t>(price, 0, MAX_TOKENS));
    }

    for (const auto* entry : upgradeEntries(positions, "item_positions")) {
        if (!entry->second.isNumber()) {
            KSLog("item_positions: the position of %@ is not a number; it counts as 0", entry->first);
            continue;
        }
        positions_[entry->first] = entry->second.floatValue();
    }

    for (const auto* entry : upgradeEntries(requirements, "item_requirements")) {
        const PlistArrayRef& list = entry->second.asArray();
        if (!list) {
            KSLog("item_requirements: the requirements of %@ are not a list; it needs nothing", entry->first);
            continue;
        }
        std::vector<std::string> names;
        for (const PlistValue& item : *list) {
            const std::string* required = item.asString();
            // An upgrade that required itself, or a name that does not exist in the shop, could
            // not be satisfied in normal play, so such requirements are dropped and the rest of
            // the list is kept.
            if (required == nullptr || setOf(*required) == 0 || *required == entry->first) {
                KSLog("item_requirements: %@ requires %@, which is no other upgrade; dropped", entry->first,
                      item);
                continue;
            }
            names.push_back(*required);
        }
        requirements_[entry->first] = std::move(names);
    }
}

std::int32_t HouseShop::price(const std::string& name) const {
    const auto it = prices_.find(name);
    return it == prices_.end() ? 0 : it->second;
}

float HouseShop::position(const std::string& name) const {
    const auto it = positions_.find(name);
    return it == positions_.end() ? 0.0f : it->second;
}

const std::vector<std::string>& HouseShop::requirements(const std::string& name) const {
    const auto it = requirements_.find(name);
    return it == requirements_.end() ? kNone : it->second;
}

// Reads the balance held to 0 to MAX_TOKENS, whatever the record contains. A null record counts as
// an empty purse.
std::int32_t HouseShop::tokens(const PlistDictionary* record) {
    if (record == nullptr) {
        return 0;
    }
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(record->get("tokens").intValue(), 0, MAX_TOKENS));
}

bool HouseShop::hasItem(const PlistDictionary* record, const std::string& name) {
    if (record == nullptr) {
        return false;
    }
    const PlistArrayRef& items = record->get("items").asArray();
    if (!items) {
        return false;
    }
    // Entries that are not text are passed over and do not end the search.
    return std::any_of(items->begin(), items->end(), [&name](const PlistValue& item) {
        const std::string* text = item.asString();
        return text != nullptr && *text == name;
    });
}

// Follows the order of the requirements table, so with several missing the earliest listed is
// returned. Only direct requirements are looked at.
std::optional<std::string> HouseShop::firstMissing(const PlistDictionary* record,
                                                   const std::string& name) const {
    for (const std::string& required : requirements(name)) {
        if (!hasItem(record, required)) {
            return required;
        }
    }
    return std::nullopt;
}

bool HouseShop::hasRequiredFor(const PlistDictionary* record, const std::string& name) const {
    return !firstMissing(record, name).has_value();
}

bool HouseShop::completeSet(const PlistDictionary* record, int number) {
    if (number < 1 || number > SETS) {
        return false;
    }
    for (int i = 0; i < SET_SIZE; ++i) {
        // Set numbers start at 1 and indexes at 0. With a SET_SIZE of 5, for example, set 2 checks
        // indexes 5 to 9.
        if (!hasItem(record, allItems()[static_cast<std::size_t>((number - 1) * SET_SIZE + i)])) {
            return false;
        }
    }
    return true;
}

int HouseShop::offeredSet(const PlistDictionary* record) {
    // Goes down from the last set but one, so the highest complete set wins even if an earlier one
    // has gaps. With sets 1 and 3 complete and a fourth existing, the answer is 4. The result
    // cannot exceed SETS.
    for (int set = SETS - 1; set >= 1; --set) {
        if (completeSet(record, set)) {
            return set + 1;
        }
    }
    return 1;
}

// An upgrade already owned is refused, so it cannot be paid for twice. A price equal to the
// balance is enough.
bool HouseShop::canBuy(const PlistDictionary* record, const std::string& name) const {
    return !hasItem(record, name) && price(name) <= tokens(record) && hasRequiredFor(record, name);
}

bool HouseShop::buy(PlistDictionary& record, const std::string& name) const {
    // The check comes before any change, so a refused purchase leaves the record as it was.
    if (!canBuy(&record, name)) {
        return false;
    }
    // canBuy has established that the price is within the balance, so the difference cannot be
    // negative.
    record.set("tokens", PlistValue(static_cast<std::int64_t>(tokens(&record)) - price(name)));
    // The earlier entries stay as they were stored; the new one goes last.
    PlistValue items =
        record.get("items").asArray() ? record.get("items").deepCopy() : PlistValue::makeArray();
    // The append goes to a deep copy, or to a new array if the record had none, so the stored list
    // is untouched until set() replaces it.
    items.asArray()->append(PlistValue(name));
    record.set("items", items);
    return true;
}

void HouseShop::addTokens(PlistDictionary& record, std::int64_t amount) {
    // A negative amount takes tokens away. The sum stops at both ends: a balance of 3 with -5
    // gives 0, and a gain beyond MAX_TOKENS is lost.
    const std::int64_t sum = std::clamp<std::int64_t>(tokens(&record) + amount, 0, MAX_TOKENS);
    record.set("tokens", PlistValue(sum));
}
