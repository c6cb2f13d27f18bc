// The game's languages through the real program and its driver: the environment, the installation's
// file and the player's choice in the settings decide which one the game speaks, a choice applies at once
// and is kept, and every screen and popup of every language is photographed into the build's
// "shots/i18n/CODE" folder to be looked at.

#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BoardView.h"
#include "DriveSession.h"
#include "PrivateRoot.h"
#include "core/KSFile.h"
#include "support/TestSupport.h"

namespace {

const std::string NBSP = "\u00A0";

// A players' file: one <dict> per player (the keys inside given as property-list text), the first one
// selected.
void writeUsers(const TempDir& home, const std::vector<std::string>& players) {
    KSCreateDirectories(home.file("Quillmoor"));
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist "
                       "version=\"1.0\">\n<dict>\n<key>users</key><array>\n";
    for (const std::string& player : players) {
        text += "<dict>" + player + "</dict>\n";
    }
    text += "</array>\n<key>selected_user_idx</key><string>0</string>\n</dict>\n</plist>\n";
    ASSERT_EQ(KSWriteFileAtomically(home.file("Quillmoor/users.xml"), text), "");
}

// The real game under the driver with the language settings of `environment`, and helpers for the menu.
class Game {
public:
    Game(const TempDir& home, const std::vector<std::string>& environment, const std::string& root = {})
        : drive(QM_STAGE_DIR, home.path(), root, environment) {}

    void skipSplash() {
        drive.send("key escape");
        drive.send("wait 0.6");
    }
    std::string language() { return field(drive.ask("language"), "language"); }
    std::string get(const std::string& name, const std::string& key) {
        return field(drive.ask("get @" + name), key);
    }
    std::string state() { return field(drive.ask("scene"), "state"); }
    void click(const std::string& name, float wait = 0.6f) {
        drive.send("click @" + name);
        drive.send("wait " + std::to_string(wait));
    }

    DriveSession drive;
};

} // namespace

TEST(Languages, TheEnvironmentChoosesAmongTheLanguagesTheGameHas) {
    struct Case {
        std::vector<std::string> environment;
        const char* language;
        std::string welcome; // the start page's greeting before a player has a name
    } cases[] = {
        {{"LANGUAGE=de"}, "de", "Willkommen!"},
        {{"LANG=de_AT.UTF-8"}, "de", "Willkommen!"}, // Austrian German is German
        {{"LANGUAGE=sv:fr_CA", "LANG=de_DE.UTF-8"}, "fr", "Bienvenue" + NBSP + "!"}, // no Swedish: the next
        {{"LC_ALL=ru_RU.UTF-8", "LANG=pl_PL.UTF-8"}, "ru", "Здравствуйте!"},         // LC_ALL before LANG
        {{"LC_MESSAGES=pl_PL", "LANG=es_ES.UTF-8"}, "pl", "Witaj!"},
        {{"LANG=it_IT.UTF-8"}, "it", "Ciao!"},
        {{"LANG=es_ES.UTF-8"}, "es", "¡Hola!"},
        {{"LANG=sv_SE.UTF-8"}, "en", "Welcome!"}, // a language without a table: English
        {{"LANG=C.UTF-8"}, "en", "Welcome!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment.empty() ? std::string() : c.environment.front());
        TempDir home;
        Game game(home, c.environment);
        game.skipSplash();
        EXPECT_EQ(game.state(), "\"add_first_user\"");
        EXPECT_EQ(game.language(), quoted(c.language));
        EXPECT_EQ(game.get("welcome_text", "shown"), quoted(c.welcome));
        EXPECT_EQ(game.drive.finish(), 0);
    }
}

TEST(Languages, TheInstallationsLanguageHoldsForEveryPlayerAndCannotBeChosen) {
    PrivateRoot root({{"data/default_locale.txt", "pl"}}, {});
    TempDir home;
    writeUsers(home, {"<key>name</key><string>ann</string><key>language</key><string>fr</string>"});
    Game game(home, {"LANGUAGE=de"}, root.path());
    game.skipSplash();
    EXPECT_EQ(game.language(), "\"pl\"") << "before the player's choice and the environment";
    EXPECT_EQ(game.get("welcome_text", "shown"), "\"Witaj, ann!\"");
    game.click("settings_button");
    EXPECT_EQ(game.get("language_pl", "checked"), "true");
    EXPECT_EQ(game.get("language_fr", "checked"), "false");
    EXPECT_EQ(game.get("language_choice", "enabled"), "false") << "the boxes are greyed";
    game.drive.send("click @language_de"); // nothing to click
    game.drive.send("wait 0.6");
    EXPECT_EQ(game.language(), "\"pl\"");
    EXPECT_EQ(game.drive.finish(), 0);
}

TEST(Languages, APlayersChoiceAppliesAtOnceIsKeptAndFollowsThePlayer) {
    TempDir home;
    writeUsers(home, {"<key>name</key><string>ann</string>",
                      "<key>name</key><string>cid</string><key>language</key><string>ru</string>"});
    {
        Game game(home, {"LANGUAGE=de"});
        game.skipSplash();
        EXPECT_EQ(game.language(), "\"de\"") << "ann has no choice of her own: the environment's";
        EXPECT_EQ(game.get("welcome_text", "shown"), "\"Willkommen, ann!\"");
        game.click("settings_button");
        EXPECT_EQ(game.get("language_de", "checked"), "true");
        game.click("language_fr", 1.0f);
        // The screens are made again in French, and the settings are still open on the new menu.
        EXPECT_EQ(game.language(), "\"fr\"");
        EXPECT_EQ(game.state(), "\"default\"");
        EXPECT_EQ(game.get("settings_popup", "visible"), "true");
        EXPECT_EQ(game.get("language_fr", "checked"), "true");
        EXPECT_EQ(game.get("language_de", "checked"), "false");
        EXPECT_EQ(game.get("welcome_text", "shown"), "\"Bienvenue, ann" + NBSP + "!\"");
        EXPECT_NE(game.drive.ask("user").find("\"language\": \"fr\""), std::string::npos);
        // Clicking the language in force keeps it.
        game.click("language_fr");
        EXPECT_EQ(game.get("language_fr", "checked"), "true");
        EXPECT_EQ(game.language(), "\"fr\"");
        EXPECT_EQ(game.drive.finish(), 0);
    }
    {
        // The next start: ann's choice comes before the environment.
        Game game(home, {"LANGUAGE=de"});
        game.skipSplash();
        EXPECT_EQ(game.language(), "\"fr\"");
        // cid chose Russian: choosing cid makes the screens again in Russian, on the players' page.
        game.click("players_button");
        const std::string position = game.get("userlist", "position");
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(position.c_str(), "[%f, %f]", &x, &y), 2) << position;
        game.drive.send("click " + std::to_string(x + 40) + " " + std::to_string(y + 17 + 34));
        game.drive.send("wait 1.0");
        EXPECT_EQ(game.language(), "\"ru\"");
        EXPECT_EQ(game.state(), "\"users\"");
        EXPECT_EQ(game.get("welcome_text", "shown"), "\"Здравствуйте, cid!\"");
        // A player added now keeps the language on the screens.
        game.click("add_user_button");
        game.drive.send("type bob");
        game.drive.send("key return");
        game.drive.send("wait 0.6");
        const std::string bob = game.drive.ask("user");
        EXPECT_NE(bob.find("\"name\": \"bob\""), std::string::npos) << bob;
        EXPECT_NE(bob.find("\"language\": \"ru\""), std::string::npos) << bob;
        EXPECT_EQ(game.language(), "\"ru\"");
        EXPECT_EQ(game.drive.finish(), 0);
    }
}

// Every screen and popup of one language, photographed for a person to look at; the tour also checks that
// the game runs through them in that language.
class LanguageTour : public ::testing::TestWithParam<std::string> {
protected:
    std::string shot(const std::string& name) {
        const std::string folder = std::string(QM_SHOTS_DIR) + "/i18n/" + GetParam();
        KSCreateDirectories(folder);
        return folder + "/" + name + ".png";
    }
    // A picture of the screen as it is, without the pointer lighting a button up unless asked.
    void picture(DriveSession& drive, const std::string& name, bool move_away = true) {
        if (move_away) {
            drive.send("move 1020 4");
        }
        drive.send("wait 0.1");
        EXPECT_EQ(field(drive.ask("shot " + shot(name)), "width"), "1024") << name;
        ++pictures;
    }
    int pictures = 0;
};

TEST_P(LanguageTour, EveryScreenAndPopup) {
    const std::string language = GetParam();
    TempDir home;
    Game game(home, {"LANGUAGE=" + language});
    DriveSession& drive = game.drive;

    // Start-up: the makers' card, the balls' card, the first player's name.
    drive.send("wait 1.5");
    picture(drive, "splash");
    drive.send("wait 3.0");
    picture(drive, "splash_tagline");
    game.skipSplash();
    EXPECT_EQ(game.language(), quoted(language));
    drive.send("wait 1.0"); // the name's page has come in over the start page
    picture(drive, "first_player");
    for (int i = 0; i < 20; ++i) {
        drive.send("key backspace");
    }
    drive.send("type Maximiliane");
    drive.send("key return");
    drive.send("wait 0.6");
    EXPECT_EQ(game.state(), "\"default\"");
    picture(drive, "start");

    game.click("settings_button");
    picture(drive, "settings");
    game.click("settings_done_button", 0.4f);
    game.click("exit_button");
    picture(drive, "leave");
    game.click("exit_stay_button", 0.4f);

    // Players: the list, a new name, a name that is taken, deleting.
    game.click("players_button");
    picture(drive, "players");
    game.click("add_user_button");
    drive.send("type Maximiliane");
    picture(drive, "new_player");
    drive.send("key return");
    drive.send("wait 0.6");
    picture(drive, "name_taken");
    game.click("user_exists_ok");
    game.click("add_user_cancel");
    game.click("delete_user_button");
    picture(drive, "delete_player");
    game.click("delete_user_keep");
    game.click("users_back_button");

    // The map, with the challenge's hint; the achievements; the credits as they roll.
    game.click("play_button");
    picture(drive, "map");
    drive.send("move @challenge_button");
    drive.send("wait 1.2");
    picture(drive, "map_challenge_locked", false);
    drive.send("key escape");
    drive.send("wait 0.6");
    game.click("achievements_button");
    picture(drive, "achievements");
    drive.send("key escape");
    drive.send("wait 0.6");
    game.click("credits_button", 1.0f);
    picture(drive, "credits_1");
    for (int i = 2; i <= 4; ++i) {
        drive.send("wait 7.5");
        picture(drive, "credits_" + std::to_string(i));
    }
    drive.send("key escape");
    drive.send("wait 0.6");

    // A level: its tutorial, the pause popup, the win.
    ASSERT_EQ(field(drive.ask("level 02"), "class"), "\"GameScene\"");
    drive.send("wait 1.0");
    picture(drive, "tutorial_basics");
    drive.send("click @tutorial_close");
    drive.send("wait 0.8");
    drive.send("key escape");
    drive.send("wait 0.6");
    picture(drive, "pause");
    drive.send("click @continue_button");
    drive.send("wait 0.6");
    int moves = 0;
    for (;;) {
        std::optional<BoardView> view;
        for (int i = 0; i < 600 && !(view && view->idle); ++i) {
            view = BoardView::parse(drive.ask("board"));
            ASSERT_TRUE(view);
            if (!view->idle) {
                drive.send("wait 0.1");
            }
        }
        if (view->won || view->lost || moves >= 80) {
            ASSERT_TRUE(view->won) << "after " << moves << " moves";
            break;
        }
        const std::string popup = field(drive.ask("scene"), "popup");
        if (popup != "null") {
            drive.send("click @tutorial_close");
            drive.send("wait 0.8");
            continue;
        }
        const std::optional<BoardView::Move> move = view->bestMove();
        ASSERT_TRUE(move);
        drive.send("click " + view->point(move->from));
        drive.send("click " + view->point(move->to));
        ++moves;
    }
    drive.send("wait 1.2");
    picture(drive, "win");

    // The first win leads to the house: its tutorial on the first visit, an upgrade's tooltip, the
    // purchase popup (the level's coins buy the door).
    game.click("win_close", 1.5f);
    EXPECT_EQ(game.state(), "\"building\"");
    picture(drive, "house_tutorial");
    game.click("tutorial_close", 0.8f);
    drive.send("move @upgrade3u");
    drive.send("wait 1.5");
    picture(drive, "house_tooltip", false);
    game.click("upgrade1u/b", 0.8f);
    EXPECT_EQ(game.state(), "\"upgrade_popup\"");
    picture(drive, "house_purchase");
    game.click("upgrade_cancel_button");
    picture(drive, "house");

    // The challenge's display (its tutorial comes with the first line, below).
    ASSERT_EQ(field(drive.ask("level classic"), "class"), "\"GameScene\"");
    drive.send("wait 1.0");
    picture(drive, "challenge");

    // Every other tutorial and popup on its own, as the driver shows any screen file.
    for (const char* file :
         {"tutorial/plates", "tutorial/rocket", "tutorial/remc", "tutorial/ball_8", "tutorial/ball_9",
          "tutorial/ball_a", "tutorial/ball_b", "game/lose", "game/lose_endless", "main/all_levels_popup",
          "main/quillhouse_complete_popup", "main/save_problem_popup", "main/users_restored_popup"}) {
        drive.ask(std::string("view data/partials/") + file + ".xml");
        drive.send("wait 0.8");
        std::string name = file;
        name.replace(name.find('/'), 1, "_");
        picture(drive, name);
    }
    // The ribbons of the effects, at the height of their animation, where the board starts them: on a
    // screen of their own that puts each in the middle of a board's colour.
    TempDir stage_of_effects;
    for (const char* effect : {"remove_cascade1", "remove_cascade5", "remove_big", "explode_big",
                               "achivements/5balls", "upgrades/upgrade24"}) {
        const std::string screen = stage_of_effects.file("effect.sg.xml");
        ASSERT_EQ(
            KSWriteFileAtomically(screen, std::string("<scene><image x=\"0\" y=\"0\" w=\"1024\" "
                                                      "h=\"768\" color=\"6f8a4a\"/><container x=\"512\" "
                                                      "y=\"384\" content=\"data/effects/") +
                                              effect + ".xml\"/></scene>"),
            "");
        drive.ask("view " + screen);
        // The achievement's ribbon waits for the cheer before it (0.7 s).
        drive.send(std::string(effect).starts_with("achivements") ? "wait 1.4" : "wait 0.6");
        std::string name = std::string("effect_") + effect;
        std::replace(name.begin(), name.end(), '/', '_');
        picture(drive, name);
    }
    EXPECT_EQ(game.language(), quoted(language)) << "the language held through every screen";
    EXPECT_EQ(drive.finish(), 0);
    EXPECT_GE(pictures, 40);
}

INSTANTIATE_TEST_SUITE_P(EveryLanguage, LanguageTour,
                         ::testing::Values("en", "de", "fr", "es", "it", "pl", "ru"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });
