// Every picture the build makes, with its size: the build's outputs, this table and the list in
// docs/art-style.md must agree.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "ArtFiles.h"
#include "Picture.h"

namespace {
// Holds the picture sizes in one table and compares two independent sources against it: the PNG
// files in the stage directory and the rows of the style guide. Both tests turn the compact table
// into a map from full file name to size, then check names in both directions, so a picture
// missing on either side fails. The tests share no state and run in any order. Names are the join
// key throughout, so table, stage listing and guide must all spell a path the same way, starting
// with data/gfx/.
struct Size {
    int w;
    int h;
    // Lets EXPECT_EQ compare width and height together; swapped sides count as different.
    bool operator==(const Size&) const = default;
};

// Paths under data/gfx; {a,b} groups expand to one file per choice.
const std::pair<const char*, Size> PICTURES[] = {
    {"balls/{1,2,3,4,5,6,7,a,c,d,e,f,g,h,i,j,k}.png", {56, 56}},
    {"balls/{1,2,3,4,5,6,7,8,9,a,b,c,d,e,f,g,h,i,j,k}_new.png", {56, 56}},
    {"balls/8_{00,01,02,03,04,05,06,07,08,09,10,11,12,13}.png", {56, 56}},
    {"balls/{9,b}_{0,1,2}.png", {56, 56}},
    {"balls/shadow.png", {56, 56}},
    {"balls/halo_{0,1,2,3}.png", {56, 56}},
    {"board/cell{,_plate1,_plate2,_none}.png", {56, 56}},
    {"board/cell_highlight_{0,1,2}.png", {56, 56}},
    {"board/board_{01,02,03}.png", {952, 504}},
    {"board/frame/{top,right,bottom,left}.png", {56, 56}},
    {"board/frame/corner_{in,out}_{top_right,bottom_right,bottom_left,top_left}.png", {56, 56}},
    {"board/{lock,path,noway}.png", {56, 56}},
    {"board/turn_path_{0,1,2}.png", {56, 56}},
    {"ui/button_{default,active,pressed,disabled}.png", {48, 48}},
    {"ui/button_round_{default,active,pressed,disabled}.png", {48, 48}},
    {"ui/level_{default,active,pressed,disabled,selection}.png", {64, 64}},
    {"ui/checkbox_{default,active,pressed,mark}.png", {32, 32}},
    {"ui/slider_{track,fill}.png", {18, 18}},
    {"ui/slider_knob.png", {28, 28}},
    {"ui/progress_track.png", {24, 24}},
    {"ui/progress_fill.png", {232, 16}},
    {"ui/{list_selection,textfield,tooltip}.png", {24, 24}},
    {"ui/text_cursor.png", {4, 24}},
    {"ui/panel.png", {96, 96}},
    {"ui/popup.png", {120, 120}},
    {"ui/medal_{gold,silver}.png", {32, 32}},
    {"ui/medal_{gold,silver}_big.png", {64, 64}},
    {"ui/icon_{sound,sound_off,music,music_off,fullscreen,windowed,pause,play,back,close}.png", {32, 32}},
    {"ui/icon_{arrow_left,arrow_right,arrow_up,arrow_down,coin,clock,star}.png", {32, 32}},
    {"ui/{menu,game}_background.png", {1024, 768}},
    {"ui/pointer.png", {40, 40}},
    {"backgrounds/{moor_morning,moor_lake,heather_hills,moor_evening}.png", {1024, 768}},
    {"backgrounds/{river_ford,stone_walls,standing_stones,storm_moor,moonlit_tor}.png", {1024, 768}},
    {"fx/{ring,sparkle,puff,star}.png", {64, 64}},
    {"fx/glow.png", {128, 128}},
    {"fx/burst.png", {192, 192}},
    {"fx/{slab_oak,slab_walnut,padlock_open}.png", {56, 56}},
    {"fx/banner.png", {360, 88}},
    {"menu/logo.png", {640, 208}},
    {"menu/splash_background.png", {512, 384}},
    {"menu/splash_emblem.png", {200, 200}},
    {"menu/round_{default,active,pressed}.png", {64, 64}},
    {"menu/icon_{trophy,players,scroll,cog,door,house,endless,map}.png", {40, 40}},
    {"menu/map.png", {736, 568}},
    {"menu/badge_5balls{,_locked}.png", {128, 128}},
    {"menu/swallow_{0,1,2,3}.png", {24, 24}},
    {"menu/{leaf_green,leaf_gold,thistledown}.png", {16, 16}},
    {"house/background_{0,1}.png", {900, 768}},
    {"house/upgrade0.png", {274, 168}},
    {"house/upgrade1.png", {62, 74}},
    {"house/upgrade2.png", {216, 78}},
    {"house/upgrade3.png", {270, 172}},
    {"house/upgrade4.png", {38, 100}},
    {"house/upgrade5.png", {180, 42}},
    {"house/upgrade6.png", {206, 40}},
    {"house/upgrade7.png", {188, 30}},
    {"house/upgrade8.png", {72, 114}},
    {"house/upgrade9.png", {608, 68}},
    {"house/upgrade10.png", {230, 176}},
    {"house/upgrade11.png", {110, 140}},
    {"house/upgrade12.png", {82, 68}},
    {"house/upgrade13.png", {94, 100}},
    {"house/upgrade14.png", {120, 74}},
    {"house/upgrade15.png", {426, 50}},
    {"house/upgrade16.png", {236, 272}},
    {"house/upgrade17.png", {270, 356}},
    {"house/upgrade18.png", {218, 142}},
    {"house/upgrade19.png", {418, 366}},
    {"house/upgrade20.png", {408, 156}},
    {"house/upgrade21.png", {214, 146}},
    {"house/upgrade22.png", {368, 84}},
    {"house/upgrade23.png", {228, 102}},
    {"house/upgrade24.png", {402, 378}},
    {"house/icon_upgrade{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24}.png", {72, 72}},
    {"house/card_upgrade{1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24}.png", {240, 180}},
    {"house/marker.png", {32, 32}},
    {"house/check.png", {32, 32}},
    {"house/note.png", {24, 24}},
    {"icon.png", {64, 64}},
    {"icon_32.png", {32, 32}},
};

// Expands each pattern into full names that share the row's size. For example,
// "menu/badge_5balls{,_locked}.png" has an empty first choice, so it gives
// data/gfx/menu/badge_5balls.png and data/gfx/menu/badge_5balls_locked.png, both 128 by 128.
std::map<std::string, Size> expected() {
    std::map<std::string, Size> out;
    for (const auto& [pattern, size] : PICTURES) {
        for (const std::string& name : art_test::expandBraces(std::string("data/gfx/") + pattern)) {
            // A name produced by two patterns keeps the size of the later one without any failure,
            // so patterns must not overlap.
            out[name] = size;
        }
    }
    return out;
}
} // namespace

TEST(ArtPictureSizes, TheBuildMakesExactlyTheListedPicturesAtTheirSizes) {
    const auto table = expected();
    std::set<std::string> built;
    for (const std::string& name : art_test::stagedFiles(".png")) {
        built.insert(name);
        // An expectation rather than an assertion, so one run reports every unlisted picture.
        EXPECT_TRUE(table.count(name)) << name << " is built but not listed";
    }
    for (const auto& [name, size] : table) {
        if (!built.count(name)) {
            ADD_FAILURE() << name << " is listed but not built";
            // Skips the load, which would otherwise end the test at the first absent file and hide
            // the remaining ones.
            continue;
        }
        const auto p = loadPicture((art_test::stageDir() / name).string());
        // Guards the dereferences below; a picture that fails to load ends the test, leaving later
        // entries unchecked.
        ASSERT_TRUE(p) << name;
        // The extra parentheses keep the preprocessor from splitting the braced Size at its comma
        // into two macro arguments.
        EXPECT_EQ((Size{p->width, p->height}), size) << name << " is " << p->width << " x " << p->height;
    }
}

TEST(ArtPictureSizes, TheArtStyleGuideListsEveryPictureWithItsSize) {
    // Rows of the guide's table: | `data/gfx/...png` | W × H | ...
    std::ifstream in(art_test::sourceDir() / "docs" / "art-style.md");
    // Without this stop, an unreadable guide would look like an empty one and the failure would
    // blame the first picture instead.
    ASSERT_TRUE(in) << "docs/art-style.md is missing";
    // The row must start the line, have the path in backticks and use the × sign, not the letter
    // x, with nothing but spaces between the height and the closing bar. A row such as "48 × 48 px
    // |" does not match and its pictures are then reported as undocumented.
    const std::regex row(R"(^\|\s*`(data/gfx/[^`]+\.png)`\s*\|\s*(\d+)\s*×\s*(\d+)\s*\|)");
    std::map<std::string, Size> documented;
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        // Headings, prose and other tables fall through here silently.
        if (std::regex_search(line, m, row)) {
            // The guide may use the same brace groups as the table: a row for
            // ui/medal_{gold,silver}.png with 32 × 32 fills two entries.
            for (const std::string& name : art_test::expandBraces(m[1].str())) {
                // The pattern admits digits only, so std::stoi can fail only on a number too large
                // for int, which throws. A repeated name keeps its last row.
                documented[name] = Size{std::stoi(m[2].str()), std::stoi(m[3].str())};
            }
        }
    }
    const auto table = expected();
    for (const auto& [name, size] : table) {
        // Has to be an assertion, because at() on the next line throws for an absent name. The
        // first undocumented picture therefore ends the test, while wrong sizes are all collected.
        ASSERT_TRUE(documented.count(name)) << name << " is not in docs/art-style.md";
        EXPECT_EQ(documented.at(name), size) << name;
    }
    // The reverse direction catches rows left behind after a picture is dropped from the table. It
    // consults the table, not the stage directory, so "not built" holds only while the other test
    // passes.
    for (const auto& [name, size] : documented) {
        EXPECT_TRUE(table.count(name)) << "docs/art-style.md lists " << name << ", which is not built";
    }
}
