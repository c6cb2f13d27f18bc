/*
 * Checks the shop in two parts: its rules on small hand-written data, then the data files that
 * come with the game. In the first part XML fragments are parsed into tables, which are loaded
 * into a HouseShop, and into player records, which are passed to its methods. The money and the
 * owned upgrades live in the record, and buying changes it in place, so one shop can serve many
 * records. The second part loads the real tables once per test, counts the faults logged
 * meanwhile, and plays through the purchases to show that the house can be finished.
 */
#include "game/HouseShop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "core/PropertyList.h"
#include "support/TestSupport.h"

// The shop's rules on records and tables of their own, and the shipped tables checked against the
// levels the game ships.

namespace {
// Wraps the entries in a plist and parses them. EXPECT_TRUE does not stop the test, so the result
// is checked again before use; text that fails to parse is reported and gives null, which
// loadTables treats as a missing table.
PlistDictionaryRef table(const std::string& entries) {
    auto value = PropertyList::parse("<plist version=\"1.0\"><dict>" + entries + "</dict></plist>");
    EXPECT_TRUE(value && value->asDictionary()) << entries;
    return value ? value->asDictionary() : nullptr;
}

// Returns a copy of the parsed dictionary, because the tests change their records through
// addTokens and buy. A failed parse gives an empty record.
PlistDictionary record(const std::string& entries) {
    PlistDictionaryRef r = table(entries);
    return r ? *r : PlistDictionary{};
}

// The record's "items" as text, in order, for comparing.
std::string itemsOf(const PlistDictionary& r) {
    // Junk entries are kept in the text along with the upgrades, so a comparison also notices when
    // a purchase drops or reorders what was stored, as in "7,castle,upgrade9".
    std::string out;
    if (const PlistArrayRef& items = r.get("items").asArray()) {
        for (const PlistValue& item : *items) {
            out += (out.empty() ? "" : ",") + item.description();
        }
    }
    return out;
}

// Builds a fragment and not a whole record, so it can be joined to other entries: owning({4})
// after a tokens entry makes a player with money and upgrade4.
std::string owning(std::initializer_list<int> numbers) {
    std::string out = "<key>items</key><array>";
    for (int n : numbers) {
        out += "<string>upgrade" + std::to_string(n) + "</string>";
    }
    return out + "</array>";
}
} // namespace

TEST(HouseShop, UpgradesComeInSixSetsOfFour) {
    ASSERT_EQ(HouseShop::allItems().size(), 24u);
    EXPECT_EQ(HouseShop::allItems().front(), "upgrade1");
    EXPECT_EQ(HouseShop::allItems().back(), "upgrade24");
    // Sets are numbered from 1 and hold four upgrades in a row: 1 to 4 are set 1, 5 to 8 are set
    // 2, and 21 to 24 are set 6. A name that is no upgrade belongs to set 0.
    EXPECT_EQ(HouseShop::setOf("upgrade4"), 1);
    EXPECT_EQ(HouseShop::setOf("upgrade5"), 2);
    EXPECT_EQ(HouseShop::setOf("upgrade24"), 6);
    for (const char* no : {"upgrade0", "upgrade25", "Upgrade1", ""}) {
        EXPECT_EQ(HouseShop::setOf(no), 0) << no;
    }
}

TEST(HouseShop, TablesWithFaultsGiveZeroZeroAndNoneAndLogEachFaultOnce) {
    LogCapture log;
    HouseShop shop;
    // The faults add up to eleven. Five are prices: upgrade2, upgrade3, upgrade4, upgrade99 and
    // door. One is the position of upgrade2. Five are requirements: the text under upgrade4, three
    // bad entries in the list of upgrade6, and upgrade30. The fraction 7.9 and the negative
    // position are accepted, and upgrades without an entry log nothing.
    shop.loadTables(table("<key>upgrade1</key><integer>12</integer>"
                          "<key>upgrade2</key><string>30</string>"           // wrong type
                          "<key>upgrade3</key><integer>-5</integer>"         // negative
                          "<key>upgrade4</key><integer>9999999999</integer>" // beyond 32 bits
                          "<key>upgrade5</key><real>7.9</real>"
                          "<key>upgrade99</key><integer>1</integer>" // no upgrade
                          "<key>door</key><integer>1</integer>"),
                    table("<key>upgrade1</key><real>512.5</real>"
                          "<key>upgrade2</key><true/>"
                          "<key>upgrade7</key><integer>-106</integer>"),
                    table("<key>upgrade3</key><array><string>upgrade2</string></array>"
                          "<key>upgrade4</key><string>upgrade3</string>" // not a list
                          "<key>upgrade6</key><array><string>upgrade5</string><integer>3</integer>"
                          "<string>chimney</string><string>upgrade6</string><string>upgrade1</string></array>"
                          "<key>upgrade30</key><array><string>upgrade1</string></array>"));
    struct Price {
        const char* name;
        std::int32_t price;
    };
    // Faulty prices read as 0 except the one that is too large, which is held at the top, so that
    // an overflow does not turn a dear upgrade into a free one. The fraction 7.9 is cut to 7, and
    // upgrade8 has no entry and costs 0.
    for (const Price& p :
         {Price{"upgrade1", 12}, Price{"upgrade2", 0}, Price{"upgrade3", 0},
          Price{"upgrade4", HouseShop::MAX_TOKENS}, Price{"upgrade5", 7}, Price{"upgrade8", 0}}) {
        EXPECT_EQ(shop.price(p.name), p.price) << p.name;
    }
    EXPECT_EQ(shop.position("upgrade1"), 512.5f);
    EXPECT_EQ(shop.position("upgrade2"), 0.0f) << "a boolean is no position";
    EXPECT_EQ(shop.position("upgrade7"), -106.0f);
    EXPECT_EQ(shop.position("upgrade9"), 0.0f) << "missing";
    EXPECT_EQ(shop.requirements("upgrade3"), std::vector<std::string>{"upgrade2"});
    EXPECT_TRUE(shop.requirements("upgrade4").empty()) << "not a list: no requirement";
    EXPECT_EQ(shop.requirements("upgrade6"), (std::vector<std::string>{"upgrade5", "upgrade1"}))
        << "a number, an unknown name and itself are dropped";
    EXPECT_TRUE(shop.requirements("upgrade30").empty());

    // One line for each of the eleven faults, and none for the good entries or for asking again.
    EXPECT_EQ(log.lines.size(), 11u);
    const std::size_t logged = log.lines.size();
    shop.price("upgrade2");
    shop.requirements("upgrade6");
    EXPECT_EQ(log.lines.size(), logged);
}

TEST(HouseShop, MissingTablesLeaveEverythingFreeWithoutRequirements) {
    HouseShop shop;
    // Null stands for a table that could not be read. Prices then fall back to 0, which even a
    // record without any money can pay.
    shop.loadTables(nullptr, nullptr, nullptr);
    const PlistDictionary empty;
    for (const std::string& name : HouseShop::allItems()) {
        EXPECT_EQ(shop.price(name), 0);
        EXPECT_EQ(shop.position(name), 0.0f);
        EXPECT_TRUE(shop.canBuy(&empty, name)) << name;
    }
}

TEST(HouseShop, MoneyIsReadBetweenZeroAndTheTopWhateverIsStored) {
    struct Case {
        const char* stored;
        std::int32_t tokens;
    };
    // The stored number can be wider than 32 bits. Cut down to a signed 32-bit value, 4294967295
    // would turn into -1, so it has to be compared with the limits before it is narrowed.
    for (const Case& c : {Case{"", 0}, Case{"<key>tokens</key><integer>250</integer>", 250},
                          Case{"<key>tokens</key><integer>-40</integer>", 0},
                          Case{"<key>tokens</key><integer>4294967295</integer>", HouseShop::MAX_TOKENS},
                          Case{"<key>tokens</key><integer>99999999999999</integer>", HouseShop::MAX_TOKENS},
                          Case{"<key>tokens</key><real>12.9</real>", 12}}) {
        PlistDictionary r = record(c.stored);
        EXPECT_EQ(HouseShop::tokens(&r), c.tokens) << c.stored;
    }
    EXPECT_EQ(HouseShop::tokens(nullptr), 0);

    // The sum would be 2147483700, which is 53 more than a signed 32-bit number can hold.
    PlistDictionary r = record("<key>tokens</key><integer>2147483600</integer>");
    HouseShop::addTokens(r, 100);
    EXPECT_EQ(r.get("tokens").intValue(), HouseShop::MAX_TOKENS) << "held at the top, never wrapped";
    // The store is raised to 0 before the addition; adding to -7 directly would give 93.
    PlistDictionary below = record("<key>tokens</key><integer>-7</integer>");
    HouseShop::addTokens(below, 100);
    EXPECT_EQ(below.get("tokens").intValue(), 100) << "a negative store counts as nothing";
}

TEST(HouseShop, ItemsHoldingJunkStillCountTheirUpgrades) {
    // Reading must go past the number, the unknown name and the dictionary to reach upgrade1 at
    // the end. The repeated upgrade2 does no harm.
    PlistDictionary r = record("<key>items</key><array><string>upgrade2</string><integer>5</integer>"
                               "<string>upgrade2</string><string>castle</string><dict/>"
                               "<string>upgrade1</string></array>");
    EXPECT_TRUE(HouseShop::hasItem(&r, "upgrade1"));
    EXPECT_TRUE(HouseShop::hasItem(&r, "upgrade2"));
    EXPECT_FALSE(HouseShop::hasItem(&r, "upgrade5")) << "the number 5 is no upgrade";
    PlistDictionary text = record("<key>items</key><string>upgrade1</string>");
    EXPECT_FALSE(HouseShop::hasItem(&text, "upgrade1")) << "items that are not a list count as none";
}

TEST(HouseShop, BuyingTakesExactlyThePriceAndNeverMore) {
    HouseShop shop;
    shop.loadTables(table("<key>upgrade1</key><integer>100</integer><key>upgrade2</key><integer>101</integer>"
                          "<key>upgrade3</key><integer>10</integer>"),
                    nullptr, table("<key>upgrade3</key><array><string>upgrade2</string></array>"));
    struct Case {
        const char* why;
        const char* name;
        bool bought;
        std::int64_t tokens_after;
        const char* items_after;
    };
    // The cases are set up so that one rule at a time refuses. upgrade3 costs 10 of the 100
    // tokens, so its missing requirement is what stops it; upgrade4 has no price, so owning it
    // already is the only obstacle.
    for (const Case& c : {Case{"exact money leaves nothing", "upgrade1", true, 0, "upgrade4,upgrade1"},
                          Case{"one coin short buys nothing", "upgrade2", false, 100, "upgrade4"},
                          Case{"a requirement missing buys nothing", "upgrade3", false, 100, "upgrade4"},
                          Case{"an owned upgrade is not bought again", "upgrade4", false, 100, "upgrade4"}}) {
        SCOPED_TRACE(c.why);
        // A new record for each case keeps one purchase from paying for or blocking the next.
        PlistDictionary r = record("<key>tokens</key><integer>100</integer>" + owning({4}));
        EXPECT_EQ(shop.canBuy(&r, c.name), c.bought);
        // buy has to agree with canBuy, and a refusal must leave both the tokens and the items as
        // they were.
        EXPECT_EQ(shop.buy(r, c.name), c.bought);
        EXPECT_EQ(r.get("tokens").intValue(), c.tokens_after);
        EXPECT_EQ(itemsOf(r), c.items_after);
    }
    // The stored list keeps what it held, junk included; the purchase goes last.
    PlistDictionary junk = record("<key>tokens</key><integer>-3</integer><key>items</key><array>"
                                  "<integer>7</integer><string>castle</string></array>");
    HouseShop free_shop;
    free_shop.loadTables(nullptr, nullptr, nullptr);
    EXPECT_TRUE(free_shop.buy(junk, "upgrade9"));
    EXPECT_EQ(itemsOf(junk), "7,castle,upgrade9");
    EXPECT_EQ(junk.get("tokens").intValue(), 0) << "a negative store bought a free upgrade and stays at 0";
}

TEST(HouseShop, RequirementsAreCheckedInOrderUpToTheFirstMissing) {
    HouseShop shop;
    shop.loadTables(nullptr, nullptr,
                    table("<key>upgrade24</key><array><string>upgrade19</string><string>upgrade21</string>"
                          "<string>upgrade22</string></array>"));
    // The second requirement is owned and the first is not. The answer is the first gap in the
    // table's order, whatever is owned after it.
    PlistDictionary r = record(owning({21}));
    EXPECT_EQ(shop.firstMissing(&r, "upgrade24"), "upgrade19");
    r = record(owning({19, 21}));
    EXPECT_EQ(shop.firstMissing(&r, "upgrade24"), "upgrade22");
    r = record(owning({19, 21, 22}));
    EXPECT_TRUE(shop.hasRequiredFor(&r, "upgrade24"));
    EXPECT_TRUE(shop.hasRequiredFor(&r, "upgrade1")) << "no entry, no requirement";
}

TEST(HouseShop, ThePanelOnOfferFollowsTheHighestCompleteSetBelowSix) {
    struct Case {
        const char* why;
        // Holds its own string because owning and sets return temporaries; a bare pointer would
        // dangle by the time the loop reads it.
        std::string items;
        int set;
    };
    const auto sets = [](std::initializer_list<int> numbers) {
        std::string items = "<key>items</key><array>";
        for (int s : numbers) {
            // Set s covers the numbers 4s - 3 to 4s, so set 2 covers 5 to 8.
            for (int i = 4 * s - 3; i <= 4 * s; ++i) {
                items += "<string>upgrade" + std::to_string(i) + "</string>";
            }
        }
        return items + "</array>";
    };
    // The result is one more than the highest complete set among 1 to 5, or 1 when there is none.
    // Gaps below do not matter: with sets 1, 2 and 5 complete the offer is 6, although 3 and 4 are
    // unfinished. Set 6 itself is left out of the search, so owning it alone still gives 1.
    for (const Case& c :
         {Case{"nothing bought", "", 1}, Case{"set 1 all but one", owning({1, 2, 3}), 1},
          Case{"set 1 complete", sets({1}), 2}, Case{"sets 1 to 4 complete, not 5", sets({1, 2, 3, 4}), 5},
          Case{"sets 1, 2 and 5 complete", sets({1, 2, 5}), 6},
          Case{"everything", sets({1, 2, 3, 4, 5, 6}), 6}, Case{"only set 6", sets({6}), 1}}) {
        PlistDictionary r = record(c.items);
        EXPECT_EQ(HouseShop::offeredSet(&r), c.set) << c.why;
    }
    PlistDictionary all = record(sets({1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(HouseShop::completeSet(&all, 6));
    // Numbers outside 1 to 6 are not complete even for a record that owns everything.
    EXPECT_FALSE(HouseShop::completeSet(&all, 0));
    EXPECT_FALSE(HouseShop::completeSet(&all, 7));
}

// ---- the shipped tables ----

namespace {
struct ShippedShop {
    HouseShop shop;
    std::size_t faults = 0;
    ShippedShop() {
        // The capture ends with the constructor, so faults holds what was logged while loading and
        // nothing from the later queries.
        LogCapture log;
        const std::string data = QM_DATA_DIR;
        shop.loadTables(PropertyList::readDictionary(data + "/item_prices.xml"),
                        PropertyList::readDictionary(data + "/item_positions.xml"),
                        PropertyList::readDictionary(data + "/item_requirements.xml"));
        faults = log.lines.size();
    }
};

// The money the first level of the level list pays at the least (every plate, no time bonus): 1 a
// single plate, 10 + 1 a double one.
std::int32_t firstLevelMoney() {
    const std::string data = QM_DATA_DIR;
    PlistArrayRef list = PropertyList::readArray(data + "/levelset.xml");
    if (!list || list->empty()) {
        // gtest's fatal assertions need a void function, so a failure is recorded here and 0 is
        // returned; the caller's check for money above 0 then fails too.
        ADD_FAILURE() << "no level list";
        return 0;
    }
    PlistDictionaryRef level =
        PropertyList::readDictionary(data + "/levels/" + list->at(0).stringValue() + ".plist.xml");
    const PlistDictionaryRef& options = level ? level->get("options").asDictionary() : nullptr;
    if (!options) {
        ADD_FAILURE() << "the first level cannot be read";
        return 0;
    }
    std::int32_t money = 0;
    for (char cell : options->get("map").stringValue()) {
        // Map characters other than '2' and '3' pay nothing, so "2213" would give 1 + 1 + 0 + 11 =
        // 13.
        money += cell == '2' ? 1 : cell == '3' ? 11 : 0;
    }
    return money;
}
} // namespace

TEST(HouseShopData, TheShippedTablesAreWholeAndClean) {
    ShippedShop shipped;
    EXPECT_EQ(shipped.faults, 0u) << "the shipped tables log faults";
    for (const std::string& name : HouseShop::allItems()) {
        // An upgrade without a price logs no fault and reads as free, so the count above cannot
        // reveal it and the price is checked by itself.
        EXPECT_GT(shipped.shop.price(name), 0) << name << " has no price";
        // The view's content spans x -388 … 1412; a position is where its upgrade is seen.
        EXPECT_GE(shipped.shop.position(name), -388.0f) << name;
        EXPECT_LE(shipped.shop.position(name), 1412.0f) << name;
    }
}

TEST(HouseShopData, TheFirstUpgradeIsAffordableAfterTheFirstLevel) {
    // After the first win the map waits for the first upgrade: were it dearer than the first level pays,
    // a player could never play on.
    ShippedShop shipped;
    const std::int32_t money = firstLevelMoney();
    EXPECT_GT(money, 0);
    EXPECT_LE(shipped.shop.price("upgrade1"), money);
    EXPECT_TRUE(shipped.shop.requirements("upgrade1").empty());
}

TEST(HouseShopData, EverySetCanBeFinishedInTheOrderTheShopOffersThem) {
    // The shop offers one set at a time, so whatever an upgrade needs must come from its own set or an
    // earlier one, without a circle; buying greedily set by set must then finish the house.
    ShippedShop shipped;
    // With the store at the top, the order of the requirements is what this test measures, not
    // whether a player could earn enough.
    PlistDictionary r = record("<key>tokens</key><integer>2147483647</integer>");
    for (int set = 1; set <= HouseShop::SETS; ++set) {
        for (const std::string& name : HouseShop::allItems()) {
            for (const std::string& required : shipped.shop.requirements(name)) {
                EXPECT_LE(HouseShop::setOf(required), HouseShop::setOf(name))
                    << name << " needs " << required;
            }
        }
        bool progress = true;
        // A purchase late in a pass can open an upgrade tried earlier, hence the repeated passes.
        // A pass that buys nothing ends the loop, so requirements that form a circle lead to the
        // failure below and not to an endless loop.
        while (progress && !HouseShop::completeSet(&r, set)) {
            progress = false;
            for (int i = 4 * set - 3; i <= 4 * set; ++i) {
                // buy has to stand on the left of ||: the other way round, the first purchase
                // would keep the rest of the pass from being tried.
                progress = shipped.shop.buy(r, "upgrade" + std::to_string(i)) || progress;
            }
        }
        ASSERT_TRUE(HouseShop::completeSet(&r, set)) << "set " << set << " cannot be finished";
        // After sets 1 to 5 the next one is on offer; after set 6 the offer stays at 6.
        EXPECT_EQ(HouseShop::offeredSet(&r), std::min(set + 1, HouseShop::SETS));
    }
}

TEST(HouseShopData, TheRoofWaitsForTheWallsAndTheChimneyForTheRoof) {
    ShippedShop shipped;
    // Looks at the direct requirements only: something needed by way of another upgrade does not
    // count.
    const auto needs = [&shipped](const char* name, const char* required) {
        const auto& list = shipped.shop.requirements(name);
        return std::find(list.begin(), list.end(), required) != list.end();
    };
    EXPECT_TRUE(needs("upgrade3", "upgrade2")) << "the new roof goes on mended walls";
    EXPECT_TRUE(needs("upgrade4", "upgrade3")) << "the chimney goes through the new roof";
    EXPECT_TRUE(needs("upgrade19", "upgrade17")) << "the wing and tower follow the second storey";
    for (int i = 19; i <= 23; ++i) {
        if (i != 20) {
            EXPECT_TRUE(needs("upgrade24", ("upgrade" + std::to_string(i)).c_str()))
                << "lamplight comes last";
        }
    }
}
