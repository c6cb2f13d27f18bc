#pragma once
// The rules of the house and its shop, apart from any screen: the 24 upgrades in six sets of four, the
// three shop tables (price, scroll position and requirements of each upgrade) and what a player's record
// owns, may buy and is offered.
//
// Tables come from property-list dictionaries keyed by upgrade name ("data/item_prices.xml",
// "data/item_positions.xml", "data/item_requirements.xml"). `loadTables` checks them once and logs
// each fault once: an entry that is missing counts as price 0, position 0 or no requirement; an entry
// of the wrong type counts as missing; a name that is no upgrade is ignored; a negative price counts
// as 0 and a price beyond the 32-bit range as the top of it; a requirement that is not the name of
// another upgrade is dropped from its list.
//
// Records are the user records of the users file. Money ("tokens") is read as a whole number between 0
// and `MAX_TOKENS`, whatever is stored (a negative or out-of-range value is held at the nearest end), so
// it can neither go negative nor wrap. "items" is read as the strings of its array: anything else in it
// (numbers, unknown names) is ignored, duplicates count once, and a value that is not an array counts as
// an empty one.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/PropertyList.h"

class HouseShop {
public:
    static constexpr int UPGRADES = 24;
    static constexpr int SETS = 6;
    static constexpr int SET_SIZE = 4;
    static constexpr std::int32_t MAX_TOKENS = 0x7FFFFFFF;

    // "upgrade1" … "upgrade24", in order; set n (1 … 6) holds upgrades 4n − 3 … 4n.
    static const std::vector<std::string>& allItems();
    // The set (1 … 6) of an upgrade's name, or 0 for a name that is no upgrade.
    static int setOf(const std::string& name);

    // Checks the three tables (any of them may be missing) and keeps what they say.
    void loadTables(const PlistDictionaryRef& prices, const PlistDictionaryRef& positions,
                    const PlistDictionaryRef& requirements);
    // Price in coins, 0 … MAX_TOKENS.
    std::int32_t price(const std::string& name) const;
    // The x the house view scrolls to for the upgrade (content coordinates).
    float position(const std::string& name) const;
    // The upgrades that must be owned first, in the table's order.
    const std::vector<std::string>& requirements(const std::string& name) const;

    // ---- a player's record (none reads as an empty record) ----
    static std::int32_t tokens(const PlistDictionary* record);
    static bool hasItem(const PlistDictionary* record, const std::string& name);
    // Whether every requirement of `name` is owned (true without requirements).
    bool hasRequiredFor(const PlistDictionary* record, const std::string& name) const;
    // The first requirement of `name` that the record does not own, if any.
    std::optional<std::string> firstMissing(const PlistDictionary* record, const std::string& name) const;
    // Whether the record owns all four upgrades of set `number` (false for a number outside 1 … 6).
    static bool completeSet(const PlistDictionary* record, int number);
    // The set whose panel the shop shows: the one after set 5, 4, 3, 2 or 1, whichever is complete
    // first in that order; set 1 when none is.
    static int offeredSet(const PlistDictionary* record);
    // Whether the record may buy `name` now: not owned, affordable and its requirements met.
    bool canBuy(const PlistDictionary* record, const std::string& name) const;

    // ---- changes to a record (the caller saves the users file) ----
    // Takes the price and appends the name to "items" when the purchase is allowed by money and
    // requirements (an owned upgrade is not bought again); false, with the record unchanged, otherwise.
    bool buy(PlistDictionary& record, const std::string& name) const;
    // Adds coins, held at MAX_TOKENS.
    static void addTokens(PlistDictionary& record, std::int64_t amount);

private:
    std::map<std::string, std::int32_t, std::less<>> prices_;
    std::map<std::string, float, std::less<>> positions_;
    std::map<std::string, std::vector<std::string>, std::less<>> requirements_;
};
