// The start-up screens and the main menu through the real game and its driver, as a player uses them:
// the splash, the first player's name, players added, chosen and deleted, the level map, the challenge,
// the settings, leaving, and what the game makes of a damaged players' file or level list. Screenshots of
// every page and popup go to the build's "shots" folder.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <pwd.h>
#include <unistd.h>

#include "BoardView.h"
#include "DriveSession.h"
#include "PrivateRoot.h"
#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "support/TestSupport.h"

namespace {

// Runs scripted sessions against the game: a test fills a temporary home folder, starts Game on
// it, sends input through its DriveSession and compares the text answers with what the player
// should see. Answers are kept as raw JSON text, so strings are compared through quoted() and
// numbers, true, false and null as bare words. Input needs a wait before the next check, which the
// Game helpers mostly add themselves. What was saved is read from users.xml in the home folder
// once finish() has ended the game. A test can start a second Game on the same folder to see what
// survives a restart, or use a PrivateRoot to change the game's data.
std::string shot(const std::string& name) {
    return std::string(QM_SHOTS_DIR) + "/" + name + ".png";
}

// The computer's user name as the first-name page proposes it (the field takes 16 characters).
std::string systemUserName() {
    // getpwuid returns null for a user id without an account entry; the name is then empty, and
    // substr(0, 16) of an empty string is still valid.
    const passwd* entry = ::getpwuid(::getuid());
    std::string name = entry ? entry->pw_name : "";
    return name.substr(0, 16);
}

// A players' file: one <dict> per player (the keys inside given as property-list text), the first one
// selected.
void writeUsers(const TempDir& home, const std::vector<std::string>& players) {
    // The folder has to be made here because the game has not run in this home yet.
    KSCreateDirectories(home.file("Quillmoor"));
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                       "version=\"1.0\">\n<dict>\n<key>users</key><array>\n";
    // The player text goes in unescaped, so callers pass complete key and value pairs and must
    // escape any XML characters themselves.
    for (const std::string& player : players) {
        text += "<dict>" + player + "</dict>\n";
    }
    text += "</array>\n<key>selected_user_idx</key><string>0</string>\n</dict>\n</plist>\n";
    // An empty result means the write succeeded. A failed ASSERT leaves this helper only, and the
    // calling test goes on.
    ASSERT_EQ(KSWriteFileAtomically(home.file("Quillmoor/users.xml"), text), "");
}

// Reads the file afresh on each call and gives null when it cannot be read, so callers assert the
// result before using it. The tests call it after finish(), since some settings are written only
// as the game ends.
PlistArrayRef savedUsers(const TempDir& home) {
    PlistDictionaryRef file = PropertyList::readDictionary(home.file("Quillmoor/users.xml"));
    return file ? file->get("users").asArray() : nullptr;
}

// The real game under the driver, started from a game root, with helpers for the menu.
class Game {
public:
    // The session starts with this object, so a players' file or an altered game root has to be
    // ready before it is made. Declare the TempDir and PrivateRoot first: locals are destroyed in
    // reverse order, so the folders then outlive the game.
    explicit Game(const TempDir& home, const std::string& root = QM_STAGE_DIR) : drive(root, home.path()) {
        KSCreateDirectories(QM_SHOTS_DIR);
    }

    // A key skips the splash; the menu opens once the splash has gone dark.
    void skipSplash() {
        drive.send("key escape");
        // The splash needs 0.4 s to go dark, so 0.6 s leaves a margin before the menu is
        // questioned.
        drive.send("wait 0.6");
    }
    std::string scene() { return drive.ask("scene"); }
    // The value keeps its JSON form: a page comes back as "users" with the quotes, which is why
    // tests compare with quoted("users"), while an absent popup is the bare word null.
    std::string state() { return field(scene(), "state"); }
    std::string popup() { return field(scene(), "popup"); }
    // Gives one property of a named item as the driver prints it, for example true, 0.000000 or a
    // quoted text. A slash in the name reaches an item inside another, as in lb0/level_selection.
    std::string get(const std::string& name, const std::string& key) {
        return field(drive.ask("get @" + name), key);
    }
    std::string settings(const std::string& key) { return field(drive.ask("settings"), key); }
    // The default wait lets a page or popup change finish before the next question. Tests pass
    // about 1 s where a level is loaded or left, and 0.1 s where only a value on the same page
    // changes.
    void click(const std::string& name, float wait = 0.6f) {
        drive.send("click @" + name);
        drive.send("wait " + std::to_string(wait));
    }
    void key(const std::string& name, float wait = 0.6f) {
        drive.send("key " + name);
        drive.send("wait " + std::to_string(wait));
    }
    void picture(const std::string& name) {
        drive.send("move 1020 4"); // no button lit up by the pointer
        drive.send("wait 0.1");
        // The pointer has been moved away by now, so a picture that needs a hover effect cannot be
        // taken with this helper. A wrong width fails the test but lets it continue.
        EXPECT_EQ(field(drive.ask("shot " + shot(name)), "width"), "1024") << name;
    }
    // Clears a text field that has the focus and types a name into it.
    void typeName(const std::string& name) {
        // Twenty presses are more than the 16 characters the field can hold, so whatever was
        // proposed or typed before is gone.
        for (int i = 0; i < 20; ++i) {
            drive.send("key backspace");
        }
        drive.send("type " + name);
    }
    // Clicks the list entry of a player (entries are one line each, in file order).
    void choosePlayer(int index) {
        // The entries are reached by coordinates worked out from the position of the whole list,
        // which the driver gives as text such as [100, 200].
        const std::string position = field(drive.ask("get @userlist"), "position");
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(position.c_str(), "[%f, %f]", &x, &y), 2) << position;
        // Rows are 34 high and 17 is half a row, so the click lands in the middle of one: index 0
        // gives y + 17 and index 1 gives y + 51. The 40 moves it in from the left edge.
        drive.send("click " + std::to_string(x + 40) + " " + std::to_string(y + 17 + 34 * index));
        drive.send("wait 0.2");
    }

    DriveSession drive;
};

std::uint32_t pixelOf(SDL_Surface* s, int x, int y) {
    // Rows are pitch bytes apart, which can be more than width times pixel size because of
    // padding. Nothing checks x and y, so the caller must keep them inside the picture.
    auto* row = static_cast<std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 raw = 0;
    // Copies just the bytes of one pixel, so pictures with three or four bytes per pixel both work
    // and an unaligned address does no harm.
    std::memcpy(&raw, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    // Packs the colour as 0xRRGGBB whatever the picture's own format: red 18, green 52 and blue 86
    // give 0x123456. Alpha is dropped, so two pixels that differ only in alpha compare equal.
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

} // namespace

TEST(Menu, AClickSkipsTheSplashAndTheFirstStartAsksForANameProposingTheSystemUserName) {
    TempDir home;
    Game game(home);
    // Comparing the whole answer also proves that no popup is open and none is queued.
    EXPECT_EQ(game.scene(), R"({"class": "SplashScene", "state": "visible", "popup": null, "queue": []})");
    game.drive.send("wait 1.5");
    game.picture("splash");
    game.drive.send("click 500 400");
    game.drive.send("wait 0.5");
    EXPECT_EQ(game.scene(),
              R"({"class": "MainMenuScene", "state": "add_first_user", "popup": null, "queue": []})")
        << "the splash goes dark in 0.4 s and the menu follows";
    EXPECT_EQ(game.get("first_username_input", "text"), quoted(systemUserName()));
    game.picture("menu_first_user");

    // Nothing is typed first, so Return accepts the proposed name as it stands.
    game.key("return");
    EXPECT_EQ(game.state(), quoted("default"));
    EXPECT_EQ(game.get("welcome_text", "text"), quoted("Welcome, " + systemUserName() + "!"));
    EXPECT_EQ(game.get("current_level", "text"), quoted("Current level: 1"));
    EXPECT_EQ(game.get("best_endless_score", "text"), quoted("menu.best_score_none"))
        << "the screen file's text, shown as 'none yet'";
    game.picture("menu_start");
    // The game has to end before the file is read; zero also shows that it ended normally.
    EXPECT_EQ(game.drive.finish(), 0);

    // The new player holds the window and sound settings of that start.
    PlistArrayRef users = savedUsers(home);
    ASSERT_TRUE(users);
    ASSERT_EQ(users->size(), 1u);
    const PlistDictionaryRef& player = users->at(0).asDictionary();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->get("name").stringValue(), systemUserName());
    // Only the presence of these keys is checked, because their values depend on the settings the
    // game started with.
    for (const char* key : {"last_level", "fullscreen", "sound_volume", "music_volume", "sound_mute"}) {
        EXPECT_TRUE(player->contains(key)) << key;
    }
}

TEST(Menu, PlayersAreAddedUnderNamesOfAnyScriptUpToSevenAndATakenNameIsRefused) {
    TempDir home;
    Game game(home);
    game.skipSplash();
    game.typeName("Ann");
    game.key("return");
    // Ann is the first of the seven players, so the table below has to add exactly six more for
    // the limit to be reached.
    game.click("players_button");
    EXPECT_EQ(game.state(), quoted("users"));

    struct Case {
        std::string typed;
        std::string name; // the player's name, or empty when the name is refused as taken
    };
    const Case cases[] = {
        {"Bob", "Bob"},     {"Bob", ""}, // taken: the popup says so
        {"bob", "bob"},                  // another letter case is another name
        {"Ca t ", "Cat"},                // the field takes no spaces
        {"Юлия", "Юлия"},                // letters of any script
        {"Zoë李", "Zoë李"}, {"abcdefghijklmnopqrst", "abcdefghijklmnop"}, // the field takes 16 characters
    };
    // Each round starts and ends on the players' page. The order matters, because the second Bob
    // is taken only once the first has been added.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        game.click("add_user_button");
        ASSERT_EQ(game.state(), quoted("add_user"));
        // The field is cleared first, so the case does not depend on what it held when the page
        // opened.
        game.typeName(c.typed);
        game.key("return");
        if (c.name.empty()) {
            EXPECT_EQ(game.popup(), quoted("data/partials/main/user_exists_popup.xml"));
            game.picture("menu_user_exists_popup");
            // Closing the popup leads back to the name page and not to the list, so this branch
            // also needs Cancel before the next round can press the add button.
            game.click("user_exists_ok");
            EXPECT_EQ(game.popup(), "null");
            EXPECT_EQ(game.state(), quoted("add_user")) << "the name can be changed";
            game.click("add_user_cancel");
        } else {
            EXPECT_EQ(game.state(), quoted("users"));
            EXPECT_EQ(field(game.drive.ask("user"), "name"), quoted(c.name));
        }
    }
    EXPECT_EQ(game.get("add_user_button", "enabled"), "false") << "seven players: no more";
    game.picture("menu_players");
    // Clicking the disabled button must do nothing: the state stays on the players' page and no
    // name page opens.
    game.drive.send("click @add_user_button");
    EXPECT_EQ(game.state(), quoted("users"));
    EXPECT_EQ(game.drive.finish(), 0);

    PlistArrayRef users = savedUsers(home);
    ASSERT_TRUE(users);
    std::vector<std::string> names;
    for (const PlistValue& user : *users) {
        names.push_back(user.asDictionary()->get("name").stringValue());
    }
    // The comparison is ordered, so it also proves that players are saved in the order they were
    // added and that the refused Bob left no entry.
    EXPECT_EQ(names,
              (std::vector<std::string>{"Ann", "Bob", "bob", "Cat", "Юлия", "Zoë李", "abcdefghijklmnop"}));
}

TEST(Menu, ChoosingAPlayerBringsTheirWindowAndSoundAndDeletingDownToNoneAsksForAName) {
    TempDir home;
    // The two players differ in each setting given here, so any value tells whose it is. The
    // volumes 0.25, 0.5, 0.75 and 0.125 are exact in binary and print to six decimals without
    // rounding.
    writeUsers(home, {"<key>name</key><string>Ann</string><key>fullscreen</key><true/>"
                      "<key>sound_volume</key><real>0.25</real><key>music_volume</key><real>0.5</real>",
                      "<key>name</key><string>Bob</string><key>fullscreen</key><false/>"
                      "<key>sound_volume</key><real>0.75</real><key>music_volume</key><real>0.125</real>"});
    Game game(home);
    game.skipSplash();
    EXPECT_EQ(game.get("welcome_text", "text"), quoted("Welcome, Ann!"));
    EXPECT_EQ(
        game.drive.ask("settings"),
        R"({"fullscreen": true, "window": [1024, 768], "sound_volume": 0.250000, "music_volume": 0.500000, "muted": false})");

    game.click("players_button");
    // Choosing takes effect at once: the greeting and settings are read while the players' page is
    // still open.
    game.choosePlayer(1);
    EXPECT_EQ(game.get("welcome_text", "text"), quoted("Welcome, Bob!"));
    EXPECT_EQ(
        game.drive.ask("settings"),
        R"({"fullscreen": false, "window": [1024, 768], "sound_volume": 0.750000, "music_volume": 0.125000, "muted": false})");
    // Going back to Ann shows that her settings were not overwritten while Bob's were in force.
    game.choosePlayer(0);
    EXPECT_EQ(game.settings("fullscreen"), "true");
    EXPECT_EQ(game.settings("sound_volume"), "0.250000");

    // The popup is answered twice, first with keep and then with confirm, so a popup that deleted
    // on opening would be caught by the check between them.
    game.click("delete_user_button");
    EXPECT_EQ(game.popup(), quoted("data/partials/main/delete_user_popup.xml"));
    game.picture("menu_delete_user_popup");
    game.click("delete_user_keep");
    EXPECT_EQ(field(game.drive.ask("user"), "name"), quoted("Ann")) << "kept";
    game.click("delete_user_button");
    game.click("delete_user_confirm");
    EXPECT_EQ(game.state(), quoted("users"));
    EXPECT_EQ(field(game.drive.ask("user"), "name"), quoted("Bob")) << "the first player left is chosen";
    EXPECT_EQ(game.settings("fullscreen"), "false") << "with Bob's window";
    game.click("delete_user_button");
    game.click("delete_user_confirm");
    EXPECT_EQ(game.state(), quoted("add_first_user"));
    EXPECT_EQ(game.drive.ask("user"), "null");
    // The page proposes the system name again, just as on a first start.
    EXPECT_EQ(game.get("first_username_input", "text"), quoted(systemUserName()));
    EXPECT_EQ(game.drive.finish(), 0);
    // The file must still exist and hold an empty list; a missing file would fail here and not
    // pass as having no players.
    ASSERT_TRUE(savedUsers(home));
    EXPECT_EQ(savedUsers(home)->size(), 0u);
}

TEST(Menu, ANewPlayersMapOpensTheFirstLevelAndAWonLevelOpensTheNext) {
    TempDir home;
    {
        // The first session lives in its own block, so it is over before the file is edited and a
        // second game starts on the same home.
        Game game(home);
        game.skipSplash();
        game.typeName("Pat");
        game.key("return");
        game.click("play_button");
        EXPECT_EQ(game.state(), quoted("map"));
        EXPECT_EQ(game.get("lb0", "enabled"), "true");
        // These stops sample the locked range: the one right after the open stop, two in the
        // middle and the last one on the map.
        for (const char* locked : {"lb1", "lb9", "lb10", "lb59"}) {
            EXPECT_EQ(game.get(locked, "enabled"), "false") << locked;
        }
        EXPECT_EQ(game.get("lb0/level_selection", "visible"), "true");
        EXPECT_EQ(game.get("level_name", "text"), quoted("1"));
        EXPECT_EQ(game.get("best_time", "text"), quoted("-:-"));
        game.picture("menu_map");
        game.drive.send("click @start_game_button");
        EXPECT_EQ(field(game.scene(), "class"), quoted("GameScene"));
        EXPECT_EQ(game.get("level_name", "text"), quoted("1")) << "level 02, the first of the list";
        EXPECT_EQ(game.drive.finish(), 0);
    }

    // The player allows themselves the plate cheat by editing the players' file, as the game's notes say.
    std::string text = KSReadFile(home.file("Quillmoor/users.xml")).value_or("");
    // The home has a single player, so the first name key is theirs. Inserting in front of it puts
    // the new pair inside that player's dict and keeps keys and values alternating.
    const std::size_t at = text.find("<key>name</key>");
    ASSERT_NE(at, std::string::npos) << text;
    text.insert(at, "<key>cheats_enabled</key><true/>");
    ASSERT_EQ(KSWriteFileAtomically(home.file("Quillmoor/users.xml"), text), "");

    Game game(home);
    game.skipSplash();
    game.click("play_button");
    game.click("start_game_button", 1.0f);
    // The tutorial may or may not come up, so it is closed only when it is open; the key and
    // clicks that follow are meant for the board.
    if (game.popup() == quoted("data/partials/tutorial/basics.xml")) {
        game.click("tutorial_close", 0.8f);
    }
    game.key("w", 0.1f); // every plate gone: the next move wins
    std::optional<BoardView> view;
    // Asks every 0.1 s, for at most 100 rounds or about 10 s of waiting, until the board can be
    // parsed and reports that it is idle. A move read from a board still in motion could be out of
    // date when it is clicked.
    for (int i = 0; i < 100 && !(view && view->idle); ++i) {
        game.drive.send("wait 0.1");
        view = BoardView::parse(game.drive.ask("board"));
    }
    ASSERT_TRUE(view && view->idle);
    const std::optional<BoardView::Move> move = view->bestMove();
    ASSERT_TRUE(move);
    // A move takes two clicks, first on the cell it starts from and then on the target. Both
    // points come from the same snapshot of the board.
    game.drive.send("click " + view->point(move->from));
    game.drive.send("click " + view->point(move->to));
    // Leaves time for the move to play out and the win popup to appear.
    game.drive.send("wait 3");
    ASSERT_EQ(game.popup(), quoted("data/partials/game/win.xml"));
    game.click("win_close", 1.0f);
    EXPECT_EQ(
        game.scene(),
        R"({"class": "MainMenuScene", "state": "building", "popup": "data/partials/tutorial/meta.xml", "queue": []})")
        << "a won level leads to the house, which explains itself on the first arrival";
    game.click("tutorial_close");
    game.picture("menu_house");
    game.click("building_back_button");
    game.click("play_button");
    EXPECT_EQ(game.get("lb1", "enabled"), "true") << "the second level is open";
    EXPECT_EQ(game.get("lb2", "enabled"), "false");
    EXPECT_EQ(game.get("lb1/level_selection", "visible"), "true") << "and chosen";
    EXPECT_EQ(game.get("lb0/level_selection", "visible"), "false");
    EXPECT_EQ(game.get("level_name", "text"), quoted("2"));
    const bool gold = game.get("lb0/default/gold", "visible") == "true";
    const bool silver = game.get("lb0/default/silver", "visible") == "true";
    // Which medal is earned depends on how long the run took, so the test asks only that exactly
    // one of the two is shown.
    EXPECT_TRUE(gold != silver) << "one medal for the finished level";
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Menu, MedalsTimesAndTheChallengeFollowEachPlayersRecord) {
    // Gold times of the shipped levels: 02's is under 75 s, 03's is read from its file.
    PlistDictionaryRef level =
        PropertyList::readDictionary(std::string(QM_STAGE_DIR) + "/data/levels/03.plist.xml");
    ASSERT_TRUE(level);
    // Read from the level file so that the cases below stay right on both sides of the limit if a
    // designer changes it.
    const std::int64_t gold_03 = level->get("options").asDictionary()->get("gold_time").intValue();
    ASSERT_GT(gold_03, 0);
    // Builds one player's best_times for levels 02, 03 and 04, which are the map stops lb0, lb1
    // and lb2.
    auto times = [](std::int64_t t02, std::int64_t t03, std::int64_t t04) {
        return "<key>best_times</key><dict><key>data/levels/02.plist.xml</key><integer>" +
               std::to_string(t02) + "</integer><key>data/levels/03.plist.xml</key><integer>" +
               std::to_string(t03) + "</integer><key>data/levels/04.plist.xml</key><integer>" +
               std::to_string(t04) + "</integer></dict>";
    };
    const PlistArrayRef list = PropertyList::readArray(std::string(QM_STAGE_DIR) + "/data/levelset.xml");
    ASSERT_TRUE(list);
    const std::size_t listed = list->size();
    // The start page names the next level, or says that every level is won.
    auto current = [listed](std::size_t last) {
        // last_level counts the levels won, so the next one is last + 1: 29 wins show level 30.
        // Once the count reaches the length of the list there is no next level, and the other text
        // is expected.
        return last >= listed ? std::string("Every level won!") : KSFormat("Current level: %i", last + 1);
    };
    TempDir home;
    // The order here gives the index used by choosePlayer. Ann and Bob stand on either side of the
    // thirty wins that open the challenge, Cid and Dee have 59 and 60 wins, and Eve has won the
    // whole list.
    writeUsers(home,
               {"<key>name</key><string>Ann</string><key>last_level</key><integer>29</integer>" +
                    times(75, gold_03, 3725),
                "<key>name</key><string>Bob</string><key>last_level</key><integer>30</integer>" +
                    times(0, gold_03 + 1, 3600) + "<key>best_endless_score</key><integer>4321</integer>",
                "<key>name</key><string>Cid</string><key>last_level</key><integer>59</integer>",
                "<key>name</key><string>Dee</string><key>last_level</key><integer>60</integer>",
                "<key>name</key><string>Eve</string><key>last_level</key><integer>" + std::to_string(listed) +
                    "</integer>"});

    // Hours are dropped: 3725 s is 62 minutes and 5 seconds, shown as 02:05. For 3600 s both parts
    // are zero, and the table expects the same -:- as for no time at all.
    auto shown = [](std::int64_t t) { return KSFormat("%02d:%02d", t / 60 % 60, t % 60); };
    struct Case {
        int player;
        std::string current_level, challenge_open, score;
        std::string medal_02, medal_03;        // "gold", "silver" or "" for none
        std::string time_02, time_03, time_04; // the best time shown when the level is chosen
    };
    // Ann's 75 s on level 02 is not under the limit, so it earns silver, while a time equal to
    // gold_03 on level 03 still earns gold. Bob's gold_03 + 1 is one second too slow, and his time
    // of 0 on level 02 counts as no finish.
    const Case cases[] = {
        {0, current(29), "false", "menu.best_score_none", "silver", "gold", "01:15", shown(gold_03), "02:05"},
        {1, current(30), "true", "4321", "", "silver", "-:-", shown(gold_03 + 1), "-:-"},
        {2, current(59), "true", "menu.best_score_none", "", "", "-:-", "-:-", "-:-"},
        {3, current(60), "true", "menu.best_score_none", "", "", "-:-", "-:-", "-:-"},
    };
    Game game(home);
    game.skipSplash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current_level + " of player " + std::to_string(c.player));
        game.click("players_button");
        game.choosePlayer(c.player);
        game.click("users_back_button");
        EXPECT_EQ(game.get("current_level", "text"), quoted(c.current_level));
        EXPECT_EQ(game.get("best_endless_score", "text"), quoted(c.score));
        EXPECT_EQ(game.get("challenge_button", "enabled"), c.challenge_open);
        // The hint is the exact opposite of the button: shown while the challenge is locked and
        // hidden once it opens.
        EXPECT_EQ(game.get("challenge_button_container/tooltip/challenge_locked_hint", "visible"),
                  c.challenge_open == "true" ? "false" : "true");
        if (c.player == 0) {
            game.drive.send("move @challenge_button");
            game.drive.send("wait 0.2");
            // Taken directly and not with picture(), which would move the pointer off the button
            // and lose the tooltip.
            EXPECT_EQ(field(game.drive.ask("shot " + shot("menu_challenge_locked")), "width"), "1024");
        }
        game.click("play_button");
        // Both medal pictures are checked for each stop, so an empty medal means that neither may
        // be visible.
        for (const auto& [stop, medal] : {std::pair{"lb0", c.medal_02}, std::pair{"lb1", c.medal_03}}) {
            EXPECT_EQ(game.get(std::string(stop) + "/default/gold", "visible"),
                      medal == "gold" ? "true" : "false")
                << stop;
            EXPECT_EQ(game.get(std::string(stop) + "/default/silver", "visible"),
                      medal == "silver" ? "true" : "false")
                << stop;
        }
        EXPECT_EQ(game.get("lb2/default/gold", "visible"), "false") << "no medal without a finish";
        for (const auto& [stop, time] :
             {std::pair{"lb0", c.time_02}, std::pair{"lb1", c.time_03}, std::pair{"lb2", c.time_04}}) {
            // The label shows the time of the chosen stop, so each stop is clicked before it is
            // read. All these players have at least 29 wins, so the first three stops are open.
            game.click(stop, 0.1f);
            EXPECT_EQ(game.get("best_time", "text"), quoted(time)) << stop;
        }
        if (c.player == 0) {
            game.picture("menu_map_medals");
        }
        game.click("map_back_button");
    }
    // Every level of the list won: the start page and the map say the game is finished, the map keeps
    // the last level chosen (no stop without a level), and starting plays it again.
    game.click("players_button");
    game.choosePlayer(4);
    game.click("users_back_button");
    EXPECT_EQ(game.get("current_level", "text"), quoted("Every level won!"));
    // Worked out from the length of the list, since Eve's wins equal that length and a list
    // shorter than 30 could never open the challenge.
    EXPECT_EQ(game.get("challenge_button", "enabled"), listed >= 30 ? "true" : "false");
    game.click("play_button");
    // Stops count from 0 and levels from 1, so the last of 60 levels would sit on lb59.
    const std::string last_stop = "lb" + std::to_string(listed - 1);
    EXPECT_EQ(game.get(last_stop + "/level_selection", "visible"), "true");
    // Writing stop + 1 < listed skips the last stop and avoids listed - 1, which would wrap round
    // to a huge number for an empty list because the type is unsigned.
    for (std::size_t stop = 0; stop + 1 < listed; ++stop) {
        EXPECT_EQ(game.get("lb" + std::to_string(stop) + "/level_selection", "visible"), "false") << stop;
    }
    EXPECT_EQ(game.get("level_name", "text"), quoted(std::to_string(listed)));
    EXPECT_EQ(game.get("best_time", "text"), quoted("-:-"));
    EXPECT_EQ(game.get("all_levels_won_hint", "visible"), "true");
    game.picture("menu_map_all_won");
    game.click("start_game_button", 1.0f);
    EXPECT_EQ(field(game.scene(), "class"), quoted("GameScene"));
    EXPECT_EQ(game.get("level_name", "text"), quoted(std::to_string(listed)));
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Menu, ALevelWithoutAGoldTimeEarnsSilverForAnyFinish) {
    // Level 02 as a designer may leave it: no "gold_time" in its options.
    std::string level = KSReadFile(std::string(QM_STAGE_DIR) + "/data/levels/02.plist.xml").value_or("");
    const std::size_t at = level.find("<key>gold_time</key>");
    ASSERT_NE(at, std::string::npos);
    // Removes everything from the key to the end of the value after it. The closing tag </string>
    // has 9 characters, so its position plus 9, minus at, is the length to erase.
    level.erase(at, level.find("</string>", at) + 9 - at);
    // Makes sure no second gold_time is left, which would make the checks below meaningless.
    ASSERT_EQ(level.find("gold_time"), std::string::npos);
    // The first list replaces files of the game root with the given text, and the second names
    // files to leave out. The shipped level is not touched.
    PrivateRoot root({{"data/levels/02.plist.xml", level}}, {});
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann</string><key>last_level</key><integer>1</integer>"
                      "<key>best_times</key><dict><key>data/levels/02.plist.xml</key><integer>1</integer>"
                      "</dict>"});
    Game game(home, root.path());
    game.skipSplash();
    game.click("play_button");
    EXPECT_EQ(game.get("lb0/default/silver", "visible"), "true") << "a one-second finish, but no gold time";
    EXPECT_EQ(game.get("lb0/default/gold", "visible"), "false");
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Menu, TheThirtiethWonLevelOpensTheChallengeWhichStartsFromTheMenu) {
    // The record that twenty-nine wins leave: "last_level" 29 and a best time for each won level; the
    // thirtieth is won in the game itself (with the plate cheat the players' file allows, then a line).
    const PlistArrayRef list = PropertyList::readArray(std::string(QM_STAGE_DIR) + "/data/levelset.xml");
    ASSERT_TRUE(list);
    ASSERT_GE(list->size(), 30u) << "the challenge opens after thirty levels";
    std::string times = "<key>best_times</key><dict>";
    // Takes entries 0 to 28 of the list, so the thirtieth level has no time yet. The list holds
    // short names such as 02, while best times are stored under the full path of the level file.
    for (std::size_t i = 0; i < 29; ++i) {
        times += "<key>data/levels/" + (*list)[i].stringValue() + ".plist.xml</key><integer>100</integer>";
    }
    times += "</dict>";
    // Marks the tutorials as already shown, so none is expected to come between the steps below
    // and take their input.
    std::string seen = "<key>tutorials</key><dict>";
    for (const char* tutorial :
         {"basics", "plates", "meta", "endless", "ball_8", "ball_9", "ball_a", "ball_b", "remc", "rocket"}) {
        seen += "<key>" + std::string(tutorial) + "</key><integer>1</integer>";
    }
    seen += "</dict>";
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann Lee</string><key>last_level</key><integer>29</integer>"
                      "<key>cheats_enabled</key><true/>" +
                      times + seen});
    Game game(home);
    game.skipSplash();
    EXPECT_EQ(game.get("challenge_button", "enabled"), "false");
    game.click("play_button");
    // Twenty-nine wins choose stop lb29, counted from 0, which carries level 30, counted from 1.
    EXPECT_EQ(game.get("lb29/level_selection", "visible"), "true");
    EXPECT_EQ(game.get("level_name", "text"), quoted("30"));
    game.click("start_game_button", 1.0f);
    ASSERT_EQ(field(game.scene(), "class"), quoted("GameScene"));
    EXPECT_EQ(game.get("level_name", "text"), quoted("30"));
    game.key("w", 0.1f); // every plate gone: the next line wins
    std::optional<BoardView> view;
    std::optional<BoardView::Move> move;
    // Waits for a move and not only for an idle board, because bestMove can come back empty. The
    // move is taken only from an idle snapshot, and view then still holds the snapshot it belongs
    // to.
    for (int i = 0; i < 100 && !move; ++i) {
        game.drive.send("wait 0.1");
        view = BoardView::parse(game.drive.ask("board"));
        move = view && view->idle ? view->bestMove() : std::nullopt;
    }
    ASSERT_TRUE(move) << "a line to make on level 30";
    game.drive.send("click " + view->point(move->from));
    game.drive.send("click " + view->point(move->to));
    game.drive.send("wait 3");
    ASSERT_EQ(game.popup(), quoted("data/partials/game/win.xml"));
    game.click("win_close", 1.0f);
    EXPECT_EQ(game.state(), quoted("building")) << "a won level leads to the house";
    game.click("building_back_button");
    // The count went from 29 to 30 wins, so level 31 is next and the challenge opens without a
    // restart.
    EXPECT_EQ(game.get("current_level", "text"), quoted("Current level: 31"));
    EXPECT_EQ(game.get("challenge_button", "enabled"), "true") << "thirty levels won";
    EXPECT_EQ(game.get("challenge_button_container/tooltip/challenge_locked_hint", "visible"), "false");
    game.click("challenge_button", 1.0f);
    EXPECT_EQ(field(game.scene(), "class"), quoted("GameScene"));
    const std::string board = game.drive.ask("board");
    EXPECT_EQ(field(board, "endless"), "true") << "the challenge: " << board;
    game.picture("challenge_after_thirty_levels");
    EXPECT_EQ(game.drive.finish(), 0);
    // The win was written to the player of the spaced name, who is still the one selected.
    PlistDictionaryRef file = PropertyList::readDictionary(home.file("Quillmoor/users.xml"));
    ASSERT_TRUE(file);
    // writeUsers stores only an index, so this name was written by the game itself.
    EXPECT_EQ(file->get("selected_user_name").stringValue(), "Ann Lee");
    const PlistArrayRef users = file->get("users").asArray();
    ASSERT_TRUE(users && users->size() == 1);
    EXPECT_EQ(users->at(0).asDictionary()->get("name").stringValue(), "Ann Lee");
    // One win adds one to the 29 the file started with.
    EXPECT_EQ(users->at(0).asDictionary()->get("last_level").intValue(), 30);
}

TEST(Menu, EveryStopOfTheMapIsDrawnBeforeAndAfterALevel) {
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann</string><key>last_level</key><integer>5</integer>"});
    Game game(home);
    game.skipSplash();
    game.click("play_button");
    game.picture("menu_map_stops");
    std::vector<std::pair<int, int>> stops;
    // The positions are noted once and used for both screenshots, so a stop that had moved after
    // the level would be caught as a wrong colour.
    for (int i = 0; i < 60; ++i) {
        const std::string position = game.get("lb" + std::to_string(i), "position");
        int x = 0, y = 0;
        ASSERT_EQ(std::sscanf(position.c_str(), "[%d, %d]", &x, &y), 2) << position;
        stops.emplace_back(x, y);
    }
    // A level and back: the game screen's pictures have come and gone in the meantime.
    game.click("start_game_button", 1.0f);
    ASSERT_EQ(field(game.scene(), "class"), quoted("GameScene"));
    // Whatever popup is open here is taken to be a tutorial. It has to go first, because Escape
    // would close it and not open the panel with the exit button.
    if (game.popup() != "null") { // a tutorial first
        game.click("tutorial_close", 0.8f);
    }
    game.key("escape");
    game.click("exit_button", 1.0f);
    // The return must land on the start page with nothing open or queued, or the second picture
    // would not show the plain map.
    ASSERT_EQ(game.scene(), R"({"class": "MainMenuScene", "state": "default", "popup": null, "queue": []})");
    game.click("play_button");
    game.picture("menu_map_stops_after_a_level");
    EXPECT_EQ(game.drive.finish(), 0);

    // Each stop is one picture, the same for every open stop and for every locked one: a point of its rim
    // has the same colour on every stop of a kind, and the two kinds differ.
    for (const char* name : {"menu_map_stops", "menu_map_stops_after_a_level"}) {
        SCOPED_TRACE(name);
        SDL_Surface* map = IMG_Load(shot(name).c_str());
        ASSERT_NE(map, nullptr);
        // The sampled point is 32 right of and 7 below the stop's position, which puts it on the
        // rim. It must stay on the picture, since pixelOf does not check.
        auto rim = [&](int i) { return pixelOf(map, stops[i].first + 32, stops[i].second + 7); };
        // Without this check the loop below would also pass on a map where all stops look alike,
        // such as one with no stop pictures drawn.
        EXPECT_NE(rim(1), rim(59)) << "open and locked stops look different";
        for (int i = 0; i < 60; ++i) {
            if (i != 5) { // the chosen level wears a ring
                // Five wins leave lb0 to lb4 open behind the chosen lb5, and lb6 to lb59 locked.
                // Each is compared with one model of its kind, lb1 or lb59.
                EXPECT_EQ(rim(i), rim(i < 5 ? 1 : 59)) << "stop lb" << i;
            }
        }
        SDL_FreeSurface(map);
    }
}

TEST(Menu, SoundSlidersAgreeMuteChecksAtZeroAndTheFocusKeepsThePlayersMute) {
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann</string><key>sound_volume</key><real>0.5</real>"});
    Game game(home);
    game.skipSplash();
    game.click("settings_button");
    game.picture("menu_settings");
    const std::string at = game.get("sound_volume_value", "position");
    float x = 0, y = 0;
    ASSERT_EQ(std::sscanf(at.c_str(), "[%f, %f]", &x, &y), 2);
    // A fixed height inside the slider, used for both ends of every drag so that the movement is
    // purely sideways.
    const std::string row = std::to_string(y + 14);
    auto drag = [&](float from, float to) {
        game.drive.send("drag " + std::to_string(from) + " " + row + " " + std::to_string(to) + " " + row);
    };
    // Starts at the middle, where a volume of 0.5 puts the knob, and goes 40 past the left edge.
    // The value has to stop at zero and not go below it.
    drag(x + 98, x - 40); // to the left end
    EXPECT_EQ(game.get("sound_volume_value", "value"), "0.000000");
    EXPECT_EQ(game.get("sound_volume_value2", "value"), "0.000000") << "the quick slider follows";
    EXPECT_EQ(game.get("sound_mute", "checked"), "true") << "nothing to hear: muted";
    drag(x, x + 98);
    // The exact value depends on how the slider turns pixels into a volume, so it is read here and
    // the later checks compare with this reading.
    const std::string middle = game.get("sound_volume_value", "value");
    EXPECT_NE(middle, "0.000000");
    EXPECT_EQ(game.get("sound_volume_value2", "value"), middle);
    EXPECT_EQ(game.get("sound_mute", "checked"), "false");
    EXPECT_EQ(game.settings("sound_volume"), middle);

    // The focus: lost, the game is silent; back, the sound returns, but a player's own mute stays.
    game.drive.send("focus lost");
    // The driver reports muted for a lost focus and for the player's own mute alike, so the two
    // are told apart by what happens when the focus returns.
    EXPECT_EQ(game.settings("muted"), "true");
    game.drive.send("focus gained");
    EXPECT_EQ(game.settings("muted"), "false");
    EXPECT_EQ(game.settings("sound_volume"), middle);
    game.click("sound_mute", 0.1f);
    EXPECT_EQ(game.settings("muted"), "true");
    // The same loss and return of focus as before, now with the player's mute on: regaining the
    // focus must not clear it.
    game.drive.send("focus lost");
    game.drive.send("focus gained");
    EXPECT_EQ(game.settings("muted"), "true") << "the player muted the game";
    game.click("sound_mute", 0.1f);
    EXPECT_EQ(game.settings("sound_volume"), middle) << "unmuted, the volume comes back";

    // Muted when the game ends: muted when it starts again, and unmuted, the volume of before comes back.
    game.click("sound_mute", 0.1f);
    EXPECT_EQ(game.drive.finish(), 0);
    // The first game has already ended, so this one can learn the mute and the volume only from
    // the saved file.
    Game again(home);
    again.skipSplash();
    again.click("settings_button");
    EXPECT_EQ(again.get("sound_mute", "checked"), "true");
    // Had the muted game saved its volume as zero, unmuting here could not bring back the value
    // read before the restart.
    again.click("sound_mute", 0.1f);
    EXPECT_EQ(again.get("sound_mute", "checked"), "false") << "the box stays as the player left it";
    EXPECT_EQ(again.settings("sound_volume"), middle);
    EXPECT_EQ(again.drive.finish(), 0);
}

TEST(Menu, EscapeClosesWhatIsOpenOrGoesBackOnePage) {
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann</string>"});
    Game game(home);
    game.skipSplash();
    struct Step {
        std::string open;                             // clicked first
        std::string state_before, state_after, shown; // shown: a panel that is open until Escape
    };
    // The settings and the leave question are panels on the start page: the state stays default
    // and no popup is reported, so their own visibility is checked. The other rows are pages and
    // change the state.
    const Step steps[] = {
        {"play_button", "map", "default", ""},
        {"achievements_button", "achivements", "default", ""},
        {"credits_button", "credits", "default", ""},
        {"house_button", "building", "default", ""},
        {"players_button", "users", "default", ""},
        {"settings_button", "default", "default", "settings_popup"},
        {"", "default", "default", "exit_popup"}, // Escape on the start page asks whether to leave
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.open.empty() ? "start page" : s.open);
        if (!s.open.empty()) {
            game.click(s.open);
        } else {
            // With nothing to click, the first Escape opens the leave panel and the one further
            // down closes it again.
            game.key("escape");
        }
        EXPECT_EQ(game.state(), quoted(s.state_before));
        if (game.popup() != "null") { // the house's tutorial, the first time
            game.key("escape");
            EXPECT_EQ(game.popup(), "null");
            EXPECT_EQ(game.state(), quoted(s.state_before)) << "Escape closed the popup only";
        }
        if (!s.shown.empty()) {
            EXPECT_EQ(game.get(s.shown, "visible"), "true");
        }
        // Each step must end on the start page with nothing open, because the next one clicks a
        // button there.
        game.key("escape");
        EXPECT_EQ(game.state(), quoted(s.state_after));
        if (!s.shown.empty()) {
            EXPECT_EQ(game.get(s.shown, "visible"), "false");
        }
    }
    game.click("players_button");
    game.click("add_user_button");
    // The half-typed name gives Escape something to discard; leaving this way must not add a
    // player.
    game.drive.send("type Al");
    game.key("escape");
    EXPECT_EQ(game.state(), quoted("users")) << "the name page goes back to the players";
    game.click("delete_user_button");
    // Escape on the delete question has to count as keeping the player, which the next two checks
    // confirm.
    game.key("escape");
    EXPECT_EQ(game.popup(), "null");
    EXPECT_EQ(field(game.drive.ask("user"), "name"), quoted("Ann")) << "nobody deleted";
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Menu, PagesOfTheMenuAreShown) {
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann</string><key>achivements</key><dict><key>5balls</key>"
                      "<integer>1</integer></dict>"});
    Game game(home);
    game.skipSplash();
    game.click("achievements_button");
    // The saved key 5balls belongs to the item ach_5balls, so the earned state comes straight from
    // the players' file.
    EXPECT_EQ(game.get("ach_5balls", "state"), quoted("achivement_available"));
    EXPECT_EQ(game.get("badge_earned", "visible"), "true");
    game.picture("menu_achievements");
    game.click("achievements_back_button");
    game.click("credits_button", 3.0f);
    // The roll's clock has run for the 3 s waited in click() and a little longer for the picture
    // of the page opening.
    EXPECT_GT(std::stof(game.get("credits", "time")), 3.0f);
    game.picture("menu_credits");
    game.click("credits_back_button");
    game.click("credits_button", 0.5f);
    // After only half a second the clock must be below 1; a roll that went on from the first visit
    // would stand above 3.
    EXPECT_LT(std::stof(game.get("credits", "time")), 1.0f) << "the roll starts again";
    game.click("credits_back_button");
    game.click("exit_button");
    game.picture("menu_leave");
    game.click("exit_stay_button");
    EXPECT_EQ(game.get("exit_popup", "visible"), "false");
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Menu, LeavingEndsTheGameWithTheSettingsSavedAndTheWindowModeSurvivesARestart) {
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann</string><key>fullscreen</key><true/>"
                      "<key>music_volume</key><real>0.5</real>"});
    // Each round flips the mode the previous one saved. The file starts in fullscreen, so the
    // first round goes to a window and the second back, and at the start of a round the mode is
    // the opposite of its target.
    for (const bool fullscreen : {false, true}) {
        SCOPED_TRACE(fullscreen ? "to fullscreen" : "to a window");
        Game game(home);
        game.skipSplash();
        EXPECT_EQ(game.settings("fullscreen"), fullscreen ? "false" : "true") << "as the last run left it";
        game.click("settings_button");
        game.click("fullscreen_checkbox", 0.1f);
        EXPECT_EQ(game.settings("fullscreen"), fullscreen ? "true" : "false");
        EXPECT_EQ(game.settings("window"), "[1024, 768]");
        game.drive.send("click @music_volume_value"); // the middle of the music slider: not saved yet
        // The value is read from the running game because it depends on where the click fell; the
        // saved value is later compared with it.
        const std::string music = game.settings("music_volume");
        game.click("settings_done_button");
        game.click("exit_button");
        // Sent without the wait that click() adds, because the game ends on this button and could
        // not answer another command.
        game.drive.send("click @exit_leave_button");
        EXPECT_EQ(game.drive.finish(), 0) << "the game ends";
        PlistArrayRef users = savedUsers(home);
        ASSERT_TRUE(users);
        ASSERT_EQ(users->size(), 1u);
        EXPECT_EQ(users->at(0).asDictionary()->get("fullscreen").boolValue(), fullscreen);
        // The %f format gives six decimals, the form the driver uses, so the saved number and the
        // driver's answer can be compared as text.
        EXPECT_EQ(KSFormat("%f", users->at(0).asDictionary()->get("music_volume").doubleValue()), music)
            << "saved as the game ended";
    }
    // A third start checks that the change back to fullscreen, made in the last round, is read as
    // well as written.
    Game game(home);
    game.skipSplash();
    EXPECT_EQ(game.settings("fullscreen"), "true");
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Menu, ADamagedPlayersFileIsKeptAsideAndTheGameStartsWithoutPlayers) {
    TempDir home;
    KSCreateDirectories(home.file("Quillmoor"));
    // The text breaks off inside a key, as a write that was cut short would leave it.
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>users</key><array><dict><key>name";
    ASSERT_EQ(KSWriteFileAtomically(home.file("Quillmoor/users.xml"), damaged), "");
    Game game(home);
    game.skipSplash();
    EXPECT_EQ(game.state(), quoted("add_first_user"));
    game.typeName("Ann");
    game.key("return");
    EXPECT_EQ(game.drive.finish(), 0);

    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(home.file("Quillmoor"))) {
        const std::string name = entry.path().filename().string();
        // The end of the name is not known beforehand, so the copy is found by its beginning:
        // rfind with position 0 matches only at the start of the name.
        if (name.rfind("users.xml.damaged-", 0) == 0) {
            aside.push_back(name);
            EXPECT_EQ(KSReadFile(entry.path().string()).value_or(""), damaged) << "kept as it was";
        }
    }
    // Exactly one copy: a second would mean that the same damage was put aside twice.
    EXPECT_EQ(aside.size(), 1u);
    const std::string log = KSReadFile(home.file("Quillmoor/log.txt")).value_or("");
    // The log must name the full path of the copy. The check for an empty list matters because the
    // EXPECT above does not stop the test, and aside[0] would then read past the end.
    EXPECT_NE(log.find("cannot be read; it is kept as " + home.file("Quillmoor/") +
                       (aside.empty() ? "" : aside[0])),
              std::string::npos)
        << log;
    ASSERT_TRUE(savedUsers(home));
    EXPECT_EQ(savedUsers(home)->size(), 1u) << "the new player in a new file";
}

TEST(Menu, AnUnreadableLevelListShowsAnEmptyMapAndTheAllLevelsPopup) {
    TempDir home;
    writeUsers(home, {"<key>name</key><string>Ann</string>"});
    // The list breaks off in the middle of its first entry, so not even one level can be taken
    // from it.
    PrivateRoot root({{"data/levelset.xml", "<plist><array><string>02"}}, {});
    Game game(home, root.path());
    game.skipSplash();
    game.click("play_button");
    for (const char* stop : {"lb0", "lb1", "lb59"}) {
        // Even lb0, which is open for a new player with a good list, must be closed when there is
        // no level behind it.
        EXPECT_EQ(game.get(stop, "enabled"), "false") << stop;
    }
    // With no level to start, the button has to bring up a popup and stay in the menu, which the
    // scene class confirms.
    game.click("start_game_button");
    EXPECT_EQ(game.popup(), quoted("data/partials/main/all_levels_popup.xml"));
    EXPECT_EQ(field(game.scene(), "class"), quoted("MainMenuScene"));
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Menu, WithoutTheSplashFileTheGameOpensOnTheMenu) {
    TempDir home;
    PrivateRoot root({}, {"data/splash/concrete_splash.xml"});
    Game game(home, root.path());
    // No key is pressed and no time is waited, so the menu must already be there when the first
    // question is answered.
    EXPECT_EQ(game.scene(),
              R"({"class": "MainMenuScene", "state": "add_first_user", "popup": null, "queue": []})");
    EXPECT_EQ(game.drive.finish(), 0);
    // The logo screen is gone before the driver can be asked about it, so the log is the place to
    // see that it ran and that no splash scene was made.
    const std::string log = KSReadFile(home.file("Quillmoor/log.txt")).value_or("");
    EXPECT_NE(log.find("Scene init on <LogoScene"), std::string::npos)
        << "the logo screen while the menu loads";
    EXPECT_EQ(log.find("SplashScene"), std::string::npos);
}
