#pragma once
// The level editor on the game's real data (the source tree's data/: the editor's screen file, the
// backgrounds, the sprite files; pictures are not needed) with a fresh director, a private per-user
// folder and a fixed frame time of 1/60 s. Levels and the level list live in a temporary folder of
// the test's own (`baseLevelsPath`), never in the source tree.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/EditorScene.h"
#include "support/TestSupport.h"

class EditorBoard;
class EditorCell;

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A grid string of SIZE_X × SIZE_Y characters: '0' everywhere but at the given (x, y) positions.
    static std::string grid(std::initializer_list<std::pair<std::pair<int, int>, char>> at);
    // The text of a level file with these grid strings and further XML inside the root dictionary.
    static std::string levelText(const std::string& map, const std::string& balls, const std::string& locks,
                                 const std::string& more = "");
    // Writes a file of the temporary game root (folders made as needed).
    void write(const std::string& relative, const std::string& text);
    // The text of a file of the temporary game root; "(missing)" when there is none.
    std::string read(const std::string& relative) const;
    // The level list in a layout of its own (one line, no declaration), so that a rewrite shows.
    void writeList(const std::vector<std::string>& names);
    static std::string levelFile(const std::string& name) { return "data/levels/" + name + ".plist.xml"; }

    // A new editor for the level, made the current scene as the game screen does it; one frame run.
    EditorScene& open(const std::string& name);
    void frames(int count);
    // Presses and releases a mouse button over the centre of the cell (x, y) through the scene.
    void clickCell(int x, int y, int button);
    // Presses and releases the left button over the centre of a named object of the current scene.
    void clickOn(const std::string& name);
    // The text of a named object of the current scene, "(none)" when it has none or is missing.
    std::string text(const std::string& name);
    EditorCell& cell(int x, int y);

    UserFolderScope users;
    TempDir root;
    EditorScene* editor = nullptr;
};
