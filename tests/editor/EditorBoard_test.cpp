// The editor board and its cells: the editing rule through real clicks on the editor screen, loading
// (locks, default tables, files that are missing or not levels), the plate counter, and saving with the
// revision rule.

#include "editor/EditorBoard.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "EditorFixture.h"
#include "app/Director.h"
#include "core/KSFile.h"
#include "core/PropertyList.h"
#include "editor/EditorCell.h"

namespace {

// Gives null for text that does not parse, so a test must be sure of the text, or assert the
// result, before reading through it.
PlistDictionaryRef parse(const std::string& text) {
    std::optional<PlistValue> value = PropertyList::parse(text);
    return value ? value->asDictionary() : nullptr;
}

std::string option(const std::string& level_text, const char* key) {
    PlistDictionaryRef level = parse(level_text);
    return level ? level->get("options").asDictionary()->get(key).stringValue() : "(unreadable)";
}

// The grid is one string of rows of 17 cells, so (5, 5) is character 5 * 17 + 5 = 90. at() throws
// when the string is too short, which fails the test instead of reading past its end.
char at(const std::string& grid_string, int x, int y) {
    return grid_string.at(static_cast<std::size_t>(y) * 17 + static_cast<std::size_t>(x));
}

} // namespace

// The plate number carries the whole state of a cell: -1 is no cell, 0 a bare cell, 1 and 2 its
// plates. Left clicks count up and right clicks down, and both stop at their end.
TEST_F(EditorTest, LeftClicksBuildACellUpToTwoPlatesAndRightClicksTakeItAway) {
    write(levelFile("a"), levelText(grid({}), grid({}), grid({})));
    open("a");
    EditorCell& c = cell(3, 4);
    ASSERT_EQ(c.plates(), -1);
    ASSERT_EQ(c.stateName(), "none");

    struct Step {
        int button;
        std::int32_t plates;
        const char* state;
        // In the counter a single plate counts 1 and a double one 11, so a cell with two plates
        // shows "11" and not "2".
        const char* counter;
    };
    // Each step starts from what the one before it left, so the order matters. The repeated last
    // step at either end shows that one more click does nothing.
    const Step steps[] = {
        {msLeft, 0, "default", "0"}, {msLeft, 1, "plate1", "1"},
        {msLeft, 2, "plate2", "11"}, {msLeft, 2, "plate2", "11"}, // a fourth left click changes nothing
        {msRight, 1, "plate1", "1"}, {msRight, 0, "default", "0"},
        {msRight, -1, "none", "0"},  {msRight, -1, "none", "0"},
    };
    int n = 0;
    for (const Step& s : steps) {
        clickCell(3, 4, s.button);
        ++n;
        EXPECT_EQ(c.plates(), s.plates) << "after click " << n;
        EXPECT_EQ(c.stateName(), s.state) << "after click " << n;
        EXPECT_EQ(text("plates_count"), s.counter) << "after click " << n;
    }
}

// In the map a digit is one more than the plates: '0' is no cell, '1' a bare cell, '3' a cell with
// two plates. Both cells here start at 2, which is what locked_plates is measured against.
TEST_F(EditorTest, ARightClickRemovesABallInEveryModeUnlessTheCellIsLocked) {
    // (0, 0) a ball on two plates, (1, 0) a locked ball on two plates.
    write(levelFile("a"), levelText(grid({{{0, 0}, '3'}, {{1, 0}, '3'}}),
                                    grid({{{0, 0}, '5'}, {{1, 0}, '5'}}), grid({{{1, 0}, '1'}})));
    struct Case {
        const char* mode; // the operation that chooses the mode
        const char* arg;
        std::int32_t locked_plates; // what a right click leaves on the locked cell
        bool locked_after;
    };
    const Case cases[] = {
        {"board_mode", nullptr, 1, true},  // the locked ball stays; a plate goes
        {"locks_mode", nullptr, 2, false}, // the locked ball stays; the lock goes
        {"ball:", "9", 2, true},           // nothing happens to the locked cell
    };
    for (const Case& k : cases) {
        // Nothing is saved in this loop, so opening the level again brings back both balls, the
        // lock and the plates for the next mode.
        open("a");
        // An operation with an argument has a colon in its name and goes through the other
        // overload; the two plain modes are called by name alone.
        if (k.arg != nullptr) {
            ASSERT_TRUE(editor->callOperation(k.mode, HandlerArg{k.arg, nullptr}));
        } else {
            ASSERT_TRUE(editor->callOperation(k.mode));
        }
        clickCell(0, 0, msRight);
        EXPECT_EQ(cell(0, 0).ballType(), u'0') << k.mode << ": the ball is removed";
        EXPECT_EQ(cell(0, 0).plates(), 2) << k.mode << ": and nothing else";
        clickCell(1, 0, msRight);
        EXPECT_EQ(cell(1, 0).ballType(), u'5') << k.mode << ": a locked ball stays";
        EXPECT_EQ(cell(1, 0).plates(), k.locked_plates) << k.mode;
        EXPECT_EQ(cell(1, 0).locked(), k.locked_after) << k.mode;
    }
}

TEST_F(EditorTest, LeftClicksPlaceBallsAndLocksAndTheLockStaysOnTop) {
    write(levelFile("a"), levelText(grid({{{2, 2}, '1'}}), grid({}), grid({})));
    open("a");
    editor->ball("8");
    clickCell(2, 2, msLeft);
    EXPECT_EQ(cell(2, 2).ballType(), u'8');
    editor->locks_mode();
    clickCell(2, 2, msLeft);
    EXPECT_TRUE(cell(2, 2).locked());
    // The cell is still locked here. A lock keeps a ball from being removed by a right click, but
    // not from being replaced by a left one.
    editor->ball("h");
    clickCell(2, 2, msLeft);
    EXPECT_EQ(cell(2, 2).ballType(), u'h') << "a new ball replaces the one there";
    ASSERT_TRUE(cell(2, 2).hasChildren());
    // Children are drawn in order, the last on top. A new ball put in after the lock would cover
    // it, so the lock has to end up at the back of the list again.
    EXPECT_EQ(cell(2, 2).children().back()->name(), "lock") << "the lock is drawn above the new ball";
    editor->locks_mode();
    clickCell(2, 2, msRight);
    EXPECT_FALSE(cell(2, 2).locked());
    // The flag and the picture are separate things, and both have to go with the lock.
    EXPECT_EQ(cell(2, 2).getChildByName("lock"), nullptr);
}

TEST_F(EditorTest, LocksSurviveALoadOnlyWhereABallIs) {
    // Locks at (0, 0) on a ball, at (1, 0) on an empty cell, at (2, 0) on a ball where there is no cell.
    write(levelFile("a"),
          levelText(grid({{{0, 0}, '2'}, {{1, 0}, '2'}, {{3, 0}, '3'}}), grid({{{0, 0}, '4'}, {{2, 0}, '4'}}),
                    grid({{{0, 0}, '1'}, {{1, 0}, '1'}, {{2, 0}, '1'}})));
    open("a");
    EXPECT_TRUE(cell(0, 0).locked());
    EXPECT_FALSE(cell(1, 0).locked()) << "a lock without a ball is dropped";
    EXPECT_FALSE(cell(2, 0).locked()) << "nothing is loaded where there is no cell";
    EXPECT_EQ(cell(2, 0).ballType(), u'0');
    EXPECT_EQ(text("plates_count"), "13") << "two single plates and one double: 2 + 11";
    EXPECT_EQ(text("plates_detail"), "2 single, 1 double");

    // A position taken down to no cell keeps its ball and lock in the file; reopened, there is nothing.
    clickCell(0, 0, msRight); // locked: the plate goes
    // The lock protects neither the plate nor the cell: the plates went from 1 to 0 with the first
    // click and go to -1 with this one.
    clickCell(0, 0, msRight); // the cell goes
    ASSERT_EQ(cell(0, 0).plates(), -1);
    ASSERT_TRUE(editor->save());
    const std::string saved = read(levelFile("a"));
    EXPECT_EQ(at(option(saved, "map"), 0, 0), '0');
    EXPECT_EQ(at(option(saved, "preplaced_balls"), 0, 0), '4');
    EXPECT_EQ(at(option(saved, "locks"), 0, 0), '1');
    // The two locks fare differently. This one was dropped while loading, so the board had nothing
    // to write back; the one at (0, 0) was loaded with its ball and outlived its cell.
    EXPECT_EQ(at(option(saved, "locks"), 1, 0), '0') << "the dropped lock is gone from the file";
    // Now (0, 0) is a place without a cell in the file itself, so its ball and lock are skipped on
    // loading, as those at (2, 0) were.
    open("a");
    EXPECT_EQ(cell(0, 0).plates(), -1);
    EXPECT_FALSE(cell(0, 0).locked());
    EXPECT_EQ(cell(0, 0).ballType(), u'0');
}

TEST_F(EditorTest, AnUnchangedSaveKeepsTheRevisionAndAChangedOneRaisesItByOne) {
    // A shipped level. Written by hand, it lacks "locks", which the first save adds: its text changes.
    write(levelFile("03"),
          KSReadFile(std::string(QM_SOURCE_ROOT) + "/data/levels/03.plist.xml").value_or(""));
    // The level was copied into the test's own folder, so the saves do not touch the shipped file.
    open("03");
    ASSERT_TRUE(editor->save());
    const std::string first = read(levelFile("03"));
    ASSERT_EQ(parse(first)->get("revision").intValue(), 1);

    open("03");
    ASSERT_TRUE(editor->save());
    // The whole text is compared, so the order of keys and the layout have to come out the same
    // too, not just the revision.
    EXPECT_EQ(read(levelFile("03")), first) << "nothing changed: the file is as it was, revision 1";

    clickCell(0, 0, msLeft); // a new cell
    ASSERT_TRUE(editor->save());
    const std::string changed = read(levelFile("03"));
    EXPECT_EQ(parse(changed)->get("revision").intValue(), 2);
    EXPECT_EQ(at(option(changed, "map"), 0, 0), '1');
    // There is no reopening before this save. The board has to compare with what it last wrote;
    // measured against the level as it was opened, the new cell would count as a change again and
    // the revision would go to 3.
    ASSERT_TRUE(editor->save());
    EXPECT_EQ(read(levelFile("03")), changed) << "saving the same level again changes nothing more";
}

TEST_F(EditorTest, ALevelWithoutTablesShowsTheDefaultsAndTakesThemOnlyWhenOneChanges) {
    write(levelFile("a"), levelText(grid({{{0, 0}, '2'}}), grid({}), grid({})));
    open("a");
    for (char c : EditorScene::BALL_TYPES) {
        const bool digit = c >= '1' && c <= '9';
        EXPECT_EQ(text(std::string("prob_txt_") + c), digit ? "1.00" : "0.00") << c;
        EXPECT_EQ(text(std::string("delay_txt_") + c), "0") << c;
    }
    // By character code the range from '1' to 'A' also takes in the seven signs between '9' and
    // 'A'. Those and 'A' itself have a value in the board but are no ball types, which is why the
    // saved keys below stop at "9".
    EXPECT_FLOAT_EQ(editor->board()->getProb(u'A'), 1.0f) << "the defaults run from '1' to 'A'";

    // Saved unchanged, the level keeps generating as before: plain colours by "colors", no tables.
    ASSERT_TRUE(editor->save());
    PlistDictionaryRef saved = parse(read(levelFile("a")));
    EXPECT_FALSE(saved->contains("probs"));
    EXPECT_FALSE(saved->contains("delays"));

    // One step is 0.1, from 1.0 to 1.1. Changing a single value is enough for the table to be
    // written with all nine colours, not just the changed one.
    editor->inc_prob("8");
    ASSERT_TRUE(editor->save());
    saved = parse(read(levelFile("a")));
    ASSERT_TRUE(saved->get("probs").asDictionary());
    const PlistDictionary& probs = *saved->get("probs").asDictionary();
    EXPECT_EQ(probs.keys(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9"}))
        << "the keys that are no ball types are dropped";
    EXPECT_DOUBLE_EQ(probs.get("1").doubleValue(), 1.0);
    EXPECT_DOUBLE_EQ(probs.get("8").doubleValue(), 1.1);
    // The kinds are part of the format: probabilities are saved as reals and delays as integers.
    EXPECT_EQ(probs.get("8").kind(), PlistValue::Kind::Real);
    EXPECT_FALSE(saved->contains("delays")) << "no delay was changed";

    editor->inc_delay("9");
    ASSERT_TRUE(editor->save());
    // The reference probs points into the dictionary held until now by saved, so it must not be
    // used after this line.
    saved = parse(read(levelFile("a")));
    ASSERT_TRUE(saved->get("delays").asDictionary());
    const PlistDictionary& delays = *saved->get("delays").asDictionary();
    EXPECT_EQ(delays.size(), 9u);
    EXPECT_EQ(delays.get("1").intValue(), 0);
    EXPECT_EQ(delays.get("9").intValue(), 1);
    EXPECT_EQ(delays.get("9").kind(), PlistValue::Kind::Integer);
}

TEST_F(EditorTest, AMissingLevelIsNewAndAFileThatIsNotALevelIsNeverSavedOver) {
    // "new" is listed but has no file. It also stands before "junk", so the step back at the end
    // has a level to go to and staying put is due to the refused save.
    writeList({"new", "junk"});
    write(levelFile("junk"), "notes, not a level");
    open("new");
    EXPECT_EQ(editor->board()->source(), EditorBoard::Source::Missing);
    EXPECT_NE(text("message").find("new level"), std::string::npos) << text("message");
    clickCell(5, 5, msLeft);
    ASSERT_TRUE(editor->save());
    PlistDictionaryRef created = parse(read(levelFile("new")));
    ASSERT_TRUE(created);
    EXPECT_EQ(at(created->get("options").asDictionary()->get("map").stringValue(), 5, 5), '1');
    EXPECT_EQ(created->get("revision").intValue(), 1);

    open("junk");
    EXPECT_EQ(editor->board()->source(), EditorBoard::Source::Unreadable);
    // Makes a real change, so that the refusal below cannot be taken for a save with nothing to
    // write.
    clickCell(5, 5, msLeft);
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(read(levelFile("junk")), "notes, not a level");
    EXPECT_NE(text("message").find("Not saved"), std::string::npos) << text("message");
    editor->switchLevel("-1");
    EXPECT_EQ(editor->levelName(), "junk") << "the editor stays where the save failed";
}
