/*
 * Drives the level editor screen: the operation names used by the screen file are bound to methods
 * that change the open level's board or its table of options, and the result is written back to
 * disk. Opening runs in a fixed order: the operations are registered, `reload` builds the screen,
 * and `reset` then loads the level through `loadLevel`, which makes a new board and takes
 * `level_data` from it. Option edits go through `options()` into that table, while cells,
 * probabilities and delays are held by the board. Switching levels, playing the level and starting
 * the bot all go through `save` first and stop when it fails. The bot runs beside the editing, and
 * `frame` brings its progress to the screen.
 */
#include "editor/EditorScene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "GameScene.h"
#include "LevelList.h"
#include "app/Director.h"
#include "config.h"
#include "core/KSFile.h"
#include "core/KSLog.h"
#include "editor/BotReport.h"
#include "editor/EditorBoard.h"
#include "rules/LevelFile.h"

namespace {

constexpr Color kMessageInk{0xFF3B2A1Eu};
constexpr Color kProblemInk{0xFFB8352Cu};

std::string levelListPath() {
    return baseLevelsPath + "data/levelset.xml";
}

// The level list as the editor reads and writes it: the array itself, so that a rewrite keeps every
// entry; none when it cannot be read.
PlistArrayRef readLevelList() {
    return PropertyList::readArray(levelListPath());
}

// The position of a level name in the list.
std::optional<std::size_t> positionIn(const PlistArray& list, const std::string& name) {
    // The first match wins when a name is listed twice. Entries that are not text never match but
    // still count as places: in ("01", 5, "02") the name "02" is at 2.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (const std::string* entry = list.at(i).asString(); entry != nullptr && *entry == name) {
            return i;
        }
    }
    return std::nullopt;
}

// The whole number of a handler's text ("+1", "-1", "3"); 0 for anything else.
std::int64_t stepOf(const std::string& text) {
    // A step of 0 makes `moveLevel` leave the list alone and makes `switchLevel` save and open the
    // same level again.
    return PlistValue(text).intValue();
}

// A probability kept on hundredths, so that what the screen shows is what the game weighs.
double hundredths(double value) {
    // Removes the drift of repeated steps: 0.1 + 0.2 gives 0.30000000000000004 as a double, which
    // becomes 30 after scaling and rounding, and then 0.3.
    return std::round(value * 100.0) / 100.0;
}

// Removes the temporary files that an editor killed in the middle of a save left beside the level files
// and the level list ("03.plist.xml.XXXXXX", "levelset.xml.XXXXXX"). One younger than a minute may be
// another running editor's save in progress and is left alone.
void removeStaleTemporaryFiles() {
    // The two folders are searched separately because each has its own rule for the names: any
    // level file in the first, the level list alone in the second.
    std::vector<std::string> removed = KSRemoveStaleTemporaryFiles(
        baseLevelsPath + "data/levels", [](std::string_view name) { return name.ends_with(".plist.xml"); });
    for (const std::string& path : KSRemoveStaleTemporaryFiles(
             baseLevelsPath + "data", [](std::string_view name) { return name == "levelset.xml"; })) {
        removed.push_back(path);
    }
    for (const std::string& path : removed) {
        KSLog("EditorScene: removed %@, left by a save that did not finish", path);
    }
}

// The modification time of a file; none when it cannot be read.
std::optional<std::filesystem::file_time_type> modified(const std::string& path) {
    std::error_code error;
    // With an error code the call does not throw. The time it returns on failure is no real time,
    // so the error has to be checked before the value is used.
    const auto time = std::filesystem::last_write_time(path, error);
    return error ? std::nullopt : std::optional(time);
}

} // namespace

// Each name serves twice: as the key in the level's options and, with "_txt" added, as the name of
// the text object that shows it, so "colors" is shown in "colors_txt". The list is built at the
// first call.
const std::vector<std::string>& EditorScene::intOptions() {
    static const std::vector<std::string> names = {"initial_balls", "colors",     "balls",
                                                   "rballs",        "rate_limit", "gold_time"};
    return names;
}

void EditorScene::init() {
    BaseScene::init();
    registerOperations();
}

void EditorScene::registerOperations() {
    // Wraps a method that takes the handler's text. The stored operation has its own copy of the
    // method pointer but refers to this scene by a plain pointer, so it may only be run while the
    // scene exists.
    auto with = [this](const char* name, void (EditorScene::*op)(const std::string&)) {
        registerOperation(name,
                          OperationWithArg([this, op](const HandlerArg& arg) { (this->*op)(arg.text); }));
    };
    registerOperation("board_mode", Operation([this] { board_mode(); }));
    registerOperation("locks_mode", Operation([this] { locks_mode(); }));
    with("ball:", &EditorScene::ball);
    with("inc_option:", &EditorScene::inc_option);
    with("dec_option:", &EditorScene::dec_option);
    with("inc_prob:", &EditorScene::inc_prob);
    with("dec_prob:", &EditorScene::dec_prob);
    with("inc_delay:", &EditorScene::inc_delay);
    with("dec_delay:", &EditorScene::dec_delay);
    with("setBackground:", &EditorScene::setBackground);
    // The step is limited before it is narrowed to int, since a text such as "5000000000" does not
    // fit in one. It becomes 1000 here, and `switchBg` then stops at the end of its list.
    registerOperation("switchBg:", OperationWithArg([this](const HandlerArg& arg) {
                          switchBg(static_cast<int>(std::clamp<std::int64_t>(stepOf(arg.text), -1000, 1000)));
                      }));
    registerOperation("prevBg", Operation([this] { prevBg(); }));
    registerOperation("nextBg", Operation([this] { nextBg(); }));
    with("moveLevel:", &EditorScene::moveLevel);
    with("switchLevel:", &EditorScene::switchLevel);
    registerOperation("save", Operation([this] { save(); }));
    registerOperation("saveexit", Operation([this] { saveexit(); }));
    registerOperation("runBot", Operation([this] { runBot(); }));
}

// The name has to be set before `reset`, which loads whatever `level_name` holds. There is no
// board yet during this first `reload`, so it only loads the screen file, and `loadLevel` fills in
// the texts afterwards.
void EditorScene::initWithLevel(const std::string& name) {
    init();
    level_name = name;
    KSLog("EditorScene initWithLevel: %@", name);
    removeStaleTemporaryFiles();
    reload();
    reset();
}

// Rebuilds the screen around the board being edited, so changes not yet saved survive; `reset` is
// the call that drops them. `board_` keeps its own reference to the board while the old screen is
// cleared. The texts of the new screen start from the file, which is why they are written again
// here.
void EditorScene::reload() {
    // A second load of the screen file replaces the first instead of adding to it.
    clear();
    loadFromFile(SCREEN_FILE);
    if (!board_) {
        return;
    }
    if (DisplayObject* container = getChildByName("board")) {
        container->addChild(board_);
    }
    board_->updatePlatesCounter();
    updateProbTxts();
    updateDelayTxts();
    linkTexts();
    setBackground(options()->get("background").stringValue());
    showBackgroundName();
    setTextOf("levelname", level_name);
    showLevelPosition();
    showMode();
    showBotReport();
}

void EditorScene::reset() {
    BaseScene::reset();
    loadLevel(level_name);
}

// `name` may be a reference to `level_name` itself, as it is when called from `reset`; the
// assignment is then harmless. It comes first because `levelPath()` is built from `level_name`.
void EditorScene::loadLevel(const std::string& name) {
    level_name = name;
    DisplayObject* container = getChildByName("board");
    if (container != nullptr) {
        container->clear();
    }
    // Read from the old board before it is replaced below. The first load has no old board and
    // starts with cells and plates, and ball type '1'.
    const EditorBoardMode mode = board_ ? board_->mode() : EMODE_BOARD;
    const char16_t type = board_ ? board_->ballType() : u'1';
    board_ = KSMake<EditorBoard>();
    board_->initWithRect(KSZeroRect, levelPath());
    // The mode chosen stays when the designer moves on to another level.
    board_->setMode(mode);
    board_->setBallType(type);
    if (container != nullptr) {
        container->addChild(board_);
    } else {
        KSLog("EditorScene: the screen has no \"board\"");
    }
    board_->updatePlatesCounter();
    updateProbTxts();
    updateDelayTxts();
    // Has to come before the first use of `options()`, which would otherwise give the table of the
    // level open before. The probability and delay texts above read from the board and do not
    // depend on it.
    level_data = board_->levelData();

    // From here on every option is text, and it is saved as text. (A nested table, which no option of
    // the game has, is kept as it is rather than lost.)
    const PlistDictionaryRef opts = options();
    for (const std::string& key : opts->keys()) {
        const PlistValue& value = opts->get(key);
        if (value.isNumber() || value.kind() == PlistValue::Kind::Boolean) {
            // The new text is complete before `set` replaces the entry that `value` may refer to;
            // `value` is not used after that.
            opts->set(key, PlistValue(value.stringValue()));
        }
    }
    linkTexts();
    setBackground(opts->get("background").stringValue());
    showBackgroundName();
    setTextOf("levelname", name);
    showLevelPosition();
    showMode();
    showBotReport();
    // Each case sets the message, so whatever an earlier action said is gone after a load. A
    // caller with something to say about the load must say it afterwards, as `switchLevel` does.
    switch (board_->source()) {
    case EditorBoard::Source::Read:
        showMessage("", false);
        break;
    case EditorBoard::Source::Missing:
        showMessage(KSFormat("%@ is a new level: the first save writes %@", name, levelPath()), false);
        break;
    case EditorBoard::Source::Unreadable:
        showMessage(KSFormat("%@ is not a level file; it will not be saved over", levelPath()), true);
        break;
    }
}

void EditorScene::linkTexts() {
    const PlistDictionaryRef opts = options();
    for (const std::string& option : intOptions()) {
        const PlistValue* value = opts->find(option);
        // A dash marks an option the level does not have, which is different from one set to 0.
        // Showing it does not add the option.
        setTextOf((option + "_txt").c_str(), value != nullptr ? value->stringValue() : std::string("–"));
    }
}

// ---- modes ----

void EditorScene::board_mode() {
    if (board_) {
        board_->setMode(EMODE_BOARD);
    }
    showMode();
}

void EditorScene::locks_mode() {
    if (board_) {
        board_->setMode(EMODE_LOCKS);
    }
    showMode();
}

void EditorScene::ball(const std::string& type) {
    const char16_t c = LevelFile::firstChar(type);
    // An empty text gives the character 0 and leaves both the mode and the ball type as they were.
    if (board_ && c != 0) {
        board_->setMode(EMODE_BALL);
        board_->setBallType(c);
    }
    showMode();
}

// Writes the mode's description and moves the marker to the matching button. The button's name is
// built from the mode, and for balls from the type too: type '3' looks for "mode_ball_3".
void EditorScene::showMode() {
    if (!board_) {
        return;
    }
    std::string marked;
    switch (board_->mode()) {
    case EMODE_BOARD:
        setTextOf("mode_txt", "Cells and plates: left click adds, right click takes away");
        marked = "mode_board";
        break;
    case EMODE_LOCKS:
        setTextOf("mode_txt", "Locks: left click locks, right click unlocks (a lock is kept on a ball)");
        marked = "mode_locks";
        break;
    case EMODE_BALL:
        setTextOf("mode_txt", KSFormat("Balls: left click places ball %@, right click removes a ball",
                                       LevelFile::utf8(board_->ballType())));
        marked = "mode_ball_" + LevelFile::utf8(board_->ballType());
        break;
    }
    DisplayObject* marker = getChildByName("mode_marker");
    DisplayObject* button = getChildByName(marked);
    if (marker != nullptr) {
        // Hidden when the screen has no button of that name, so that it does not stay on the
        // button of the mode before.
        marker->setVisible(button != nullptr);
        if (button != nullptr && marker->parent() != nullptr) {
            // The marker lies under the button with a margin of 4, in its parent's coordinates; its
            // picture takes the button's size.
            const KSPoint at = button->absolutePosition();
            const KSPoint base = marker->parent()->absolutePosition();
            const KSSize size =
                KSMakeSize(button->rect().size.width + 8.0f, button->rect().size.height + 8.0f);
            // For example, a 40 × 40 button at (100, 50) and a marker parent at (20, 10) give a
            // marker at (76, 36) of 48 × 48: 4 more on every side.
            marker->setRect(KSMakeRect(at.x - base.x - 4.0f, at.y - base.y - 4.0f, size.width, size.height));
            if (DisplayObject* picture = marker->getFirstChild()) {
                picture->setRect(KSMakeRect(0.0f, 0.0f, size.width, size.height));
            }
        }
    }
}

// ---- options, probabilities, delays ----

void EditorScene::inc_option(const std::string& name) {
    changeIntOption(name, +1);
}

void EditorScene::dec_option(const std::string& name) {
    changeIntOption(name, -1);
}

// The name is not compared with `intOptions()`, so a button can change any option, and a new name
// creates one. "5" with +1 is stored as "6"; a missing option is first made "0" and then becomes
// "1" or "-1".
void EditorScene::changeIntOption(const std::string& name, std::int64_t diff) {
    if (name.empty()) {
        return;
    }
    const PlistDictionaryRef opts = options();
    if (!opts->contains(name)) {
        opts->set(name, PlistValue("0"));
        linkTexts();
    }
    const std::int64_t value = LevelFile::intValue(opts->get(name)) + diff;
    // Stored as text, the form `loadLevel` gives to all number options.
    opts->set(name, PlistValue(KSFormat("%i", value)));
    setTextOf((name + "_txt").c_str(), opts->get(name).stringValue());
}

void EditorScene::inc_prob(const std::string& type) {
    const char16_t c = LevelFile::firstChar(type);
    if (!board_ || c == 0) {
        return;
    }
    // Only the lower end is limited, in `dec_prob`; there is no upper limit here. 0.25 goes to
    // 0.35, since values are kept on hundredths and not on tenths.
    board_->setProb(hundredths(static_cast<double>(board_->getProb(c)) + 0.1), c);
    updateProbTxtFor(c);
}

void EditorScene::dec_prob(const std::string& type) {
    const char16_t c = LevelFile::firstChar(type);
    if (!board_ || c == 0) {
        return;
    }
    // Limited after rounding: 0.05 goes to −0.05 and is then held at 0. On a tie `std::max`
    // returns its first argument, so a rounded −0.0 also becomes plain 0.0 and is not shown with a
    // minus sign.
    board_->setProb(std::max(0.0, hundredths(static_cast<double>(board_->getProb(c)) - 0.1)), c);
    updateProbTxtFor(c);
}

void EditorScene::inc_delay(const std::string& type) {
    const char16_t c = LevelFile::firstChar(type);
    if (!board_ || c == 0) {
        return;
    }
    const std::int32_t delay = board_->getDelay(c);
    // At the largest value one more would overflow the signed integer, which is undefined
    // behaviour, so the delay stays there.
    if (delay < INT32_MAX) {
        board_->setDelay(delay + 1, c);
    }
    updateDelayTxtFor(c);
}

void EditorScene::dec_delay(const std::string& type) {
    const char16_t c = LevelFile::firstChar(type);
    if (!board_ || c == 0) {
        return;
    }
    const std::int32_t delay = board_->getDelay(c);
    // A delay of 0 or less is left as it is; the text is refreshed either way.
    if (delay > 0) {
        board_->setDelay(delay - 1, c);
    }
    updateDelayTxtFor(c);
}

void EditorScene::updateProbTxtFor(char16_t type) {
    if (board_) {
        // Two decimals show the whole value, as `inc_prob` and `dec_prob` keep it on hundredths.
        // The object's name ends in the type character, as in "prob_txt_a".
        setTextOf(("prob_txt_" + LevelFile::utf8(type)).c_str(), KSFormat("%.2f", board_->getProb(type)));
    }
}

void EditorScene::updateProbTxts() {
    for (char c : BALL_TYPES) {
        // The types are all ASCII, so widening the char gives the same character in UTF-16.
        updateProbTxtFor(static_cast<char16_t>(c));
    }
}

void EditorScene::updateDelayTxtFor(char16_t type) {
    if (board_) {
        setTextOf(("delay_txt_" + LevelFile::utf8(type)).c_str(), KSFormat("%i", board_->getDelay(type)));
    }
}

void EditorScene::updateDelayTxts() {
    for (char c : BALL_TYPES) {
        updateDelayTxtFor(static_cast<char16_t>(c));
    }
}

// ---- background ----

void EditorScene::setBackground(const std::string& name) {
    // Only changes the picture shown. The level's "background" option is written by `switchBg`, so
    // loading can call this with the stored name without altering the level.
    DisplayObject* container = getChildByName("background");
    if (container == nullptr) {
        return;
    }
    // Cleared before the name is checked, so a name that is refused leaves an empty background and
    // not the picture of the previous level.
    container->clear();
    const std::string file = std::string(BACKGROUNDS) + "/" + name;
    // Only a file of the background folder itself (a name from a level file names no other path).
    if (name.empty() || name.find('/') != std::string::npos || !KSFileExists(Director::getPath(file))) {
        KSLog("EditorScene: no background file %@", file);
        return;
    }
    container->loadFromFile(file);
}

std::vector<std::string> EditorScene::backgrounds() const {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened sets `error` and yields no entries, so the result is an empty
    // list, which `switchBg` reports.
    for (const auto& entry : std::filesystem::directory_iterator(Director::getPath(BACKGROUNDS), error)) {
        const std::string name = entry.path().filename().string();
        std::error_code kind_error;
        // The separate error code keeps an entry whose kind cannot be read from throwing; it
        // counts as no regular file and is passed over.
        if (entry.is_regular_file(kind_error) && !name.starts_with(".") && name.ends_with(".xml")) {
            names.push_back(name);
        }
    }
    // Sorted, so that the order is the same on every file system.
    std::sort(names.begin(), names.end());
    return names;
}

void EditorScene::switchBg(int step) {
    const std::vector<std::string> list = backgrounds();
    if (list.empty()) {
        showMessage(KSFormat("No backgrounds in %@", BACKGROUNDS), true);
        return;
    }
    const std::string current = options()->get("background").stringValue();
    const auto found = std::find(list.begin(), list.end(), current);
    // A background that is not in the list counts as the first one: a step of +1 then shows the
    // second file, and −1 shows the first.
    const std::int64_t i = found == list.end() ? 0 : found - list.begin();
    // With 5 files, index 4 and a step of +1 the result is again 4. The list is known not to be
    // empty here, so the upper limit is at least 0, as `std::clamp` needs.
    const std::int64_t next =
        std::clamp<std::int64_t>(i + step, 0, static_cast<std::int64_t>(list.size()) - 1);
    const std::string& name = list[static_cast<std::size_t>(next)];
    setBackground(name);
    // Goes into the level's options only; the file gets it at the next save.
    options()->set("background", PlistValue(name));
    showBackgroundName();
}

void EditorScene::prevBg() {
    switchBg(-1);
}

void EditorScene::nextBg() {
    switchBg(+1);
}

void EditorScene::showBackgroundName() {
    const std::string name = options()->get("background").stringValue();
    setTextOf("background_name", name.empty() ? std::string("(none)") : name);
}

// ---- the level list ----

void EditorScene::showLevelPosition() {
    const PlistArrayRef list = readLevelList();
    const std::optional<std::size_t> at = list ? positionIn(*list, level_name) : std::nullopt;
    // Counted from 0, so the first level of the list shows 0. An unreadable list and a missing
    // name look the same here.
    setTextOf("levelidx", at ? KSFormat("%i", *at) : std::string("not listed"));
}

// The two levels trade places and those between them do not shift: a step of +3 from place 2 swaps
// 2 and 5 and leaves 3 and 4 alone. The list is read from disk at each call, and the level itself
// is not saved.
void EditorScene::moveLevel(const std::string& step) {
    const std::int64_t d = stepOf(step);
    const PlistArrayRef list = readLevelList();
    const std::optional<std::size_t> c = list ? positionIn(*list, level_name) : std::nullopt;
    if (!c) {
        showMessage(KSFormat("%@ is not in the level list %@", level_name, levelListPath()), true);
        return;
    }
    // Finding the name means the list has at least one entry, so the limits are in order. In a
    // list of 10, place 8 with a step of +5 is held to 9.
    const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(*c) + d, 0, static_cast<std::int64_t>(list->size()) - 1));
    if (n == *c) {
        return;
    }
    std::swap((*list)[*c], (*list)[n]);
    // The swap was made in the list read above, which is local to this call. When writing fails it
    // is dropped with that list, and the place shown on the screen is still right.
    const std::string error = PropertyList::writeFile(PlistValue(list), levelListPath());
    if (!error.empty()) {
        KSLog("EditorScene: level list not written: %@", error);
        showMessage(KSFormat("The level list was not changed: %@", error), true);
        return;
    }
    setTextOf("levelidx", KSFormat("%i", n));
    showMessage(KSFormat("%@ is now level %i of the list", level_name, n), false);
}

void EditorScene::switchLevel(const std::string& step) {
    // Loading replaces the board, so the edits have to be on disk first. When the save fails, its
    // message stays and so does the level.
    if (!save()) {
        return;
    }
    const PlistArrayRef list = readLevelList();
    const std::optional<std::size_t> c = list ? positionIn(*list, level_name) : std::nullopt;
    if (!c) {
        // Loaded before the message is shown, because `loadLevel` sets the message itself and
        // would wipe out this one.
        loadLevel(level_name);
        showMessage(KSFormat("Saved; %@ is not in the level list, so there is no level before or after it",
                             level_name),
                    true);
        return;
    }
    const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(*c) + stepOf(step), 0, static_cast<std::int64_t>(list->size()) - 1));
    // At an end of the list this is the same level, read again from the file just written.
    loadLevel(list->at(n).stringValue());
}

// ---- saving and leaving ----

bool EditorScene::save() {
    // `loadLevel` sets `board_` and `level_data` together, so with a board present the table used
    // for the message below is there too.
    if (!board_) {
        return false;
    }
    std::string error;
    if (!board_->saveTo(levelPath(), &error)) {
        showMessage(KSFormat("Not saved (the file on disk is as it was): %@", error), true);
        return false;
    }
    // The revision is read after `saveTo` has returned, so the number is the one the table holds
    // once the save is done.
    showMessage(KSFormat("Saved %@, revision %i", levelPath(), level_data->get("revision").intValue()),
                false);
    return true;
}

void EditorScene::saveexit() {
    if (!save()) {
        return;
    }
    auto game = KSMake<GameScene>();
    game->initWithLevel(level_name);
    // From here on only the local `game` is used and no member of the editor, so the rest does not
    // depend on the editor outliving the change of scene.
    Director::setScene(game);
    // The visit is set up as the menu sets up a level: hint time, instructions, the board running, music.
    game->reset();
    game->setupWindowControl();
    game->setupVolumeControl();
}

// ---- the bot ----

void EditorScene::runBot() {
    // Checked before saving, so a refused start writes nothing. There is one runner, and so one
    // game series at a time.
    if (bot_.running()) {
        showMessage(KSFormat("The bot is still playing %@", bot_.levelFile()), true);
        return;
    }
    // The bot is given the path of the file and not the board, so the edits must be on disk for it
    // to play them.
    if (!save()) {
        return;
    }
    std::error_code error;
    const std::filesystem::path level = std::filesystem::absolute(levelPath(), error);
    const std::string folder = Director::baseDataPath();
    // If the absolute path cannot be found, the path is passed as it stands.
    if (!bot_.start(error ? levelPath() : level.string(), BOT_GAMES, folder)) {
        showMessage("The bot did not start: " + bot_.error(), true);
        // With the failed status marked as shown, `followBot` sees no change in the next frame and
        // does not put its own message over this one.
        shown_bot_status = bot_.status(); // said already
        return;
    }
    // Forgets what was shown of an earlier run, so that the call below sees a change and shows the
    // new run's progress at once.
    shown_bot_status = BotRunner::Status::Idle;
    followBot();
}

void EditorScene::frame(float dt) {
    BaseScene::frame(dt);
    // Comes before `followBot`, which only compares the runner's present state with what was last
    // shown.
    bot_.poll();
    followBot();
}

// Called every frame, but goes on only when the status has changed or, during a run, when the
// number of games has. Texts are therefore written, and the report file read, once per change:
// going from 37 to 38 games passes, a second frame at 38 does not.
void EditorScene::followBot() {
    const BotRunner::Status status = bot_.status();
    if (status == shown_bot_status &&
        (status != BotRunner::Status::Running || bot_.gamesDone() == shown_bot_games)) {
        return;
    }
    shown_bot_status = status;
    shown_bot_games = bot_.gamesDone();
    DisplayObject* bar = getChildByName("bot_progress");
    // Null when the object is missing or is of another class; the bar is then left alone and the
    // text still counts.
    auto* progress = dynamic_cast<KSProgressDisplay*>(getChildByName("bot_progress_bar"));
    switch (status) {
    case BotRunner::Status::Running:
        setTextOf("bot_status", KSFormat("Bot: %u of %u games", bot_.gamesDone(), bot_.games()));
        if (bar != nullptr) {
            bar->setVisible(true);
        }
        // The check keeps the division from having a zero divisor. 25 of 100 games sets the bar to
        // 0.25.
        if (progress != nullptr && bot_.games() > 0) {
            progress->setValue(static_cast<float>(bot_.gamesDone()) / static_cast<float>(bot_.games()));
        }
        break;
    case BotRunner::Status::Finished:
        setTextOf("bot_status", "");
        if (bar != nullptr) {
            bar->setVisible(false);
        }
        // Looks up the report of the level open now, which need not be the one the bot was started
        // on if the designer has moved on.
        showBotReport();
        break;
    case BotRunner::Status::Failed:
        setTextOf("bot_status", "");
        if (bar != nullptr) {
            bar->setVisible(false);
        }
        showMessage("The bot gave no report: " + bot_.error(), true);
        break;
    case BotRunner::Status::Idle:
        setTextOf("bot_status", "");
        if (bar != nullptr) {
            bar->setVisible(false);
        }
        break;
    }
}

void EditorScene::showBotReport() {
    const std::string level = levelPath();
    const std::string file = BotReport::pathFor(level);
    const std::optional<BotReport> report = BotReport::readFile(file);
    if (!report) {
        setTextOf("bot_report", "No bot report for this level yet");
        return;
    }
    std::string text = KSFormat("Bot, %u games: %@", report->games, report->summary());
    const auto report_time = modified(file);
    const auto level_time = modified(level);
    // A save after the bot's run makes the level file the newer one, and the figures then describe
    // an earlier state of it. When either time is unknown, or both are equal, nothing is added.
    if (report_time && level_time && *report_time < *level_time) {
        text += " (older than the level)";
    }
    setTextOf("bot_report", text);
}

// ---- helpers ----

void EditorScene::showMessage(const std::string& text, bool problem) {
    if (DisplayObject* message = getChildByName("message")) {
        message->setText(text);
        message->setColor(problem ? kProblemInk : kMessageInk);
    }
    // Logged even when the screen has no "message" object, so a problem leaves a trace. An empty
    // text just clears the message.
    if (problem && !text.empty()) {
        KSLog("EditorScene: %@", text);
    }
}

void EditorScene::setTextOf(const char* name, const std::string& text) {
    // A name the screen does not have is passed over, so a screen file may leave out any of these
    // texts.
    if (DisplayObject* object = getChildByName(name)) {
        object->setText(text);
    }
}

PlistDictionaryRef EditorScene::options() const {
    if (!level_data) {
        // Before a level is loaded the caller gets a table of its own: reading finds it empty, and
        // what is written to it is lost.
        return std::make_shared<PlistDictionary>();
    }
    // An entry that is missing or is no dictionary is replaced by an empty one inside
    // `level_data`, so that edits made through the result belong to the level. The method can be
    // const because only the table pointed to changes, not the pointer.
    if (!level_data->get("options").asDictionary()) {
        level_data->set("options", PlistValue::makeDictionary());
    }
    return level_data->get("options").asDictionary();
}

std::string EditorScene::levelPath() const {
    return LevelList::levelPath(level_name);
}
