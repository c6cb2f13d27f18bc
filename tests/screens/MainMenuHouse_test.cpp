// The main menu's house page and shop as the game runs them: the real screen file, set panels, purchase
// popups and effects of the source tree, with shop tables of the test's own (prices 100 and 101 to buy
// with exact money or one coin short) in a game root of its own, and a player written into a private
// users file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "BaseScene.h"
#include "MainMenuScene.h"
#include "app/Director.h"
#include "app/UserManager.h"
#include "config.h"
#include "core/KSFile.h"
#include "scene/AffineAnimation.h"
#include "support/TestSupport.h"
#include "widgets/DragBox.h"

namespace {
namespace fs = std::filesystem;

// upgrade1 costs 100, upgrade2 101, upgrade3 (after upgrade2) 10; the rest 1 each, so that sets fill fast.
const char* const PRICES = R"(<plist version="1.0"><dict>
  <key>upgrade1</key><integer>100</integer><key>upgrade2</key><integer>101</integer>
  <key>upgrade3</key><integer>10</integer>
  <key>upgrade4</key><integer>1</integer><key>upgrade5</key><integer>1</integer><key>upgrade6</key><integer>1</integer>
  <key>upgrade7</key><integer>1</integer><key>upgrade8</key><integer>1</integer><key>upgrade9</key><integer>1</integer>
  <key>upgrade10</key><integer>1</integer><key>upgrade11</key><integer>1</integer><key>upgrade12</key><integer>1</integer>
  <key>upgrade13</key><integer>1</integer><key>upgrade14</key><integer>1</integer><key>upgrade15</key><integer>1</integer>
  <key>upgrade16</key><integer>1</integer><key>upgrade17</key><integer>1</integer><key>upgrade18</key><integer>1</integer>
  <key>upgrade19</key><integer>1</integer><key>upgrade20</key><integer>1</integer><key>upgrade21</key><integer>1</integer>
  <key>upgrade22</key><integer>1</integer><key>upgrade23</key><integer>1</integer><key>upgrade24</key><integer>1</integer>
</dict></plist>)";
// The numbers are x positions in the house: 512 is the middle of the 1024-pixel window, while 100
// and 938 lie near its two ends, so that showing them calls for scrolling.
const char* const POSITIONS = R"(<plist version="1.0"><dict>
  <key>upgrade1</key><real>512</real><key>upgrade10</key><real>100</real><key>upgrade18</key><real>938</real>
</dict></plist>)";
// The only requirement in the table: every other upgrade depends on money alone, which keeps the
// price tests free of it.
const char* const REQUIREMENTS = R"(<plist version="1.0"><dict>
  <key>upgrade3</key><array><string>upgrade2</string></array>
</dict></plist>)";

// Builds the saved item entries for whole sets of four. Set s covers 4s-3 to 4s, so `sets({1, 5})`
// lists upgrades 1 to 4 and 17 to 20.
std::string sets(std::initializer_list<int> numbers) {
    std::string items;
    for (int s : numbers) {
        for (int i = 4 * s - 3; i <= 4 * s; ++i) {
            items += "<string>upgrade" + std::to_string(i) + "</string>";
        }
    }
    return items;
}

// Gives each test a data root, a working directory and a users file of its own. A test first calls
// `player()` to write the record, then `house()` to open the page, and afterwards compares the
// objects on the screen with `stored()`, which reads the file.
class HouseTest : public ::testing::Test {
protected:
    // The files and the working directory are put in place before the director starts, since
    // everything it loads afterwards is looked up there.
    void SetUp() override {
        // A game root: the source tree's data, with the test's own shop tables.
        const fs::path data = fs::path(root.path()) / "data";
        fs::create_directories(data);
        for (const auto& entry : fs::directory_iterator(fs::path(QM_SOURCE_ROOT) / "data")) {
            const std::string name = entry.path().filename().string();
            // The shop tables are not linked, which leaves their names free: the files written
            // below are then real ones in the private folder and not links into the source tree.
            if (!name.starts_with("item_")) {
                fs::create_symlink(entry.path(), data / name);
            }
        }
        writeFile(data / "item_prices.xml", PRICES);
        writeFile(data / "item_positions.xml", POSITIONS);
        writeFile(data / "item_requirements.xml", REQUIREMENTS);
        // The tables are read from the working directory, as the game reads them.
        old_cwd = fs::current_path();
        // The old directory has been noted just before, because `TearDown()` must go back there.
        fs::current_path(root.path());

        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Ends whatever director an earlier test left behind, so that the paths, size and frame
        // time below apply to a new one.
        Director::shutdown();
        AffineAnimation::clearCache();
        Director::setBaseDataPath(root.path() + "/");
        baseLevelsPath = root.path() + "/";
        windowSize = KSMakeSize(1024.0f, 768.0f);
        Director::setSize(windowSize);
        Director::openOffscreenWindow(windowSize, false);
        Director::setFixedFrameTime(1.0f / 60.0f);
        Director::startLoop();
        // The checks compare whole sentences such as "Price: 100 coins", so the language is fixed
        // here and does not depend on the machine.
        Director::loadLocale("en", "data/locales/en.plist.xml");
        Director::setLocale("en");
        UserManager::unload();
    }

    void TearDown() override {
        // Scenes go first and are drained while the director is still there; the second drain
        // takes what the shutdown and the cleared cache let go.
        BaseScene::releaseScenes();
        Director::setScene(nullptr);
        KSDrainReleaseList();
        UserManager::unload();
        baseLevelsPath.clear();
        Director::setDevMode(false);
        Director::shutdown();
        AffineAnimation::clearCache();
        KSDrainReleaseList();
        // Must happen before the fixture's members are destroyed, as the working directory is
        // still inside `root` up to this point.
        fs::current_path(old_cwd);
    }

    static void writeFile(const fs::path& path, const std::string& text) {
        // An empty result means that the file was written. A failed `ASSERT_EQ` leaves only this
        // helper: the test is marked as failed, but its caller carries on.
        ASSERT_EQ(KSWriteFileAtomically(path.string(), text), "") << path;
    }

    // The users file with one selected player whose record holds `entries` besides the name.
    void player(const std::string& entries) {
        // The private folder starts without the directory for the users file, and writing the file
        // needs it.
        fs::create_directories(fs::path(usersFile()).parent_path());
        writeFile(usersFile(), R"(<plist version="1.0"><dict><key>users</key><array><dict>
            <key>name</key><string>Ann</string>)" +
                                   entries +
                                   R"(</dict></array><key>selected_user_name</key><string>Ann</string>
            <key>selected_user_idx</key><string>0</string></dict></plist>)");
        // Drops the users held in memory, so that the next lookup takes the record just written
        // and not that of an earlier case.
        UserManager::unload();
    }
    // In the private per-user folder.
    static std::string usersFile() { return Director::getUserPath("users.xml"); }
    // The player's record as stored in the users file now.
    PlistDictionaryRef stored() const {
        // Reads the file anew on each call, so a change made only in memory does not show. The
        // result is null when there is no file, no list of users or an empty one.
        PlistDictionaryRef file = PropertyList::readDictionary(usersFile());
        const PlistArrayRef& list = file ? file->get("users").asArray() : nullptr;
        return list && !list->empty() ? list->at(0).asDictionary() : nullptr;
    }

    // The menu as the game shows it, opened on the house page.
    MainMenuScene& house() {
        BaseScene::loadMainMenu();
        MainMenuScene& menu = *BaseScene::mainScene();
        // The menu is switched to the house page directly, without a click; the 40 frames that
        // follow, about 0.67 s, let the change of page finish before anything is checked.
        menu.setState("building");
        frames(40);
        return menu;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            Director::runIteration();
        }
    }
    // Records a failure when the name is missing and still returns null, so the message names the
    // object before the caller uses the pointer.
    DisplayObject* at(MainMenuScene& menu, const std::string& name) {
        DisplayObject* object = menu.getChildByName(name);
        EXPECT_NE(object, nullptr) << name;
        return object;
    }
    // A shop entry of the panel on the screen.
    DisplayObject* entry(MainMenuScene& menu, const std::string& upgrade) {
        // Entries carry the upgrade's name with a "u" added. An upgrade of another set gives null
        // without recording a failure, because some tests expect exactly that.
        DisplayObject* panel = at(menu, "current_upgrade_set");
        return panel ? panel->getChildByName(upgrade + "u") : nullptr;
    }
    // An upgrade that is not on the panel is a failure here, unlike in `entry()`. A part that is
    // missing from an existing entry just comes back as null.
    DisplayObject* part(MainMenuScene& menu, const std::string& upgrade, const char* name) {
        DisplayObject* e = entry(menu, upgrade);
        EXPECT_NE(e, nullptr) << upgrade << " is not on the panel";
        return e ? e->getChildByName(name) : nullptr;
    }
    // A tooltip is reached through its entry and searched separately. Null stands for a missing
    // entry, a missing tooltip or a missing text, and `text()` turns each of them into "(none)".
    DisplayObject* tip(MainMenuScene& menu, const std::string& upgrade, const char* name) {
        DisplayObject* e = entry(menu, upgrade);
        return e && e->tooltip() ? e->tooltip()->getChildByName(name) : nullptr;
    }
    static std::string text(DisplayObject* object) {
        const std::string* t = object ? object->text() : nullptr;
        return t ? *t : "(none)";
    }
    // Gives null when the container is absent or is not a `DragBox`.
    DragBox* view(MainMenuScene& menu) { return dynamic_cast<DragBox*>(at(menu, "scene_container")); }

    TempDir root;
    UserFolderScope users;
    fs::path old_cwd;
};
} // namespace

// Buys at the exact price and then with one coin less, following both attempts from the panel
// through the popup to the users file. Each check is tied to `buys`, so the failed purchase must
// leave everything as it was.
TEST_F(HouseTest, ExactMoneyBuysAndLeavesNothingOneCoinShortBuysNothing) {
    struct Case {
        const char* why;
        int tokens;
        bool buys;
    };
    for (const Case& c : {Case{"exact money", 100, true}, Case{"one coin short", 99, false}}) {
        SCOPED_TRACE(c.why);
        player("<key>tokens</key><integer>" + std::to_string(c.tokens) + "</integer>");
        MainMenuScene& menu = house();
        EXPECT_EQ(text(at(menu, "tokens_count")), std::to_string(c.tokens));
        EXPECT_EQ(part(menu, "upgrade1", "b")->enabled(), c.buys);
        EXPECT_EQ(part(menu, "upgrade1", "highlight")->visible(), c.buys);
        EXPECT_EQ(text(part(menu, "upgrade1", "price")), "100");
        EXPECT_EQ(text(tip(menu, "upgrade1", "price")), "Price: 100 coins");
        // Green when the player can pay the price and red when not.
        EXPECT_EQ(tip(menu, "upgrade1", "price")->color().rep, c.buys ? 0xFF00FF00u : 0xFFFF0000u);
        EXPECT_EQ(at(menu, "upgrade1b")->getFirstChild()->enabled(), c.buys) << "the marker in the house";

        // The popup opens in both cases: being short of money is decided when the purchase is
        // completed, not when it is asked for.
        menu.buyItemPopup("upgrade1");
        EXPECT_EQ(menu.stateName(), "upgrade_popup");
        EXPECT_EQ(text(at(menu, "upgrade_popup_content")->getChildByName("price")), "100");
        // Counted with the popup already open, so that only what the purchase itself adds to the
        // view can raise the number.
        const std::size_t view_children = view(menu)->children().size();
        menu.completeBuyItem();
        frames(60);
        EXPECT_EQ(menu.stateName(), "building");
        EXPECT_FALSE(menu.buyingItem().has_value());

        PlistDictionaryRef saved = stored();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->get("tokens").intValue(), c.buys ? 0 : c.tokens);
        EXPECT_EQ(HouseShop::hasItem(saved.get(), "upgrade1"), c.buys);
        EXPECT_EQ(text(at(menu, "tokens_count")), c.buys ? "0" : std::to_string(c.tokens));
        EXPECT_EQ(at(menu, "upgrade1")->stateName(), c.buys ? "visible" : "hidden");
        EXPECT_EQ(at(menu, "upgrade1b")->stateName(), c.buys ? "hidden" : "default");
        EXPECT_EQ(part(menu, "upgrade1", "check")->visible(), c.buys);
        EXPECT_EQ(view(menu)->children().size() > view_children, c.buys)
            << "the purchase effect plays in the view";
        // Releasing the menu makes the next case build a new one for its own player; otherwise the
        // one kept from this case would be shown again.
        BaseScene::releaseScenes();
        KSDrainReleaseList();
    }
}

// With 150 coins both upgrades are affordable, so only the requirement can stand in the way of
// upgrade3. After upgrade2 for 101 coins, 49 are left, still enough for its price of 10.
TEST_F(HouseTest, TheRoofWaitsForTheWalls) {
    player("<key>tokens</key><integer>150</integer>");
    MainMenuScene& menu = house();
    EXPECT_FALSE(part(menu, "upgrade3", "b")->enabled()) << "affordable, but the walls come first";
    EXPECT_EQ(tip(menu, "upgrade3", "price")->color().rep, 0xFF00FF00u) << "affordable is green all the same";
    EXPECT_EQ(text(tip(menu, "upgrade3", "requirements")), "First you need: Mended walls");
    // Called directly, past the disabled button, to show that the purchase itself checks the
    // requirement: no item is added and no coin taken.
    menu.buyItem("upgrade3");
    EXPECT_FALSE(menu.userHasItem(UserManager::selectedUser().get(), "upgrade3"));
    EXPECT_EQ(stored()->get("tokens").intValue(), 150);

    menu.buyItem("upgrade2");
    EXPECT_EQ(stored()->get("tokens").intValue(), 49);
    EXPECT_TRUE(part(menu, "upgrade3", "b")->enabled());
    EXPECT_EQ(text(tip(menu, "upgrade3", "requirements")), "upgrade3.text")
        << "the panel's own text: what it is";
}

// Shows which set of four the panel offers for a given list of owned upgrades.
TEST_F(HouseTest, ThePanelShownFollowsTheCompletedSets) {
    struct Case {
        const char* why;
        std::string items;
        const char* on_panel;
        const char* not_on_panel;
    };
    // The second case decides between two possible rules. With sets 1, 2 and 5 complete the panel
    // shows set 6, so it goes by the highest complete set and not by the first incomplete one,
    // which would be set 3.
    for (const Case& c : {Case{"sets 1 to 4 complete, not 5", sets({1, 2, 3, 4}), "upgrade17", "upgrade21"},
                          Case{"sets 1, 2 and 5 complete", sets({1, 2, 5}), "upgrade21", "upgrade17"},
                          Case{"nothing bought", "", "upgrade1", "upgrade5"}}) {
        SCOPED_TRACE(c.why);
        player("<key>items</key><array>" + c.items + "</array>");
        MainMenuScene& menu = house();
        EXPECT_NE(entry(menu, c.on_panel), nullptr);
        // An entry from a different set must be absent, which shows that the panel was replaced
        // and not added to.
        EXPECT_EQ(entry(menu, c.not_on_panel), nullptr);
        BaseScene::releaseScenes();
        KSDrainReleaseList();
    }
}

// Four pictures share one place in the house and exactly one of them may be visible. Owning a
// later one hides the earlier ones, though all of them remain owned.
TEST_F(HouseTest, PicturesOfOnePlaceReplaceEachOtherOnEveryVisit) {
    player("<key>items</key><array><string>upgrade3</string></array>");
    MainMenuScene& menu = house();
    // Reads the four states afresh at each call and joins them in a fixed order, so one comparison
    // covers the visible picture and the three hidden ones.
    const auto states = [&] {
        std::string out;
        for (const char* name : {"upgrade0", "upgrade3", "upgrade17", "upgrade19"}) {
            out += std::string(out.empty() ? "" : " ") + at(menu, name)->stateName();
        }
        return out;
    };
    EXPECT_EQ(states(), "hidden visible hidden hidden");
    PlistDictionaryRef record = UserManager::selectedUser();
    struct Step {
        const char* bought;
        const char* states;
    };
    for (const Step& step : {Step{"upgrade17", "hidden hidden visible hidden"},
                             Step{"upgrade19", "hidden hidden hidden visible"}}) {
        // Added straight to the record in memory, without a purchase, so that what changes on the
        // screen comes from `reset()` alone.
        record->get("items").asArray()->append(PlistValue(step.bought));
        menu.reset(); // the next visit
        EXPECT_EQ(states(), step.states) << "after " << step.bought;
    }
    for (const char* replaced : {"upgrade3", "upgrade17"}) {
        EXPECT_EQ(at(menu, std::string(replaced) + "b")->stateName(), "hidden")
            << "an owned upgrade shows no building marker, even when its picture was replaced";
    }
}

// The way to the map is closed in a single situation: `last_level` is exactly 1 and upgrade1 is
// not owned. Neither a new player at 0 nor one at 2 without the upgrade is held up.
TEST_F(HouseTest, AfterTheFirstWinTheMapWaitsForTheFirstUpgrade) {
    struct Case {
        const char* why;
        std::string record;
        bool start_enabled;
    };
    for (const Case& c : {Case{"a new player", "<key>last_level</key><integer>0</integer>", true},
                          Case{"first level won", "<key>last_level</key><integer>1</integer>", false},
                          Case{"first level won, door built",
                               "<key>last_level</key><integer>1</integer><key>items</"
                               "key><array><string>upgrade1</string></array>",
                               true},
                          Case{"further on without it", "<key>last_level</key><integer>2</integer>", true}}) {
        SCOPED_TRACE(c.why);
        // 100 coins are exactly the price of upgrade1, so the player who is held up can always buy
        // the way out.
        player(c.record + "<key>tokens</key><integer>100</integer>");
        MainMenuScene& menu = house();
        EXPECT_EQ(at(menu, "start_game_button")->enabled(), c.start_enabled);
        EXPECT_EQ(at(menu, "first_item_hint")->visible(), !c.start_enabled);
        if (!c.start_enabled) {
            menu.buyItem("upgrade1");
            EXPECT_TRUE(at(menu, "start_game_button")->enabled()) << "buying it opens the way on";
            EXPECT_FALSE(at(menu, "first_item_hint")->visible());
        }
        BaseScene::releaseScenes();
        KSDrainReleaseList();
    }
}

// Each case starts with 50 coins and the first set complete. F6 adds 100 for players with cheats
// or in development mode, while F5 asks for development mode and ignores the player's flag.
TEST_F(HouseTest, F6AddsMoneyOnlyWithCheatsOrInDevelopmentAndF5EmptiesTheHouseInDevelopment) {
    struct Case {
        const char* why;
        const char* cheats;
        bool dev;
        int tokens_after;
    };
    for (const Case& c :
         {Case{"neither", "", false, 50}, Case{"cheats off", "<key>cheats_enabled</key><false/>", false, 50},
          Case{"cheats on", "<key>cheats_enabled</key><true/>", false, 150},
          Case{"development", "", true, 150}}) {
        SCOPED_TRACE(c.why);
        // Owning set 1 gives F5 something to empty and brings set 2 onto the panel, where upgrade5
        // is looked up below.
        player(std::string(c.cheats) + "<key>tokens</key><integer>50</integer><key>items</key><array>" +
               sets({1}) + "</array>");
        Director::setDevMode(c.dev);
        MainMenuScene& menu = house();
        menu.buttonDown(kbF6, KSZeroPoint);
        EXPECT_EQ(stored()->get("tokens").intValue(), c.tokens_after);
        EXPECT_EQ(text(at(menu, "tokens_count")), std::to_string(c.tokens_after));
        EXPECT_EQ(part(menu, "upgrade5", "b")->enabled(), true) << "the panel follows the money";
        menu.buttonDown(kbF5, KSZeroPoint);
        EXPECT_EQ(HouseShop::completeSet(stored().get(), 1), !c.dev)
            << "F5 empties the upgrades in development only";
        EXPECT_EQ(at(menu, "upgrade3")->stateName(), c.dev ? "hidden" : "visible");
        // The mode belongs to the director and outlasts the menu, so it is switched off before the
        // next player is set up.
        Director::setDevMode(false);
        BaseScene::releaseScenes();
        KSDrainReleaseList();
    }
    // Money held at the top of the range does not wrap round.
    player("<key>cheats_enabled</key><true/><key>tokens</key><integer>2147483600</integer>");
    // 2147483600 plus 100 would pass the largest signed 32-bit number by 53; the sum is held at
    // the limit and does not turn negative.
    MainMenuScene& menu = house();
    menu.buttonDown(kbF6, KSZeroPoint);
    EXPECT_EQ(stored()->get("tokens").intValue(), HouseShop::MAX_TOKENS);
}

// Plays the last purchase of the house twice, each time with a different upgrade left to the end.
TEST_F(HouseTest, TheFinishedHouseIsCelebratedAfterEveryFurtherPurchase) {
    // Sets 1 to 5 and three upgrades of set 6 make 23 of the 24, so upgrade24 alone is missing.
    player("<key>tokens</key><integer>500</integer><key>items</key><array>" + sets({1, 2, 3, 4, 5}) +
           "<string>upgrade21</string><string>upgrade22</string><string>upgrade23</string></array>");
    MainMenuScene& menu = house();
    menu.buyItem("upgrade23");
    EXPECT_EQ(menu.currentPopup(), nullptr) << "an owned upgrade only closes the popup";
    menu.buyItem("upgrade24");
    EXPECT_EQ(menu.currentPopupFile(), "data/partials/main/quillhouse_complete_popup.xml");
    EXPECT_EQ(menu.stateName(), "building");
    // Removed so that the popup found at the end must come from the second purchase and cannot be
    // this one still standing.
    menu.removePopup();

    // With the house complete, buying something left out earlier shows it again.
    PlistDictionaryRef record = UserManager::selectedUser();
    // The list is rebuilt with 2 to 24, leaving out the first upgrade. Its price of 100 is covered
    // by the 499 coins that remain after upgrade24.
    record->set("items", PlistValue(std::make_shared<PlistArray>()));
    for (int i = 2; i <= 24; ++i) {
        record->get("items").asArray()->append(PlistValue("upgrade" + std::to_string(i)));
    }
    menu.buyItem("upgrade1");
    EXPECT_EQ(menu.currentPopupFile(), "data/partials/main/quillhouse_complete_popup.xml");
}

// Feeds the house records that the game would not write itself. Unusable values are passed over,
// the good entries among them still count, and the amount of money is brought into range for
// display.
TEST_F(HouseTest, AUsersFileWithOddValuesShowsWhatItCan) {
    // Mixes a negative amount, a duplicate, a number, an unknown name and a dictionary between two
    // valid upgrades; the valid one at the end shows that reading does not stop at the odd ones.
    player("<key>tokens</key><integer>-20</integer><key>items</key><array><string>upgrade9</string>"
           "<integer>4</integer><string>upgrade9</string><string>castle</string><dict/><string>upgrade11</"
           "string>"
           "</array>");
    MainMenuScene& menu = house();
    EXPECT_EQ(text(at(menu, "tokens_count")), "0") << "money below nothing shows as nothing";
    EXPECT_EQ(at(menu, "upgrade9")->stateName(), "visible");
    EXPECT_EQ(at(menu, "upgrade11")->stateName(), "visible");
    EXPECT_EQ(at(menu, "upgrade4")->stateName(), "hidden") << "the number 4 is no upgrade";
    menu.buyItem("upgrade2"); // 101: nothing with no money
    EXPECT_EQ(stored()->get("tokens").intValue(), -20) << "the stored value stays until something is bought";

    player("<key>tokens</key><integer>9999999999</integer>");
    // Without this the menu built for the first player would be reused, and the new users file
    // would not be seen in it.
    BaseScene::releaseScenes();
    KSDrainReleaseList();
    MainMenuScene& rich = house();
    EXPECT_EQ(text(at(rich, "tokens_count")), "2147483647") << "held at the top of the range";
    rich.buyItem("upgrade1");
    // The price is taken from the amount held at the limit and not from the 9999999999 in the
    // file, so 2147483547 is written back.
    EXPECT_EQ(stored()->get("tokens").intValue(), 2147483647 - 100);
}

// The player has no coins at all: looking at an upgrade costs nothing and does not depend on being
// able to pay for it.
TEST_F(HouseTest, PointingAtAnEntryPreviewsTheUpgradeWhereItStands) {
    player("<key>tokens</key><integer>0</integer><key>items</key><array>" + sets({1, 2}) + "</array>");
    MainMenuScene& menu = house();
    menu.previewItem("upgrade10"); // at x 100 of the view: scroll as far right as the view goes
    EXPECT_EQ(at(menu, "upgrade10")->stateName(), "preview");
    EXPECT_EQ(at(menu, "upgrade10t")->stateName(), "visible");
    // 1.5 s for the scrolling to finish. Bringing x 100 to the middle at 512 would take 412
    // pixels, but the view ends at 388.
    frames(90);
    EXPECT_EQ(view(menu)->displacement().x, 388.0f);
    menu.hideItem("upgrade10");
    EXPECT_EQ(at(menu, "upgrade10")->stateName(), "hidden");
    EXPECT_EQ(at(menu, "upgrade10t")->stateName(), "default");

    // For an owned upgrade the picture must remain "visible" through both the preview and the
    // hiding, or pointing at the panel would make a bought item vanish from the house.
    menu.previewItem("upgrade5"); // bought: scrolls there, but no ghost
    EXPECT_EQ(at(menu, "upgrade5")->stateName(), "visible");
    menu.previewItem("upgrade0"); // a place whose picture was not replaced yet stays as it is
    menu.hideItem("upgrade5");
    EXPECT_EQ(at(menu, "upgrade5")->stateName(), "visible") << "hiding touches only a preview";
}

// Moves the view by dragging, by holding an arrow and by clicking one. Its displacement runs from
// -388 to 388, and every movement has to stop exactly at those ends.
TEST_F(HouseTest, DraggingAndTheArrowsScrollTheHouseAndStopAtItsEnds) {
    player("");
    MainMenuScene& menu = house();
    menu.removePopup(); // the house's first-visit tutorial is not shown by setState
    DragBox* box = view(menu);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->displacement().x, 0.0f) << "the view opens centred on the house";

    // A drag in the view.
    menu.mouseMove(KSMakePoint(500, 300));
    menu.buttonDown(msLeft, KSMakePoint(500, 300));
    // Nine positions from 500 down to 100, one frame apart. The first one does not move the
    // pointer, so the drag amounts to 400 pixels.
    for (int x = 500; x >= 100; x -= 50) {
        frames(1);
        menu.mouseMove(KSMakePoint(static_cast<float>(x), 300));
    }
    EXPECT_EQ(box->displacement().x, -388.0f) << "400 pixels to the left, held at the end";
    // The 50 pixels back count from the held end, giving -338. Counted from the full 400 pixels of
    // the drag the view would stand at -350.
    menu.mouseMove(KSMakePoint(150, 300));
    EXPECT_EQ(box->displacement().x, -338.0f) << "turning back moves it at once";
    // The pointer rests for half a second before the button is released, so there is no speed left
    // to throw the view with; the 120 frames afterwards would reveal any drift.
    frames(30);
    menu.buttonUp(msLeft, KSMakePoint(150, 300));
    frames(120);
    EXPECT_EQ(box->displacement().x, -338.0f) << "a pointer that rested throws nothing";

    // The left arrow held slides the view right until its end; a click nudges it.
    const KSPoint left = KSMakePoint(44, 322);
    menu.mouseMove(left);
    menu.buttonDown(msLeft, left);
    frames(60);
    EXPECT_NEAR(box->displacement().x, -338.0f + 120.0f, 3.0f) << "120 pixels a second";
    // From about -218 to 388 is some 606 pixels, or a little over 5 s at this speed. The 10 s run
    // here are ample and show that the view does not go past its end.
    frames(600);
    EXPECT_EQ(box->displacement().x, 388.0f);
    menu.buttonUp(msLeft, left);
    EXPECT_FALSE(box->sliding());

    const KSPoint right = KSMakePoint(980, 322);
    menu.mouseMove(right);
    menu.buttonDown(msLeft, right);
    // Pressed and released with no frame in between, so whatever movement follows is the nudge of
    // a click and not a slide.
    menu.buttonUp(msLeft, right);
    frames(60);
    EXPECT_LT(box->displacement().x, 388.0f) << "a click on the right arrow nudges the view left";
    EXPECT_GT(box->displacement().x, 388.0f - 40.0f);
    menu.mouseMove(right);
    menu.buttonDown(msLeft, right);
    // 15 s, where the whole way of 776 pixels takes about 6.5 s at 120 pixels a second.
    frames(900);
    EXPECT_EQ(box->displacement().x, -388.0f) << "held, it stops at the right end";
    menu.mouseMove(KSMakePoint(500, 300)); // leaving the arrow stops the slide too
    EXPECT_FALSE(box->sliding());
}

// Calls the operation by name, as a handler would, and counts the children of the sandbox to tell
// a replaced copy from an added one.
TEST_F(HouseTest, AddItemPutsOneCopyOfAnUpgradeIntoTheSandbox) {
    player("");
    MainMenuScene& menu = house();
    DisplayObject* sandbox = at(menu, "sandbox");
    ASSERT_NE(sandbox, nullptr);
    const std::size_t before = sandbox->children().size();
    // Called twice with the same argument: the number of children may grow by one only.
    menu.callOperation("addItem:", HandlerArg{"upgrade5", nullptr});
    menu.callOperation("addItem:", HandlerArg{"upgrade5", nullptr});
    EXPECT_EQ(sandbox->children().size(), before + 1) << "the second copy replaces the first";
    ASSERT_NE(sandbox->getChildByName("upgrade5"), nullptr);
    EXPECT_EQ(sandbox->getChildByName("upgrade5")->children().size(), 1u) << "its picture";
    menu.addItem("upgrade99"); // no such file: an empty object, nothing replaced
    // One more than after upgrade5: the unknown upgrade still gets an object of its own, and the
    // earlier copy stays in place.
    EXPECT_EQ(sandbox->children().size(), before + 2);
}
