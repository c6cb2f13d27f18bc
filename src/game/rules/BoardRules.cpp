// The rules' level: reading the level's options, building the cells at a (re)start, the first balls,
// and placing balls and locks by hand. The rules of play live in the other BoardRules*.cpp files, one
// per area of play.

#include "rules/BoardRules.h"

#include "config.h"
#include "core/KSLog.h"
#include "rules/BallKind.h"
#include "rules/LevelFile.h"

// The cell count uses `width_` and `height_`, which are declared before `cells_` and so are
// already set here.
BoardRules::BoardRules()
    : width_(static_cast<std::int32_t>(SIZE_X)), height_(static_cast<std::int32_t>(SIZE_Y)),
      cells_(static_cast<std::size_t>(width_ * height_)) {}

void BoardRules::setLevel(PlistDictionaryRef level) {
    level_data = std::move(level);
}

void BoardRules::readOptions() {
    static const PlistDictionary none;
    const PlistDictionaryRef* options = level_data ? &level_data->get("options").asDictionary() : nullptr;
    // Without a level, or with "options" that is no dictionary, every option is read from the
    // empty dictionary and gets the value of a missing entry.
    const PlistDictionary& opts = options != nullptr && *options ? **options : none;
    option_balls = LevelFile::intValue(opts.get("balls"));
    option_rballs = LevelFile::intValue(opts.get("rballs"));
    option_rate_limit = LevelFile::intValue(opts.get("rate_limit"));
    option_colors = LevelFile::intValue(opts.get("colors"));
    option_initial_balls = LevelFile::intValue(opts.get("initial_balls"));
    gold_time = LevelFile::floatValue(opts.get("gold_time"));

    // The weighted type list in the key order of "probs", with each type's delay; a type joins the
    // list of a generation turn when its delay is not above the turn.
    type_weights.clear();
    const PlistDictionaryRef probs = level_data ? level_data->get("probs").asDictionary() : nullptr;
    const PlistDictionaryRef delays = level_data ? level_data->get("delays").asDictionary() : nullptr;
    has_probs = probs != nullptr;
    if (probs) {
        for (const auto& [key, weight] : *probs) {
            TypeWeight entry;
            entry.type = LevelFile::firstChar(key);
            // A weight of 0.25 gives 3 entries: 0, 1 and 2 are below 2.5.
            entry.entries = weightEntries(LevelFile::floatValue(weight));
            // Without a "delays" table each type has delay 0 and may be picked from turn 0 on.
            entry.delay = delays ? delays->get(key).intValue() : 0;
            type_weights.push_back(entry);
        }
    }
}

void BoardRules::reset(std::uint32_t money) {
    cheat_ = false;
    pause_ = false;
    moves_ = 0;
    flight_type = 0;
    flight_to = -1;
    move_settling = false;
    level_end = LevelEnd::None;
    // A restarted level starts fresh: no pending growth steps to skip, no rockets from the previous
    // board, no line check left over.
    freeze_ = 0;
    rockets_.clear();
    rockets_counter = 0.0f;
    delayed_remove_lines = false;

    // The order matters: the options are read before balls are generated, and the cells must exist
    // before anything can grow in them.
    readOptions();
    placeLevelCells();
    growFirstBalls();

    // These are cleared after the first balls, so nothing that building the board adds to them
    // carries into play.
    score_ = 0;
    play_time = 0.0f;
    cascade_ = 0;
    explosions = 0;
    level_money = 0;
    current_money = money;
    time_from_last_turn = 0.0f;
}

void BoardRules::placeLevelCells() {
    static const PlistDictionary none;
    const PlistDictionaryRef* options = level_data ? &level_data->get("options").asDictionary() : nullptr;
    const PlistDictionary& opts = options != nullptr && *options ? **options : none;
    const std::u16string map = LevelFile::gridString(opts.get("map"));
    const std::u16string locks = LevelFile::gridString(opts.get("locks"));
    const std::u16string balls = LevelFile::gridString(opts.get("preplaced_balls"));

    cells_.assign(static_cast<std::size_t>(area()), Cell{});
    // The new cells grow nothing, and `setGrowing` only adds differences, so the count has to
    // restart together with them.
    growing_count = 0;
    // Holds until a cell with a plate character other than '1' turns up; a level without cells
    // therefore counts as endless too.
    endless_ = true;
    for (std::int32_t x = 0; x < width_; ++x) {
        for (std::int32_t y = 0; y < height_; ++y) {
            const std::int32_t i = index(x, y);
            const auto at = static_cast<std::size_t>(i);
            const char16_t m = LevelFile::gridChar(map, at);
            const char16_t b = LevelFile::gridChar(balls, at);
            const char16_t l = LevelFile::gridChar(locks, at);
            // A preplaced ball or lock given for a position without a cell is ignored.
            if (m == u'0') {
                continue;
            }
            Cell& cell = this->at(i);
            cell.exists = true;
            // '1' is a cell without plates, '3' one with two.
            cell.plates = static_cast<std::int32_t>(m) - static_cast<std::int32_t>(u'1');
            if (m != u'1') {
                endless_ = false;
            }
            // The listener hears of the cell first, then of its ball, then of its lock.
            if (listener_ != nullptr) {
                listener_->cellMade(x, y, cell.plates);
            }
            if (b != u'0' && BallKind::makesBall(b)) {
                placeNewBall(i, b);
            }
            if (l != u'0') {
                // The lock comes after the preplaced ball and lies over it.
                cell.locked = true;
                // `placeNewBall` clears this flag, so it can only be set once the ball is in.
                cell.next_under_lock = cell.next != 0;
                if (listener_ != nullptr) {
                    listener_->cellLocked(x, y);
                }
            }
        }
    }
    log("loading done");
}

void BoardRules::growFirstBalls() {
    turn_ = 0;
    // This first call starts the preplaced balls; the one after the generator starts the initial
    // balls.
    grow();
    // The check also keeps a negative count from the cast, which would turn −1 into 4294967295.
    if (option_initial_balls > 0) {
        generateBalls(static_cast<std::uint32_t>(option_initial_balls));
    }
    grow();
    log("growing generating done");
}

void BoardRules::placeNewBall(std::int32_t i, char16_t type) {
    Cell& cell = at(i);
    cell.next = type;
    // Goes through `setGrowing` so that `growing_count` drops by one if the replaced ball was
    // already growing; otherwise the board would never count as settled.
    setGrowing(cell, false);
    cell.next_under_lock = false;
    if (listener_ != nullptr) {
        listener_->ballPlaced(xOf(i), yOf(i), type);
    }
    tutorialForBall(type);
}

void BoardRules::tutorialForBall(char16_t type) {
    // Letters come after digits in character order, so this lets through '8', '9' and 'a' to 'k'.
    if (type <= u'7') {
        return;
    }
    log("TUTORIAL FOR BALL %c", type);
    if (listener_ != nullptr) {
        listener_->tutorialDue(BallKind::tutorialFor(type));
    }
}

// The grown and the waiting ball are separate slots: filling one leaves the other as it was.
bool BoardRules::placeBall(char16_t type, std::int32_t x, std::int32_t y, bool grown) {
    if (!inside(x, y) || !BallKind::makesBall(type)) {
        return false;
    }
    Cell& cell = at(index(x, y));
    if (!cell.exists) {
        return false;
    }
    if (grown) {
        cell.ball = type;
        // A ball put into a locked cell lies over the lock, so `canSelect` allows it.
        cell.ball_under_lock = false;
    } else {
        cell.next = type;
        setGrowing(cell, false);
        cell.next_under_lock = false;
    }
    return true;
}

void BoardRules::setLocked(std::int32_t x, std::int32_t y, bool locked) {
    if (!inside(x, y) || !at(index(x, y)).exists) {
        return;
    }
    Cell& cell = at(index(x, y));
    // Locking a cell that is already locked keeps both flags, so a ball that came after the lock
    // stays selectable. Opening the lock clears them.
    if (locked && !cell.locked) {
        cell.ball_under_lock = cell.ball != 0;
        cell.next_under_lock = cell.next != 0;
    } else if (!locked) {
        cell.ball_under_lock = false;
        cell.next_under_lock = false;
    }
    cell.locked = locked;
}

// The number is stored as given; `endless_` keeps its value from the level's map, and no win is
// checked here.
void BoardRules::setPlates(std::int32_t x, std::int32_t y, std::int32_t plates) {
    if (inside(x, y) && at(index(x, y)).exists) {
        at(index(x, y)).plates = plates;
    }
}

bool BoardRules::canSelect(std::int32_t x, std::int32_t y) const {
    const Cell* cell = cellAt(x, y);
    // A lock alone does not hold a ball: only one that was in the cell before the lock is refused.
    return cell != nullptr && cell->ball != 0 && !(cell->locked && cell->ball_under_lock);
}

// `reset` starts the first sum at the player's balance and the second at 0, so the second shows
// what this level alone has brought in.
void BoardRules::addMoney(std::uint32_t amount) {
    current_money += amount;
    level_money += amount;
}
