// The start-up screens' and the main menu's files as they are shipped: they name only files the build
// makes, call only operations the menu offers, show every word through the English string table, and
// their popups cover the scene and end once.

#include <gtest/gtest.h>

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

const std::vector<std::string> POPUPS = {"data/partials/main/user_exists_popup.xml",
                                         "data/partials/main/all_levels_popup.xml",
                                         "data/partials/main/delete_user_popup.xml"};

std::vector<std::string> menuFiles() {
    std::vector<std::string> out = {"data/scenes/splash.sg.xml", "data/scenes/logo.sg.xml",
                                    "data/scenes/loading.sg.xml", "data/scenes/main_menu.sg.xml",
                                    "data/partials/main/achivements.xml"};
    out.insert(out.end(), POPUPS.begin(), POPUPS.end());
    return out;
}

pugi::xml_document load(const std::string& name) {
    pugi::xml_document doc;
    const auto result = doc.load_file((art_test::stageDir() / name).c_str());
    EXPECT_TRUE(result) << name << ": " << result.description();
    return doc;
}

// What the menu's files may call: the main menu's operations, the scene base's and the engine scene's
// (a one-argument operation's name ends in ":").
const std::set<std::string> MENU_OPERATIONS = {
    // users and welcome
    "fillUserList", "showAddFirstUser", "addFirstUser", "showAddUser", "addUser", "cancelAddUser",
    "selectUser:", "deleteSelectedUser",
    // level map
    "setLevel:", "startGame",
    // house and shop
    "switchToBuilding", "previewItem:", "hideItem:", "buyItemPopup:", "completeBuyItem", "cancelBuyItem",
    "highlightPossibleUpgrades", "kickLeft", "kickRight", "startSlideLeft", "startSlideRight", "stopSlide",
    // pages and panels
    "showCredits", "settings_popup", "setLanguage:", "setupLanguageControl", "exit_popup", "exit_popup_back",
    "exit",
    // scene base
    "loadMainMenu", "lightClassicGame", "puzzleMap", "upgradesScreen", "setFullscreen", "setWindow",
    "setSmallWindow", "fullscreenChanged", "muteSound", "unmuteSound",
    "setVolume:", "setMusicVolume:", "setupWindowControl", "setupVolumeControl", "openMoreGames",
    "showTutorial:",
    // engine scene
    "showPopup:", "closePopup", "removePopup", "show:", "hide:", "setState:", "reset"};

// The operation a handler definition calls: the text up to the first ":" and the ":" itself when there
// is one; a slider's "on_change" and a text input's "on_return" without ":" name theirs as they stand.
std::string operationOf(const std::string& attribute, const std::string& definition) {
    if (attribute == "on_change" || attribute == "on_end") {
        return definition;
    }
    const auto colon = definition.find(':');
    return colon == std::string::npos ? definition : definition.substr(0, colon + 1);
}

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
} // namespace

TEST(ArtMenuFiles, EveryNamedFileIsBuilt) {
    int references = 0;
    for (const std::string& name : menuFiles()) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//*")) {
            for (const char* attribute :
                 {"filename", "affine_animation", "content", "key_filename", "font"}) {
                if (const auto value = node.node().attribute(attribute)) {
                    ++references;
                    EXPECT_TRUE(fs::is_regular_file(art_test::stageDir() / value.as_string()))
                        << name << " names " << value.as_string() << ", which the build does not make";
                }
            }
            // Popups opened straight from a button.
            const std::string click = node.node().attribute("on_click").as_string();
            if (click.starts_with("showPopup:")) {
                ++references;
                EXPECT_TRUE(fs::is_regular_file(art_test::stageDir() / click.substr(10)))
                    << name << ": " << click;
            }
        }
    }
    EXPECT_GT(references, 900) << "the menu's files are missing from " << art_test::stageDir();
    EXPECT_TRUE(fs::is_regular_file(art_test::stageDir() / "data/splash/concrete_splash.xml"))
        << "without it the game would start without its splash";
    EXPECT_TRUE(fs::is_regular_file(art_test::stageDir() / "data/animations/popup.anim.xml"));
}

TEST(ArtMenuFiles, HandlersCallOperationsTheMenuOffers) {
    // A misspelt operation does nothing, silently: a page the player cannot reach.
    int handlers = 0;
    for (const std::string& name : menuFiles()) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//*")) {
            for (const char* attribute :
                 {"on_click", "on_enter", "on_leave", "on_mouse_down", "on_mouse_up", "on_end", "on_check",
                  "on_uncheck", "on_change", "on_select", "on_return"}) {
                const auto value = node.node().attribute(attribute);
                if (!value) {
                    continue;
                }
                ++handlers;
                const std::string operation = operationOf(attribute, value.as_string());
                EXPECT_TRUE(MENU_OPERATIONS.count(operation))
                    << name << ": " << attribute << "=\"" << value.as_string() << "\" calls " << operation
                    << ", which the menu does not offer";
            }
        }
    }
    EXPECT_GT(handlers, 90);
}

TEST(ArtMenuFiles, EveryWordShownIsAKeyOfTheEnglishTable) {
    // Texts are keys into the string table, so that a translation can follow; numbers and times are
    // placeholders that the game overwrites, and a level's number is the same in every language.
    const auto table = englishTable();
    const std::regex placeholder(R"(^[-0-9:]*$)");
    int words = 0;
    for (const std::string& name : menuFiles()) {
        const auto doc = load(name);
        for (const auto node : doc.select_nodes("//text[@text] | //text_input[@text]")) {
            const std::string text = node.node().attribute("text").as_string();
            if (std::regex_match(text, placeholder)) {
                continue;
            }
            ++words;
            ASSERT_TRUE(table.count(text)) << name << " shows \"" << text << "\", which en.plist.xml lacks";
            EXPECT_FALSE(table.at(text).empty()) << text;
        }
    }
    EXPECT_GT(words, 70);
    // The texts the menu and the shop put together from a key and a value.
    for (const char* key : {"Welcome, %@", "current_level_is", "price_is", "require_"}) {
        ASSERT_TRUE(table.count(key)) << key;
        EXPECT_NE(table.at(key).find("%@"), std::string::npos) << key << " has no place for its value";
    }
}

TEST(ArtMenuFiles, PopupsCoverTheSceneAndEndOnce) {
    // A popup's root must have the scene's size, or its objects can never be hovered; exactly one object
    // ends the closing, or the popup would be removed twice (and the next one with it).
    for (const std::string& name : POPUPS) {
        SCOPED_TRACE(name);
        const auto doc = load(name);
        const auto root = doc.document_element();
        EXPECT_EQ(root.attribute("x").as_int(), 0);
        EXPECT_EQ(root.attribute("y").as_int(), 0);
        EXPECT_EQ(root.attribute("w").as_int(), 1024);
        EXPECT_EQ(root.attribute("h").as_int(), 768);
        std::vector<std::string> ends;
        for (const auto node : doc.select_nodes("//state[@on_end]")) {
            EXPECT_STREQ(node.node().attribute("name").as_string(), "closing");
            ends.push_back(node.node().attribute("on_end").as_string());
        }
        EXPECT_EQ(ends, std::vector<std::string>{"removePopup"});
    }
}
