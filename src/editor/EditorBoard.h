#pragma once
// The level editor's model and view of one level file: SIZE_X × SIZE_Y editor cells (index
// y × SIZE_X + x) on which the mouse sets each position's cell and plates, lock and preplaced ball,
// together with the level's probability and delay tables. It keeps the whole parsed file and writes it
// back through the level writer (`LevelFile::write`), which raises "revision" when the text changed.
//
// Loading. A lock is loaded only where a preplaced ball is (a lock without a ball is dropped). A level
// without "probs" or "delays" gets working tables with the seventeen keys "1" … "A" (the digits, the
// seven punctuation characters after them, "A"): probabilities 1.0, delays 0; the save drops the keys
// that are not ball types, so "1" … "9" remain. Such a default table goes into the level only once a
// probability (or delay) is changed: until then the level keeps generating as it did (plain colours by
// "colors"), and saving it unchanged leaves the file as it was.
//
// Files. A missing level file is a new, empty level, written by the first save. A file that exists but
// is not a level (not a property list with a dictionary at its root) is shown empty and never saved
// over, so that its content is not lost. A save compares with the file as this board last read or wrote
// it, so only a save that changes the file raises "revision".

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PropertyList.h"
#include "scene/DisplayObject.h"

class EditorCell;
class ImageData;

enum EditorBoardMode : int { EMODE_BOARD = 0, EMODE_LOCKS = 1, EMODE_BALL = 2 };

class EditorBoard : public DisplayObject {
public:
    // How the level file was found when the board loaded it.
    enum class Source { Read, Missing, Unreadable };

    ~EditorBoard() override;

    // A board of positions without cells, the size of SIZE_X × SIZE_Y cells, stopping state switches.
    void initWithRect(const KSRect& rect) override;
    // The same, then the level of `filename` (see above).
    void initWithRect(const KSRect& rect, const std::string& filename);

    const PlistDictionaryRef& levelData() const { return level_data; }
    EditorBoardMode mode() const { return mode_; }
    void setMode(EditorBoardMode mode) { mode_ = mode; }
    char16_t ballType() const { return ball_type; }
    void setBallType(char16_t type) { ball_type = type; }
    const std::array<Ref<ImageData>, 3>& board_imdata() const { return board_images; }

    // The probability of a ball type (0 when the table lacks it) and its change (stored as a real, as
    // given: 1.1 is written "1.1").
    float getProb(char16_t type) const;
    void setProb(double prob, char16_t type);
    // The delay of a ball type in generation turns (0 when the table lacks it) and its change.
    std::int32_t getDelay(char16_t type) const;
    void setDelay(std::int32_t delay, char16_t type);

    // The plate counter: cells with one plate plus 11 × cells with two plates.
    std::int32_t plates() const;
    // Shows the plate counter in the scene's "plates_count" (and the two counts apart in
    // "plates_detail"); nothing while the board is not in a scene.
    void updatePlatesCounter();

    // Writes the level to `filename`. False when nothing was written (the previous file is intact), with
    // the reason in `error` when given.
    bool saveTo(const std::string& filename, std::string* error = nullptr);

    // The cell at (x, y); none outside the board.
    EditorCell* cellAt(std::uint32_t x, std::uint32_t y) const;
    Source source() const { return source_; }
    const std::string& filename() const { return filename_; }
    // The file's text as last read or written by this board.
    const std::string& dump() const { return dump_; }

    // With CELL_DRAW_ENABLED, first every cell's board picture; then the children.
    void frame(float dt) override;

private:
    // A default table joins the level at its first change.
    void adoptTable(const char* key, const PlistDictionaryRef& table, bool& in_level);

    std::vector<Ref<EditorCell>> cells;
    PlistDictionaryRef level_data;
    EditorBoardMode mode_ = EMODE_BOARD;
    char16_t ball_type = u'1';
    PlistDictionaryRef probs;
    PlistDictionaryRef delays;
    bool probs_in_level = false;
    bool delays_in_level = false;
    std::array<Ref<ImageData>, 3> board_images;
    std::string dump_;
    std::string filename_;
    Source source_ = Source::Missing;
};
