// The house page and its shop through the real game and its driver, as a player uses them: buying with
// exact money and one coin short, requirements and their tooltips, the panel of the set on offer, the
// pictures that replace each other from visit to visit, the first upgrade due after the first win, the
// money key, the finished house and its closing popup, and the view scrolled by dragging and by the
// arrows. The shipped shop tables are used (see docs/economy.md). Screenshots of the cottage, a house
// half built, the finished house, a purchase popup and a tooltip go to the build's "shots" folder.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BoardView.h"
#include "DriveSession.h"
#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "support/TestSupport.h"

namespace {

// "<string>upgradeN</string>" for every upgrade of the given sets and of the given single numbers.
std::string items(std::initializer_list<int> sets, std::initializer_list<int> singles = {}) {
    std::string out;
    for (int s : sets) {
        for (int i = 4 * s - 3; i <= 4 * s; ++i) {
            out += "<string>upgrade" + std::to_string(i) + "</string>";
        }
    }
    for (int i : singles) {
        out += "<string>upgrade" + std::to_string(i) + "</string>";
    }
    return out;
}

// A players' file with one player, Ann, whose record holds `entries` besides her name. The house's
// first-visit tutorial counts as seen unless `tutorial_seen` is false.
void writePlayer(const TempDir& home, const std::string& entries, bool tutorial_seen = true) {
    KSCreateDirectories(home.file("Quillmoor"));
    const std::string seen =
        tutorial_seen ? "<key>tutorials</key><dict><key>meta</key><integer>1</integer></dict>" : "";
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                             "<key>users</key><array><dict><key>name</key><string>Ann</string>" +
                             seen + entries +
                             "</dict></array>\n<key>selected_user_idx</key><string>0</string>\n</dict>\n"
                             "</plist>\n";
    ASSERT_EQ(KSWriteFileAtomically(home.file("Quillmoor/users.xml"), text), "");
}

// Ann's record as the game saved it.
PlistDictionaryRef saved(const TempDir& home) {
    PlistDictionaryRef file = PropertyList::readDictionary(home.file("Quillmoor/users.xml"));
    const PlistArrayRef& users = file ? file->get("users").asArray() : nullptr;
    return users && !users->empty() ? users->at(0).asDictionary() : nullptr;
}

// The real game under the driver, with helpers for the house page.
class Game {
public:
    explicit Game(const TempDir& home) : drive(QM_STAGE_DIR, home.path()) {
        KSCreateDirectories(QM_SHOTS_DIR);
        drive.send("key escape"); // past the splash
        drive.send("wait 0.6");
    }

    std::string scene() { return drive.ask("scene"); }
    std::string state() { return field(scene(), "state"); }
    std::string popup() { return field(scene(), "popup"); }
    std::string get(const std::string& name, const std::string& key) {
        return field(drive.ask("get @" + name), key);
    }
    void click(const std::string& name, float wait = 0.6f) {
        drive.send("click @" + name);
        drive.send("wait " + std::to_string(wait));
    }
    void key(const std::string& name, float wait = 0.3f) {
        drive.send("key " + name);
        drive.send("wait " + std::to_string(wait));
    }
    // The house page from the start page.
    void openHouse() {
        click("house_button", 0.8f);
        ASSERT_EQ(state(), quoted("building"));
    }
    // The shop entry's buy button, then the popup's "Build it!" (or, when the button does not open the
    // popup, nothing more).
    void buy(int upgrade) {
        click("upgrade" + std::to_string(upgrade) + "u/b", 0.5f);
        if (state() == quoted("upgrade_popup")) {
            click("upgrade_buy_button", 1.2f);
        }
        drive.send("move 1020 4"); // the pointer off the shop: no preview stays
        drive.send("wait 0.5");
    }
    // Ann's money as the page shows it.
    std::string coins() { return get("tokens_count", "text"); }
    // The picture's state in the house view: "visible" when built, "hidden" when not (or replaced).
    std::string picture(int upgrade) { return get("upgrade" + std::to_string(upgrade), "state"); }
    float displacement() {
        float x = 0, y = 0;
        const std::string value = get("scene_container", "displacement");
        EXPECT_EQ(std::sscanf(value.c_str(), "[%f, %f]", &x, &y), 2) << value;
        return x;
    }
    void shot(const std::string& name, bool pointer_away = true) {
        if (pointer_away) {
            drive.send("move 1020 4"); // no button lit up by the pointer
            drive.send("wait 0.3");
        }
        const std::string answer = drive.ask("shot " + std::string(QM_SHOTS_DIR) + "/" + name + ".png");
        EXPECT_EQ(field(answer, "width"), "1024") << name;
    }

    DriveSession drive;
};

} // namespace

TEST(House, ExactMoneyBuysAndLeavesNothingOneCoinShortBuysNothing) {
    // The door costs 8, the walls 10: with 18 coins both are bought and nothing is left; with 17 the
    // walls are one coin short after the door.
    struct Case {
        int coins;
        bool walls_bought;
        const char* left;
    };
    for (const Case& c : {Case{18, true, "0"}, Case{17, false, "9"}}) {
        SCOPED_TRACE(std::to_string(c.coins) + " coins");
        TempDir home;
        writePlayer(home, "<key>tokens</key><integer>" + std::to_string(c.coins) +
                              "</integer><key>last_level</key><integer>2</integer>");
        Game game(home);
        game.openHouse();
        EXPECT_EQ(game.coins(), quoted(std::to_string(c.coins)));
        EXPECT_EQ(game.get("upgrade1u/price", "text"), quoted("8"));

        game.click("upgrade1u/b", 0.5f);
        EXPECT_EQ(game.state(), quoted("upgrade_popup"));
        EXPECT_EQ(game.get("upgrade_popup_content/price", "text"), quoted("8"));
        if (c.walls_bought) {
            game.shot("house_popup");
        }
        game.click("upgrade_buy_button", 1.2f);
        EXPECT_EQ(game.state(), quoted("building"));
        EXPECT_EQ(game.picture(1), quoted("visible"));
        EXPECT_EQ(game.get("upgrade1u/check", "visible"), "true");

        EXPECT_EQ(game.get("upgrade2u/b", "enabled"), c.walls_bought ? "true" : "false");
        EXPECT_EQ(game.get("upgrade2u/highlight", "visible"), c.walls_bought ? "true" : "false");
        game.buy(2);
        EXPECT_EQ(game.state(), quoted("building")) << "a disabled button opens no popup";
        EXPECT_EQ(game.picture(2), quoted(c.walls_bought ? "visible" : "hidden"));
        EXPECT_EQ(game.coins(), quoted(c.left));
        EXPECT_EQ(game.drive.finish(), 0);

        PlistDictionaryRef ann = saved(home);
        ASSERT_TRUE(ann);
        EXPECT_EQ(ann->get("tokens").description(), c.left) << "the players' file is written at once";
    }
}

TEST(House, TheRoofWaitsForTheWallsAndTheTooltipSaysSo) {
    TempDir home;
    writePlayer(home, "<key>tokens</key><integer>30</integer><key>last_level</key><integer>3</integer>");
    Game game(home);
    game.openHouse();
    EXPECT_EQ(game.get("upgrade3u/b", "enabled"), "false")
        << "the roof (14) is affordable but needs the walls";
    EXPECT_EQ(game.get("upgrade3u/tooltip/requirements", "text"), quoted("First you need: Mended walls"));
    EXPECT_EQ(game.get("upgrade3u/tooltip/price", "text"), quoted("Price: 14 coins"));
    EXPECT_EQ(game.get("upgrade3u/tooltip/name", "text"), quoted("A new thatched roof"));

    // Pointing at the entry shows its tooltip and the roof where it will go.
    game.drive.send("move @upgrade3u");
    game.drive.send("wait 1.5");
    EXPECT_EQ(game.picture(3), quoted("preview"));
    EXPECT_EQ(game.get("upgrade3t", "state"), quoted("visible"));
    game.shot("house_tooltip", false);
    game.drive.send("move 1020 4");
    game.drive.send("wait 0.5");
    EXPECT_EQ(game.picture(3), quoted("hidden")) << "the preview goes with the pointer";

    game.buy(3);
    EXPECT_EQ(game.coins(), quoted("30")) << "nothing bought";
    game.buy(2);
    EXPECT_EQ(game.coins(), quoted("20"));
    EXPECT_EQ(game.get("upgrade3u/b", "enabled"), "true") << "the walls stand: the roof can go on";
    game.buy(3);
    EXPECT_EQ(game.coins(), quoted("6"));
    EXPECT_EQ(game.picture(3), quoted("visible"));
    EXPECT_EQ(game.picture(0), quoted("hidden")) << "the rebuilt cottage replaces the old one";
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(House, TheShopOffersTheSetAfterTheHighestCompleteOne) {
    struct Case {
        const char* why;
        std::string owned;
        const char* on_panel;
        const char* heading;
    };
    for (const Case& c :
         {Case{"nothing built", "", "upgrade1u", "shop.set1.count"},
          Case{"sets 1 to 4 complete, not 5", items({1, 2, 3, 4}), "upgrade17u", "shop.set5.count"},
          Case{"sets 1, 2 and 5 complete", items({1, 2, 5}), "upgrade21u", "shop.set6.count"}}) {
        SCOPED_TRACE(c.why);
        TempDir home;
        writePlayer(home, "<key>last_level</key><integer>9</integer><key>items</key><array>" + c.owned +
                              "</array>");
        Game game(home);
        game.openHouse();
        EXPECT_EQ(game.get(std::string("current_upgrade_set/") + c.on_panel, "visible"), "true");
        EXPECT_EQ(game.get("current_upgrade_set/set_count", "text"), quoted(c.heading));
        EXPECT_EQ(game.drive.finish(), 0);
    }
}

TEST(House, PicturesOfOnePlaceReplaceEachOtherOnEveryVisit) {
    // The second storey replaces the rebuilt cottage, and the wing and tower replace the second storey;
    // what the house shows is the same after the player leaves the page and comes back.
    TempDir home;
    writePlayer(home, "<key>tokens</key><integer>600</integer><key>last_level</key><integer>30</integer>"
                      "<key>items</key><array>" +
                          items({1, 2, 3, 4}) + "</array>");
    Game game(home);
    game.openHouse();
    const auto places = [&game] {
        return game.picture(0) + " " + game.picture(3) + " " + game.picture(17) + " " + game.picture(19);
    };
    EXPECT_EQ(places(), R"("hidden" "visible" "hidden" "hidden")");
    game.shot("house_half_built");
    for (const auto& [upgrade, shown] : {std::pair{17, R"("hidden" "hidden" "visible" "hidden")"},
                                         std::pair{19, R"("hidden" "hidden" "hidden" "visible")"}}) {
        SCOPED_TRACE("upgrade" + std::to_string(upgrade));
        game.buy(upgrade);
        EXPECT_EQ(places(), shown);
        game.click("building_back_button");
        game.openHouse();
        EXPECT_EQ(places(), shown) << "the next visit";
        EXPECT_EQ(game.get("upgrade3b", "state"), quoted("hidden")) << "no marker over a replaced picture";
    }
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(House, TheFirstWinSendsThePlayerToBuildTheDoorBeforePlayingOn) {
    // A new player who allows themselves the cheats wins the first level at once (every plate gone), so
    // the level pays nothing; F6 gives the money for the door.
    TempDir home;
    writePlayer(home, "<key>cheats_enabled</key><true/>", false);
    Game game(home);
    game.click("play_button");
    EXPECT_EQ(game.get("start_game_button", "enabled"), "true") << "level 1 is open to a new player";
    EXPECT_EQ(game.get("first_item_hint", "visible"), "false");
    game.click("start_game_button", 1.0f);
    if (game.popup() == quoted("data/partials/tutorial/basics.xml")) {
        game.click("tutorial_close", 0.8f);
    }
    game.key("w", 0.1f);
    std::optional<BoardView> view;
    for (int i = 0; i < 100 && !(view && view->idle); ++i) {
        game.drive.send("wait 0.1");
        view = BoardView::parse(game.drive.ask("board"));
    }
    ASSERT_TRUE(view && view->idle);
    const std::optional<BoardView::Move> move = view->bestMove();
    ASSERT_TRUE(move);
    game.drive.send("click " + view->point(move->from));
    game.drive.send("click " + view->point(move->to));
    game.drive.send("wait 3");
    ASSERT_EQ(game.popup(), quoted("data/partials/game/win.xml"));
    game.click("win_close", 1.0f);
    ASSERT_EQ(game.state(), quoted("building")) << "a won level leads to the house";
    EXPECT_EQ(game.popup(), quoted("data/partials/tutorial/meta.xml")) << "the house explains itself once";
    game.shot("house_tutorial");
    game.click("tutorial_close");
    game.shot("house_cottage");
    EXPECT_EQ(game.picture(0), quoted("visible"));
    EXPECT_EQ(game.picture(1), quoted("hidden"));

    // The map waits for the door.
    game.click("building_back_button");
    game.click("play_button");
    EXPECT_EQ(game.get("start_game_button", "enabled"), "false");
    EXPECT_EQ(game.get("first_item_hint", "visible"), "true");
    game.shot("house_map_waits");
    game.click("map_back_button");
    game.openHouse();
    const std::string won = game.coins(); // what the cheated win paid: its time bonus
    game.key("f6");
    EXPECT_EQ(game.coins(), quoted(std::to_string(std::stoi(won.substr(1)) + 100)));
    game.buy(1);
    EXPECT_EQ(game.picture(1), quoted("visible"));
    game.click("building_back_button");
    game.click("play_button");
    EXPECT_EQ(game.get("start_game_button", "enabled"), "true") << "the door built, the way on is open";
    EXPECT_EQ(game.get("first_item_hint", "visible"), "false");
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(House, F6GivesMoneyOnlyToAPlayerWithCheats) {
    struct Case {
        const char* cheats;
        const char* coins_after;
    };
    for (const Case& c : {Case{"", "5"}, Case{"<key>cheats_enabled</key><false/>", "5"},
                          Case{"<key>cheats_enabled</key><true/>", "105"}}) {
        SCOPED_TRACE(c.cheats);
        TempDir home;
        writePlayer(home, std::string(c.cheats) + "<key>tokens</key><integer>5</integer>");
        Game game(home);
        game.openHouse();
        EXPECT_EQ(game.get("upgrade1u/b", "enabled"), "false");
        game.key("f6");
        EXPECT_EQ(game.coins(), quoted(c.coins_after));
        EXPECT_EQ(game.get("upgrade1u/b", "enabled"), std::string(c.coins_after) == "5" ? "false" : "true")
            << "the shop follows the money";
        game.key("f5");
        EXPECT_EQ(game.drive.finish(), 0);
        EXPECT_EQ(saved(home)->get("tokens").description(), c.coins_after);
    }
}

TEST(House, TheLastUpgradeFinishesTheHouseAndIsCelebrated) {
    TempDir home;
    writePlayer(home, "<key>tokens</key><integer>330</integer><key>last_level</key><integer>58</integer>"
                      "<key>items</key><array>" +
                          items({1, 2, 3, 4, 5}, {21, 22, 23}) + "</array>");
    Game game(home);
    game.openHouse();
    EXPECT_EQ(game.get("upgrade24u/b", "enabled"), "true");
    game.buy(24);
    EXPECT_EQ(game.popup(), quoted("data/partials/main/quillhouse_complete_popup.xml"));
    EXPECT_EQ(game.coins(), quoted("0"));
    game.shot("house_complete_popup");
    game.key("escape", 0.8f);
    EXPECT_EQ(game.popup(), "null");
    EXPECT_EQ(game.state(), quoted("building"));
    for (int i = 1; i <= 24; ++i) {
        const bool replaced = i == 3 || i == 17;
        EXPECT_EQ(game.picture(i), quoted(replaced ? "hidden" : "visible")) << "upgrade" << i;
    }
    game.shot("house_finished");
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(House, DraggingAndTheArrowsScrollTheHouseAndStopAtItsEnds) {
    TempDir home;
    writePlayer(home, "<key>last_level</key><integer>60</integer><key>items</key><array>" +
                          items({1, 2, 3, 4, 5, 6}) + "</array>");
    Game game(home);
    game.openHouse();
    EXPECT_EQ(game.displacement(), 0.0f) << "the page opens on the house";

    // A slow drag to the left follows the pointer and is held at the view's end.
    game.drive.send("drag 700 300 100 300");
    game.drive.send("wait 2");
    const float right_end = game.displacement();
    EXPECT_LT(right_end, -300.0f);
    game.drive.send("drag 300 300 200 300");
    game.drive.send("wait 2");
    EXPECT_EQ(game.displacement(), right_end) << "held at the end";
    game.shot("house_finished_right");

    // Held down, the left arrow slides the view back, 120 pixels a second, to its other end.
    game.drive.send("press @house_left_button");
    game.drive.send("wait 1");
    EXPECT_EQ(game.get("scene_container", "sliding"), "true");
    const float after_a_second = game.displacement();
    EXPECT_NEAR(after_a_second - right_end, 120.0f, 4.0f);
    game.drive.send("wait 10");
    const float left_end = game.displacement();
    EXPECT_GT(left_end, 300.0f);
    game.drive.send("release @house_left_button");
    game.drive.send("wait 0.5");
    EXPECT_EQ(game.get("scene_container", "sliding"), "false");
    EXPECT_EQ(game.displacement(), left_end) << "held at the end";
    game.shot("house_finished_left");

    // A click on the right arrow nudges the view a little the other way, and settles.
    game.click("house_right_button", 1.0f);
    const float nudged = game.displacement();
    EXPECT_LT(nudged, left_end);
    EXPECT_GT(nudged, left_end - 40.0f);
    game.drive.send("wait 1");
    EXPECT_EQ(game.displacement(), nudged) << "the nudge has come to rest";
    EXPECT_EQ(game.drive.finish(), 0);
}
