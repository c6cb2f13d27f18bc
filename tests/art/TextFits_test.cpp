// Every text of the player's screens, in every language the game ships, measured with the real fonts
// against the box its screen file gives it ("w", and for wrapped text "h" too): a line as wide as the box
// at most, no word wider than the box, no more lines than the box has room for. Texts the game fills in
// (a player's name, a level, a price, what an upgrade still needs) are measured with the values they can
// take. Every text a screen shows is a key of the string tables, or a number the game writes over.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/Director.h"
#include "core/KSLog.h"
#include "scene/Scene.h"
#include "text/Font.h"
#include "text/Text.h"
#include "widgets/TextInput.h"

namespace {
namespace fs = std::filesystem;

fs::path stage() {
    return QM_STAGE_DIR;
}

// A line that shrinks to fit its box (fit="shrink", on ribbons of fixed art) stays readable down to this.
constexpr float MIN_SHRINK = 0.75f;

std::vector<std::string> languages() {
    std::vector<std::string> out;
    for (const auto& file : fs::directory_iterator(stage() / "data" / "locales")) {
        const std::string name = file.path().filename().string();
        if (name.ends_with(".plist.xml")) {
            out.push_back(name.substr(0, name.size() - 10));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The files of every screen a player meets: the start-up screens, the menu and its popups and shop
// panels, the game screen with its displays, popups and tutorials, and the effects that carry words.
// (The level editor and the gallery are development screens, in English only.)
std::vector<std::string> playerFiles() {
    std::vector<std::string> out = {"data/scenes/splash.sg.xml",    "data/scenes/logo.sg.xml",
                                    "data/scenes/loading.sg.xml",   "data/scenes/main_menu.sg.xml",
                                    "data/scenes/game.sg.xml",      "data/partials/hud_puzzle.xml",
                                    "data/partials/hud_endless.xml"};
    for (const char* folder : {"data/partials/main", "data/partials/game", "data/partials/tutorial",
                               "data/partials/upgrade_popups", "data/effects"}) {
        for (const auto& entry : fs::recursive_directory_iterator(stage() / folder)) {
            const std::string name = entry.path().string();
            if (entry.is_regular_file() && name.ends_with(".xml") && !name.ends_with(".anim.xml")) {
                out.push_back(fs::relative(entry.path(), stage()).generic_string());
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::set<std::string> englishKeys() {
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_file((stage() / "data/locales/en.plist.xml").c_str()));
    std::set<std::string> out;
    for (pugi::xml_node key = doc.child("plist").child("dict").child("key"); key;
         key = key.next_sibling("key")) {
        out.insert(key.text().as_string());
    }
    return out;
}

// The values a text the game fills in can take: by the key the screen file gives it, or for the
// requirements in the shop's tooltips, by the object's name.
std::map<std::string, std::function<std::vector<std::string>()>> filledTexts() {
    const auto counts = [](const char* key, std::vector<std::int64_t> values) {
        return [key, values] {
            std::vector<std::string> out;
            for (const std::int64_t n : values) {
                out.push_back(Director::translatePlural(key, n));
            }
            return out;
        };
    };
    std::map<std::string, std::function<std::vector<std::string>()>> out;
    // A long everyday name (the field takes up to 16 letters).
    out["menu.welcome"] = [] {
        return std::vector<std::string>{Director::translateString("Welcome, %@", "Maximiliane")};
    };
    out["menu.current_level"] = [] {
        return std::vector<std::string>{Director::translateString("current_level_is", "60"),
                                        Director::translateString("all_levels_won")};
    };
    std::vector<std::int64_t> to_go;
    for (std::int64_t n = 1; n <= 30; ++n) {
        to_go.push_back(n);
    }
    out["challenge.locked"] = counts("challenge.locked", to_go);
    out["price_is"] = counts("price_is", {1, 2, 5, 11, 21, 22, 25, 101, 1000});
    out["requirements"] = [] {
        std::vector<std::string> needs;
        for (int i = 1; i <= 24; ++i) {
            needs.push_back(
                Director::translateString("require_", Director::translateString(KSFormat("upgrade%i", i))));
        }
        return needs;
    };
    return out;
}

class TextFits : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        Director::shutdown();
        Director::setBaseDataPath(stage().string() + "/");
        Director::setSize(KSMakeSize(1024, 768));
        Director::openOffscreenWindow(KSMakeSize(1024, 768), false);
        Director::loadLocale("en", Director::getPath("data/locales/en.plist.xml"));
        Director::loadLocale(GetParam(), Director::getPath("data/locales/" + GetParam() + ".plist.xml"));
        Director::setLocale(GetParam());
    }
    void TearDown() override { Director::shutdown(); }

    // Measures a text as it is now (its own text, or the value set into it); `what` says which.
    void measure(Text& t, const std::string& where, const std::string& what) {
        ++measured;
        Font* font = t.font();
        if (font == nullptr) {
            faults.insert(where + ": " + what + " has no font");
            return;
        }
        const KSRect& box = t.rect();
        if (box.size.width <= 0.0f) {
            faults.insert(where + ": " + what + " has no box (\"w\")");
            return;
        }
        const auto tooWide = [&](const std::string& line) {
            const float width = font->width(line);
            if (width > box.size.width) {
                faults.insert(KSFormat("%@: \"%@\" is %i px wide, its box %i px", where, line,
                                       static_cast<int>(width), static_cast<int>(box.size.width)));
            }
        };
        if (t.lineHeight() <= 0.0f) {
            const std::string line = Director::translateString(t.text() ? *t.text() : std::string());
            const float scale = t.fitScale(font->width(line));
            if (scale < MIN_SHRINK) {
                faults.insert(KSFormat("%@: \"%@\" would shrink to %i %% of its size", where, line,
                                       static_cast<int>(scale * 100.0f)));
            } else if (scale == 1.0f) {
                tooWide(line);
            }
            return;
        }
        t.splitText();
        const std::vector<std::string>& lines = t.lines();
        for (const std::string& line : lines) {
            tooWide(line);
        }
        if (lines.size() > 1 && lines.front().empty()) {
            faults.insert(where + ": " + what + " starts with a word wider than its box");
        }
        if (box.size.height <= 0.0f) {
            faults.insert(where + ": " + what + " is wrapped but its box has no height (\"h\")");
        } else if (static_cast<float>(lines.size()) * t.lineHeight() > box.size.height) {
            faults.insert(KSFormat("%@: %@ takes %i lines of %i px, its box is %i px high", where, what,
                                   lines.size(), static_cast<int>(t.lineHeight()),
                                   static_cast<int>(box.size.height)));
        }
    }

    void walk(DisplayObject& object, const std::string& file) {
        if (auto* text = dynamic_cast<Text*>(&object);
            text != nullptr && dynamic_cast<TextInput*>(text) == nullptr) {
            visit(*text, file);
        }
        for (const Ref<DisplayObject>& child : object.children()) {
            walk(*child, file);
        }
        if (DisplayObject* tip = object.tooltip()) {
            walk(*tip, file);
        }
    }

    void visit(Text& t, const std::string& file) {
        static const std::set<std::string> keys = englishKeys();
        static const std::regex placeholder(R"(^[-0-9:–]*$)");
        const std::string key = t.text() ? *t.text() : std::string();
        const std::string where = file + " " + (t.name().empty() ? key : t.name());
        if (keys.count(key)) {
            measure(t, where, "\"" + Director::translateString(key) + "\"");
        } else if (!std::regex_match(key, placeholder)) {
            faults.insert(where + " shows \"" + key + "\", which is no key of the string tables");
        }
        static const auto filled = filledTexts();
        auto it = filled.find(t.name() == "requirements" ? t.name() : key);
        if (it != filled.end()) {
            for (const std::string& value : it->second()) {
                t.setText(value);
                measure(t, where, "\"" + value + "\"");
            }
        }
    }

    std::set<std::string> faults; // a tooltip repeated for every entry of a panel is named once
    int measured = 0;
};

TEST_P(TextFits, EveryTextOfEveryScreenFitsItsBox) {
    int files = 0;
    for (const std::string& file : playerFiles()) {
        auto scene = DisplayObject::make<Scene>();
        scene->loadFromFile(file);
        walk(*scene, file);
        ++files;
    }
    EXPECT_GT(files, 90);
    EXPECT_GT(measured, 400);
    for (const std::string& fault : faults) {
        ADD_FAILURE() << GetParam() << ": " << fault;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, TextFits, ::testing::ValuesIn(languages()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

} // namespace
