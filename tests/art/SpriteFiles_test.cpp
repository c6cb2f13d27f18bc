// The shipped sprite and animation files: every file they name is built, every sprite has the states the
// game switches, and the states loop or end as the game expects.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "ArtFiles.h"

namespace {
const char* const FILE_ATTRIBUTES[] = {"filename", "affine_animation", "content", "key_filename"};

pugi::xml_document load(const std::string& name) {
    pugi::xml_document doc;
    const auto result = doc.load_file((art_test::stageDir() / name).c_str());
    EXPECT_TRUE(result) << name << ": " << result.description();
    return doc;
}

// The largest key time of an affine animation file (its length), or -1 when it cannot be read.
float animationLength(const std::string& name) {
    pugi::xml_document doc;
    if (!doc.load_file((art_test::stageDir() / name).c_str())) {
        return -1;
    }
    float length = 0;
    for (const auto key : doc.document_element().children("key")) {
        length = std::max(length, key.attribute("t").as_float());
    }
    return length;
}

struct Animation {
    bool loop = false;
    float frames_length = 0; // sum of the frame lengths
    int frames = 0;
    std::string affine; // affine animation file, or ""
};

// The sprite's own "animation" children by name.
std::map<std::string, Animation> spriteAnimations(const pugi::xml_document& doc) {
    std::map<std::string, Animation> out;
    for (const auto child : doc.document_element().children("animation")) {
        Animation a;
        a.loop = child.attribute("loop").as_bool();
        a.affine = child.attribute("affine_animation").as_string();
        for (const auto frame : child.children("frame")) {
            a.frames_length += frame.attribute("length").as_float();
            ++a.frames;
        }
        out[child.attribute("name").as_string()] = a;
    }
    return out;
}

// How long a state that does not loop shows before the sprite returns to "default": the affine
// animation's length when it has one, else the length of its frames (0 with fewer than two).
float playOnceLength(const Animation& a) {
    if (!a.affine.empty()) {
        return animationLength(a.affine);
    }
    return a.frames >= 2 ? a.frames_length : 0;
}

std::vector<std::string> ballSprites() {
    std::vector<std::string> out;
    for (const char c : std::string("123456789abcdefghijk")) {
        out.push_back(std::string("data/gfx/balls/") + c + ".sprite.xml");
    }
    return out;
}
} // namespace

TEST(ArtSpriteFiles, EveryNamedFileIsBuilt) {
    auto files = art_test::stagedFiles(".sprite.xml");
    const auto anims = art_test::stagedFiles(".anim.xml");
    files.insert(files.end(), anims.begin(), anims.end());
    ASSERT_GE(files.size(), 23u) << "sprite files are missing from " << art_test::gfxDir();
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
                EXPECT_TRUE(std::filesystem::is_regular_file(art_test::stageDir() / value.as_string()))
                    << name << " names " << value.as_string() << ", which the build does not make";
            }
        }
    }
    EXPECT_GT(references, 300);
}

TEST(ArtSpriteFiles, AffineAnimationsHaveKeysInTimeOrder) {
    const auto anims = art_test::stagedFiles(".anim.xml");
    ASSERT_FALSE(anims.empty());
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
    }
}

TEST(ArtSpriteFiles, AnimationsOfSpritePartsChangeNoColour) {
    // An animation's colour stays on the renderer for everything drawn after it in the same parent (a
    // ball after its shadow, a ball after its cell's highlight): the parts of a sprite animate by
    // transform and frames only.
    for (const std::string& name : art_test::stagedFiles(".anim.xml")) {
        const auto doc = load(name);
        for (const auto key : doc.document_element().children("key")) {
            const std::string colour = key.attribute("color").as_string("FFFFFF");
            EXPECT_TRUE(colour == "FFFFFF" || colour == "FFFFFFFF" || colour == "ffffff" ||
                        colour == "ffffffff")
                << name << " changes the colour (" << colour << ") at t = " << key.attribute("t").as_string();
        }
    }
}

TEST(ArtSpriteFiles, BallsHaveEveryStateTheGameSwitches) {
    // "grow" and "mouseover" play once and hand back to "default"; every other state must loop, or the
    // sprite would fall back to "default" at once (and a new ball would grow before its turn).
    const std::set<std::string> looping = {"new", "default", "selected", "moving", "hint"};
    for (const std::string& name : ballSprites()) {
        SCOPED_TRACE(name);
        const auto doc = load(name);
        EXPECT_EQ(doc.document_element().attribute("w").as_int(), 56);
        EXPECT_EQ(doc.document_element().attribute("h").as_int(), 56);
        const auto states = spriteAnimations(doc);
        for (const std::string& state : looping) {
            ASSERT_TRUE(states.count(state)) << "no state " << state;
            EXPECT_TRUE(states.at(state).loop) << state << " must loop";
        }
        ASSERT_TRUE(states.count("grow"));
        ASSERT_TRUE(states.count("mouseover"));
        EXPECT_FALSE(states.at("grow").loop);
        EXPECT_FALSE(states.at("mouseover").loop);
        const float grow = playOnceLength(states.at("grow"));
        EXPECT_GE(grow, 0.25f);
        EXPECT_LE(grow, 0.4f);
        const float hover = playOnceLength(states.at("mouseover"));
        EXPECT_GT(hover, 0.1f);
        EXPECT_LE(hover, 0.5f);
    }
}

TEST(ArtSpriteFiles, BoardSpritesHaveTheirStates) {
    struct Case {
        const char* file;
        std::set<std::string> states;
    };
    const Case cases[] = {
        {"data/gfx/board/grid.sprite.xml", {"default", "plate1", "plate2", "none", "highlight"}},
        {"data/gfx/board/path.sprite.xml", {"default"}},
        {"data/gfx/board/turn_path.sprite.xml", {"default"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto doc = load(c.file);
        EXPECT_EQ(doc.document_element().attribute("w").as_int(), 56);
        EXPECT_EQ(doc.document_element().attribute("h").as_int(), 56);
        const auto states = spriteAnimations(doc);
        for (const std::string& state : c.states) {
            ASSERT_TRUE(states.count(state)) << "no child " << state;
            EXPECT_TRUE(states.at(state).loop) << state << " must loop: a cell or marker keeps its look";
        }
    }
}
