// The game screen's files as they are shipped: the screen, its heads-up displays, popups, tutorials,
// backgrounds and effects name only files the build makes, call only operations the game screen offers,
// translate every word through the English string table, and the effects the board starts are all there
// with their sounds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "ArtFiles.h"

namespace {
namespace fs = std::filesystem;

const char* const FILE_ATTRIBUTES[] = {"filename", "affine_animation", "content", "key_filename", "font"};

// Every file under the game root's data/<folder> whose name ends in `suffix`, relative to the game root.
std::vector<std::string> dataFiles(const std::string& folder, const std::string& suffix = ".xml") {
    std::vector<std::string> out;
    const fs::path dir = art_test::stageDir() / "data" / folder;
    if (!fs::exists(dir)) {
        return out;
    }
    const auto add = [&](const fs::path& p) {
        const std::string name = p.filename().string();
        if (fs::is_regular_file(p) && name.size() > suffix.size() && name.ends_with(suffix)) {
            out.push_back(fs::relative(p, art_test::stageDir()).generic_string());
        }
    };
    if (fs::is_regular_file(dir)) {
        add(dir);
    } else {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            add(entry.path());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The game screen's own files: the screen, the displays, popups, tutorials, backgrounds and effects.
std::vector<std::string> screenFiles() {
    std::vector<std::string> out;
    for (const char* folder : {"scenes/game.sg.xml", "partials/hud_puzzle.xml", "partials/hud_endless.xml",
                               "partials/game", "partials/tutorial", "partials/backgrounds", "effects"}) {
        for (const std::string& f : dataFiles(folder)) {
            if (!f.ends_with(".anim.xml")) {
                out.push_back(f);
            }
        }
    }
    return out;
}

pugi::xml_document load(const std::string& name) {
    pugi::xml_document doc;
    const auto result = doc.load_file((art_test::stageDir() / name).c_str());
    EXPECT_TRUE(result) << name << ": " << result.description();
    return doc;
}

// The operations the game screen offers its files by name: its own, the scene base's and the engine
// scene's (a one-argument operation's name ends in ":").
const std::set<std::string> GAME_SCREEN_OPERATIONS = {"pause",
                                                      "continue",
                                                      "restart",
                                                      "exit",
                                                      "edit",
                                                      "win",
                                                      "lose",
                                                      "lose_endless",
                                                      "showPopup:",
                                                      "removePopup",
                                                      "removeWinPopup",
                                                      "removeLosePopup",
                                                      "startMusic",
                                                      "loadMainMenu",
                                                      "lightClassicGame",
                                                      "puzzleMap",
                                                      "upgradesScreen",
                                                      "setFullscreen",
                                                      "setWindow",
                                                      "setSmallWindow",
                                                      "fullscreenChanged",
                                                      "muteSound",
                                                      "unmuteSound",
                                                      "setVolume:",
                                                      "setMusicVolume:",
                                                      "setupWindowControl",
                                                      "setupVolumeControl",
                                                      "openMoreGames",
                                                      "showTutorial:",
                                                      "closePopup",
                                                      "show:",
                                                      "hide:",
                                                      "setState:",
                                                      "reset"};

// The operation a handler definition calls: the text up to the first ":" and the ":" itself when there
// is one; a slider's "on_change" names its operation as it stands.
std::string operationOf(const std::string& attribute, const std::string& definition) {
    if (attribute == "on_change" || attribute == "on_end") {
        return definition;
    }
    const auto colon = definition.find(':');
    return colon == std::string::npos ? definition : definition.substr(0, colon + 1);
}

// The English string table: key -> text.
std::map<std::string, std::string> englishTable() {
    std::map<std::string, std::string> out;
    pugi::xml_document doc = load("data/locales/en.plist.xml");
    for (pugi::xml_node key = doc.child("plist").child("dict").child("key"); key;
         key = key.next_sibling("key")) {
        // A text that shows a count has a form per plural category; "other" stands for it.
        pugi::xml_node value = key.next_sibling();
        if (std::string(value.name()) == "dict") {
            for (pugi::xml_node form = value.child("key"); form; form = form.next_sibling("key")) {
                if (std::string(form.text().as_string()) == "other") {
                    value = form.next_sibling("string");
                }
            }
        }
        out[key.text().as_string()] = value.text().as_string();
    }
    return out;
}

// Every file an effect the board or the screen starts: the effects, one removal per ball type, the
// achievement.
std::vector<std::string> effectsTheGameStarts() {
    std::vector<std::string> out;
    for (const char* name :
         {"move_start", "move_end", "remove", "remove_cascade1", "remove_cascade2", "remove_cascade3",
          "remove_cascade4", "remove_cascade5", "remove_big", "ball_score", "unlock", "remove_plate1",
          "remove_plate2", "explode", "explode_big", "win", "lose", "achivements/5balls"}) {
        out.push_back(std::string("data/effects/") + name + ".xml");
    }
    for (const char c : std::string("123456789abcdefghijk")) {
        out.push_back(std::string("data/effects/remove_ball") + c + ".xml");
    }
    return out;
}
} // namespace

TEST(ArtScreenFiles, EveryNamedFileIsBuilt) {
    const auto files = screenFiles();
    ASSERT_GE(files.size(), 58u) << "the game screen's files are missing from " << art_test::stageDir();
    int references = 0;
    for (const std::string& name : files) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//*")) {
            for (const char* attribute : FILE_ATTRIBUTES) {
                const auto value = node.node().attribute(attribute);
                if (!value) {
                    continue;
                }
                ++references;
                EXPECT_TRUE(fs::is_regular_file(art_test::stageDir() / value.as_string()))
                    << name << " names " << value.as_string() << ", which the build does not make";
            }
        }
    }
    EXPECT_GT(references, 500);
}

TEST(ArtScreenFiles, HandlersCallOperationsTheGameScreenOffers) {
    // A misspelt operation does nothing, silently: a button that cannot close its popup.
    int handlers = 0;
    for (const std::string& name : screenFiles()) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//*")) {
            for (const char* attribute : {"on_click", "on_enter", "on_leave", "on_mouse_down", "on_mouse_up",
                                          "on_end", "on_check", "on_uncheck", "on_change"}) {
                const auto value = node.node().attribute(attribute);
                if (!value) {
                    continue;
                }
                ++handlers;
                const std::string operation = operationOf(attribute, value.as_string());
                EXPECT_TRUE(GAME_SCREEN_OPERATIONS.count(operation))
                    << name << ": " << attribute << "=\"" << value.as_string() << "\" calls " << operation
                    << ", which the game screen does not offer";
            }
        }
    }
    EXPECT_GE(handlers, 35);
}

TEST(ArtScreenFiles, EveryWordShownIsAKeyOfTheEnglishTable) {
    // Texts are keys into the string table, so that a translation can follow; numbers and times that the
    // game overwrites are placeholders and need none.
    const auto table = englishTable();
    const std::regex placeholder(R"(^[0-9:]*$)");
    int words = 0;
    for (const std::string& name : screenFiles()) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//text[@text]")) {
            const std::string text = node.node().attribute("text").as_string();
            if (std::regex_match(text, placeholder)) {
                continue;
            }
            ++words;
            ASSERT_TRUE(table.count(text)) << name << " shows \"" << text << "\", which en.plist.xml lacks";
            EXPECT_FALSE(table.at(text).empty()) << text;
        }
    }
    EXPECT_GT(words, 60);
}

TEST(ArtScreenFiles, WrappedTextComesOutInTheColoursOfOneLineText) {
    // The engine draws a wrapped text (one with "w" and "line_height") with its colour taken twice; its
    // colour is chosen so that the square comes out as one of the colours one-line text uses (ink on
    // paper, oak ...), never darker by accident.
    const auto channels = [](const std::string& hex) {
        std::vector<int> c;
        for (std::size_t i = 0; i + 1 < hex.size() && c.size() < 3; i += 2) {
            c.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
        }
        return c;
    };
    std::vector<std::vector<int>> one_line;
    std::vector<std::pair<std::string, std::string>> wrapped; // file, colour
    for (const std::string& name : screenFiles()) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//text[@color]")) {
            const auto text = node.node();
            const std::string colour = text.attribute("color").as_string();
            if (text.attribute("w").as_float() > 0 && text.attribute("line_height").as_float() > 0) {
                wrapped.emplace_back(name, colour);
            } else {
                one_line.push_back(channels(colour));
            }
        }
    }
    ASSERT_FALSE(wrapped.empty());
    for (const auto& [name, colour] : wrapped) {
        std::vector<int> shown;
        for (const int c : channels(colour)) {
            shown.push_back((c * c + 127) / 255);
        }
        bool matches = false;
        for (const auto& candidate : one_line) {
            bool close = candidate.size() == shown.size();
            for (std::size_t i = 0; close && i < shown.size(); ++i) {
                close = std::abs(candidate[i] - shown[i]) <= 3;
            }
            matches = matches || close;
        }
        EXPECT_TRUE(matches) << name << ": wrapped text of colour " << colour
                             << " comes out in no colour of the screens' text";
    }
}

TEST(ArtScreenFiles, EveryEffectTheGameStartsIsThereWithItsSound) {
    for (const std::string& name : effectsTheGameStarts()) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(art_test::stageDir() / name)) << "missing";
        const auto doc = load(name);
        const auto sound = doc.document_element().child("sound");
        ASSERT_TRUE(sound) << "no sound";
        EXPECT_TRUE(fs::is_regular_file(art_test::stageDir() / sound.attribute("filename").as_string()))
            << sound.attribute("filename").as_string();
    }
}

TEST(ArtScreenFiles, EffectsNameNothing) {
    // An effect's objects are added to the scene, and a name would take over the heads-up display's
    // object of that name ("score", "time" ...), which the board then writes instead.
    for (const std::string& name : dataFiles("effects")) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//*[@name]")) {
            ADD_FAILURE() << name << " names an object \"" << node.node().attribute("name").as_string()
                          << "\"";
        }
    }
}

TEST(ArtScreenFiles, PopupsCoverTheSceneAndEndOnceThroughTheirOperation) {
    // A popup's root must have the scene's size, or its objects can never be hovered; exactly one object
    // ends the closing, or the end operation would run several times (and remove the next popup too).
    std::map<std::string, std::string> expected = {
        {"data/partials/game/pause.xml", "removePopup"},
        {"data/partials/game/win.xml", "removeWinPopup"},
        {"data/partials/game/lose.xml", "removeLosePopup"},
        {"data/partials/game/lose_endless.xml", "removeLosePopup"}};
    for (const char* tutorial :
         {"basics", "plates", "endless", "rocket", "remc", "ball_8", "ball_9", "ball_a", "ball_b"}) {
        expected[std::string("data/partials/tutorial/") + tutorial + ".xml"] = "removePopup";
    }
    for (const auto& [name, operation] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::is_regular_file(art_test::stageDir() / name)) << "missing";
        const auto doc = load(name);
        const auto root = doc.document_element();
        EXPECT_EQ(root.attribute("w").as_int(), 1024);
        EXPECT_EQ(root.attribute("h").as_int(), 768);
        std::vector<std::string> ends;
        for (const auto node : doc.select_nodes("//state[@on_end]")) {
            EXPECT_STREQ(node.node().attribute("name").as_string(), "closing");
            ends.push_back(node.node().attribute("on_end").as_string());
        }
        EXPECT_EQ(ends, std::vector<std::string>{operation});
    }
}

TEST(ArtScreenFiles, EffectAnimationsHaveKeysInTimeOrder) {
    const auto anims = dataFiles("effects", ".anim.xml");
    ASSERT_GE(anims.size(), 10u);
    for (const std::string& name : anims) {
        const auto doc = load(name);
        float last = -1;
        int keys = 0;
        for (const auto key : doc.document_element().children("key")) {
            const float t = key.attribute("t").as_float();
            EXPECT_GT(t, last) << name << ": keys must be listed in ascending time";
            last = t;
            ++keys;
        }
        EXPECT_GE(keys, 2) << name << ": an animation with fewer than two keys does nothing";
        EXPECT_FALSE(doc.document_element().attribute("loop").as_bool())
            << name << ": an effect that loops never ends";
    }
}
