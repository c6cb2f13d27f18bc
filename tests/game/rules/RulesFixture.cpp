/*
 * Turns each report of the rules into one line of text on a shared list, and starts the levels
 * whose reports land there. SetUp ties the log to the rules and to the play clock before a level
 * is loaded. After load has started a level it empties the list, so a test reads only what its own
 * moves cause. Both forms of take drain that list, while ballAt, nextAt and row look at the cells
 * directly and leave it untouched.
 */
#include "RulesFixture.h"

#include "core/KSLog.h"
#include "core/KSRandom.h"
#include "core/PropertyList.h"

namespace {
std::string at(std::int32_t x, std::int32_t y) {
    return std::to_string(x) + "," + std::to_string(y);
}
std::string type(char16_t t) {
    return std::string("'") + static_cast<char>(t) + "'";
}
} // namespace

void EventLog::cellMade(std::int32_t x, std::int32_t y, std::int32_t plates) {
    words.push_back("cell " + at(x, y) + " plates " + std::to_string(plates));
}
void EventLog::cellLocked(std::int32_t x, std::int32_t y) {
    words.push_back("locked " + at(x, y));
}
void EventLog::ballPlaced(std::int32_t x, std::int32_t y, char16_t t) {
    words.push_back("placed " + at(x, y) + " " + type(t));
}
void EventLog::growthStarted(std::int32_t x, std::int32_t y) {
    words.push_back("grows " + at(x, y));
}
void EventLog::ballLanded(std::int32_t x, std::int32_t y, char16_t t) {
    words.push_back("landed " + at(x, y) + " " + type(t));
}
void EventLog::moveEnded() {
    words.emplace_back("move ended");
}
void EventLog::cellUnlocked(std::int32_t x, std::int32_t y) {
    words.push_back("unlocked " + at(x, y));
}
void EventLog::ballRemoved(const BallRemoval& r) {
    std::string word = "removed " + at(r.x, r.y) + " " + type(r.type) + " +" + std::to_string(r.points);
    // The plate part appears only when the removal lifted one: a ball worth 20 on a cell with two
    // plates gives "removed 1,0 '1' +20 plate (1 left, $10)".
    if (r.plate_lifted) {
        word += " plate (" + std::to_string(r.plates) + " left, $" + std::to_string(r.money) + ")";
    }
    words.push_back(word);
}
void EventLog::linesChecked(std::uint32_t removed, std::uint32_t cascade) {
    words.push_back("lines " + std::to_string(removed) + " at " + std::to_string(cascade));
}
void EventLog::explosionEnded(ExplosionEffect effect) {
    words.emplace_back(effect == ExplosionEffect::Single  ? "explosion"
                       : effect == ExplosionEffect::Chain ? "explosion chain"
                                                          : "explosion quiet");
}
void EventLog::platesFew() {
    words.emplace_back("few plates");
}
void EventLog::tutorialDue(const std::string& name) {
    words.push_back("tutorial " + name);
    // The pause is set while the rules are still inside their report, so whatever they do next in
    // the same move already sees it.
    if (pause_for_tutorials && rules != nullptr) {
        rules->setPause(true);
    }
}
void EventLog::levelWon(const WinBonus& bonus) {
    words.push_back("won, bonus $" + std::to_string(bonus.money));
}
void EventLog::levelLost() {
    words.emplace_back("lost");
}

void RulesTest::SetUp() {
    KSResetRand();
    rules.setLogging(false);
    log.rules = &rules;
    play.setListener(&log);
}

BoardRules& RulesTest::load(const LevelSpec& spec, std::uint32_t money) {
    const std::optional<PlistValue> level = PropertyList::parse(levelText(spec));
    // An EXPECT, since ASSERT macros return without a value and this method must return a
    // reference; after a failed parse the rules get a null level.
    EXPECT_TRUE(level && level->asDictionary()) << "the test's level is a property list";
    rules.setLevel(level ? level->asDictionary() : nullptr);
    play.start(money);
    log.words.clear();
    return rules;
}

std::vector<std::string> RulesTest::take() {
    std::vector<std::string> words;
    words.swap(log.words);
    return words;
}

std::vector<std::string> RulesTest::take(const std::string& kind) {
    std::vector<std::string> words;
    // Draining comes before filtering, so reports of other kinds are lost too: after
    // take("placed"), the "removed" words of the same move are gone. The match is on the prefix,
    // so "explosion" also finds "explosion chain".
    for (const std::string& word : take()) {
        if (word.rfind(kind, 0) == 0) {
            words.push_back(word);
        }
    }
    return words;
}

char RulesTest::ballAt(int x, int y) const {
    const BoardRules::Cell* cell = rules.cellAt(x, y);
    // A hole in the board and an empty cell both read as '0'.
    return cell != nullptr && cell->ball != 0 ? static_cast<char>(cell->ball) : '0';
}

char RulesTest::nextAt(int x, int y) const {
    const BoardRules::Cell* cell = rules.cellAt(x, y);
    return cell != nullptr && cell->next != 0 ? static_cast<char>(cell->next) : '0';
}

std::string RulesTest::row(int y, int width) const {
    std::string text;
    for (int x = 0; x < width; ++x) {
        text += ballAt(x, y);
    }
    return text;
}
