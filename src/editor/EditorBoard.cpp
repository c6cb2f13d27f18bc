/*
 * Builds the grid of cells, fills it from a level's property list and turns it back into grid data
 * for the level writer. Loading first makes an empty board, then decodes the "map",
 * "preplaced_balls" and "locks" strings into calls on each cell. From then on the cells hold the
 * edited state, while `level_data` keeps the rest of the file, and a save combines the two. Cells
 * call back into the board whenever their plates change, so that the counters follow.
 */
#include "editor/EditorBoard.h"

#include "app/Director.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "editor/EditorCell.h"
#include "render/ImageData.h"
#include "render/Render.h"
#include "rules/LevelFile.h"
#include "scene/Scene.h"

namespace {

constexpr const char* kBoardImages[3] = {"data/gfx/board/board_01.png", "data/gfx/board/board_02.png",
                                         "data/gfx/board/board_03.png"};

// The default table: the seventeen characters from "1" to "A", each with `value`.
PlistDictionaryRef defaultTable(const PlistValue& value) {
    auto table = std::make_shared<PlistDictionary>();
    for (char c = '1'; c <= 'A'; ++c) {
        table->set(std::string(1, c), value);
    }
    return table;
}

} // namespace

// Cells are counted references and can outlive the board, yet each was given a plain pointer to
// it, so they are told to let go first. The null test covers entries that were assigned but never
// filled.
EditorBoard::~EditorBoard() {
    for (const Ref<EditorCell>& cell : cells) {
        if (cell) {
            cell->detachFromBoard();
        }
    }
}

void EditorBoard::initWithRect(const KSRect& rect) {
    DisplayObject::initWithRect(rect);
    // Only the position of `rect` survives: the size is replaced by that of the whole grid.
    setSize(KSMakeSize(static_cast<float>(SIZE_X) * CELL_W, static_cast<float>(SIZE_Y) * CELL_H));
    setStateStop(true);
    mode_ = EMODE_BOARD;
    ball_type = u'1';
    // The vector gets its full length first because the loops run column by column but store row
    // by row. If SIZE_X were 10, cell (3, 2) would go to index 23.
    cells.assign(static_cast<std::size_t>(SIZE_X) * SIZE_Y, nullptr);
    for (std::uint32_t x = 0; x < SIZE_X; ++x) {
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            auto cell = KSMake<EditorCell>();
            cell->initWithPlates(-1, x, y, this);
            cells[static_cast<std::size_t>(y) * SIZE_X + x] = cell;
            addChild(cell);
        }
    }
    // Without a renderer the pictures stay null, and `EditorCell::draw` then draws nothing.
    if (Render* r = render().get()) {
        for (std::size_t i = 0; i < board_images.size(); ++i) {
            board_images[i] = r->loadImage(kBoardImages[i]);
        }
    }
}

void EditorBoard::initWithRect(const KSRect& rect, const std::string& filename) {
    // The cells must exist before the level is applied, as the loop below writes into them by
    // index.
    initWithRect(rect);
    setStateStop(true);
    filename_ = filename;

    KSLog("loading level from %@", filename);
    std::optional<std::string> text = KSReadFile(filename);
    std::optional<PlistValue> parsed = text ? PropertyList::parse(*text) : std::nullopt;
    if (parsed && parsed->asDictionary()) {
        source_ = Source::Read;
        level_data = parsed->asDictionary();
    } else {
        // Text that was read but gave no dictionary marks the file Unreadable, which later blocks
        // saving over it; no text at all means Missing.
        source_ = text ? Source::Unreadable : Source::Missing;
        if (text) {
            KSLog("the level file %@ is not a level; it will not be saved over", filename);
        }
        level_data = std::make_shared<PlistDictionary>();
    }
    dump_ = text.value_or("");

    // An "options" dictionary is put in when absent, since the next statement dereferences it
    // without a test.
    if (!level_data->get("options").asDictionary()) {
        level_data->set("options", PlistValue::makeDictionary());
    }
    const PlistDictionary& options = *level_data->get("options").asDictionary();
    const std::u16string map = LevelFile::gridString(options.get("map"));
    const std::u16string locks = LevelFile::gridString(options.get("locks"));
    const std::u16string balls = LevelFile::gridString(options.get("preplaced_balls"));

    probs_in_level = level_data->get("probs").asDictionary() != nullptr;
    probs = probs_in_level ? level_data->get("probs").asDictionary() : defaultTable(PlistValue(1.0));
    delays_in_level = level_data->get("delays").asDictionary() != nullptr;
    delays = delays_in_level ? level_data->get("delays").asDictionary() : defaultTable(PlistValue(0));

    for (std::uint32_t x = 0; x < SIZE_X; ++x) {
        for (std::uint32_t y = 0; y < SIZE_Y; ++y) {
            const std::size_t i = static_cast<std::size_t>(y) * SIZE_X + x;
            EditorCell& cell = *cells[i];
            const char16_t m = LevelFile::gridChar(map, i);
            if (m == u'0') {
                cell.setPlates(-1);
                continue;
            }
            // The map character is one above the plate count: '1' gives 0 plates, '2' gives 1 and
            // '3' gives 2. A '0' was handled above, and any ball or lock recorded at that position
            // is skipped with it.
            cell.setPlates(static_cast<std::int32_t>(m) - static_cast<std::int32_t>(u'1'));
            const char16_t b = LevelFile::gridChar(balls, i);
            if (b != u'0') {
                // The ball goes in before the lock, so the lock becomes the later child and is
                // drawn over it.
                cell.setBall(b);
                if (LevelFile::gridChar(locks, i) != u'0') {
                    cell.setLocked(true);
                }
            }
        }
    }
    updatePlatesCounter();
}

float EditorBoard::getProb(char16_t type) const {
    const PlistValue* value = probs ? probs->find(LevelFile::utf8(type)) : nullptr;
    return value != nullptr ? value->floatValue() : 0.0f;
}

void EditorBoard::setProb(double prob, char16_t type) {
    // The table must join the level before the change, because the save writes `level_data` and
    // not `probs`. After the first call the flag makes this step do nothing.
    adoptTable("probs", probs, probs_in_level);
    probs->set(LevelFile::utf8(type), PlistValue(prob));
}

std::int32_t EditorBoard::getDelay(char16_t type) const {
    const PlistValue* value = delays ? delays->find(LevelFile::utf8(type)) : nullptr;
    return value != nullptr ? LevelFile::intValue(*value) : 0;
}

void EditorBoard::setDelay(std::int32_t delay, char16_t type) {
    adoptTable("delays", delays, delays_in_level);
    delays->set(LevelFile::utf8(type), PlistValue(delay));
}

void EditorBoard::adoptTable(const char* key, const PlistDictionaryRef& table, bool& in_level) {
    if (!in_level && level_data && table) {
        level_data->set(key, PlistValue(table));
        in_level = true;
    }
}

// Three single and two double cells give 3 + 2 × 11 = 25. Cells with −1 or 0 plates add nothing.
std::int32_t EditorBoard::plates() const {
    std::int32_t count = 0;
    for (const Ref<EditorCell>& cell : cells) {
        if (cell->plates() == 1) {
            count += 1;
        } else if (cell->plates() == 2) {
            count += 11;
        }
    }
    return count;
}

void EditorBoard::updatePlatesCounter() {
    Scene* s = scene();
    if (s == nullptr) {
        return;
    }
    // Both labels are looked up by name on each call and either may be absent, so a scene can show
    // one, both or neither.
    if (DisplayObject* counter = s->getChildByName("plates_count")) {
        counter->setText(KSFormat("%i", plates()));
    }
    if (DisplayObject* detail = s->getChildByName("plates_detail")) {
        std::int32_t single = 0, twice = 0;
        for (const Ref<EditorCell>& cell : cells) {
            single += cell->plates() == 1 ? 1 : 0;
            twice += cell->plates() == 2 ? 1 : 0;
        }
        detail->setText(KSFormat("%i single, %i double", single, twice));
    }
}

bool EditorBoard::saveTo(const std::string& filename, std::string* error) {
    // Only the name the board was loaded from is refused; saving under another name goes ahead.
    if (source_ == Source::Unreadable && filename == filename_) {
        const std::string why = "the file there is not a level and is kept as it is";
        KSLog("level not saved to %@: %@", filename, why);
        if (error != nullptr) {
            *error = why;
        }
        return false;
    }
    // The grid keeps the index order of `cells`, row by row, which is also the order in which the
    // loader reads the strings.
    std::vector<LevelFile::CellData> grid(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        grid[i] = {cells[i]->plates(), cells[i]->ballType(), cells[i]->locked()};
    }
    if (!LevelFile::write(filename, level_data, grid, dump_, error)) {
        return false;
    }
    // A copy saved under another name leaves `dump_` and `source_` describing the loaded file.
    // After a save to its own name the text is read back, and the old text stays if that read
    // fails.
    if (filename == filename_) {
        // The next save compares with what is on disk now.
        dump_ = KSReadFile(filename).value_or(dump_);
        source_ = Source::Read;
    }
    return true;
}

// The coordinates are unsigned, so a negative value converted by a caller becomes huge and fails
// the range test. The second test covers a board whose cells have not been made yet.
EditorCell* EditorBoard::cellAt(std::uint32_t x, std::uint32_t y) const {
    if (x >= SIZE_X || y >= SIZE_Y) {
        return nullptr;
    }
    const std::size_t i = static_cast<std::size_t>(y) * SIZE_X + x;
    return i < cells.size() ? cells[i].get() : nullptr;
}

void EditorBoard::frame(float dt) {
    Render* r = render().get();
    if (CELL_DRAW_ENABLED && r != nullptr && !r->isSimulating()) {
        r->push();
        // Cell rectangles are relative to the board, so the origin is shifted for them, and `pop`
        // restores it before the children are handled. Drawing the pictures first puts them
        // beneath the cell sprites.
        r->translate(rect().origin);
        for (const Ref<EditorCell>& cell : cells) {
            cell->draw();
        }
        r->pop();
    }
    DisplayObject::frame(dt);
}
