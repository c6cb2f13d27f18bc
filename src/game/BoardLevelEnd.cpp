// The board's frame step (clock, rockets, hint timer, heads-up display, delayed line check) and the
// end of a level: the win when the last plate goes, the loss when the board fills up, and the money.

#include <cmath>

#include "app/UserManager.h"
#include "config.h"
#include "core/KSLog.h"
#include "game/Board.h"
#include "scene/Scene.h"

void Board::frame(float dt) {
    drawFrame();
    advanceRockets(dt); // also while paused
    if (!pause_) {
        play_time += dt;
        if (gold_time > play_time) {
            setSceneTime("gold_time_value", gold_time - play_time);
        } else {
            setSceneText("gold_time_value", "00:00");
        }
        time_from_last_turn += dt;
        if (time_from_last_turn > HINT_TIME && !highlighted_ && !selected_) {
            findPossibleTurns();
            time_from_last_turn = 0.0f;
        }
    }
    setSceneNumber("score", score_);
    setSceneValue("gold_time_progress", gold_time > play_time ? (gold_time - play_time) / gold_time : 0.0f);
    setSceneTime("time", play_time);

    DisplayObject::frame(dt);

    if (delayed_remove_lines) {
        // The flag stays set during the check, so a check caused by growth leaves the cascade alone.
        removeLines();
        delayed_remove_lines = false;
        if (fillRate() >= 1.0f) {
            lose();
        }
    }

    // Once a move has settled (the ball landed, its lines, explosions, rockets and growth are over),
    // the player must be able to move again.
    if (move_settling && !pause_ && level_end == LevelEnd::None && idle()) {
        if (movePossible()) {
            move_settling = false;
        } else {
            endStalledMove();
        }
    }
}

void Board::endStalledMove() {
    KSLog("no move possible: the waiting balls grow");
    // A freeze holds back growth while the player still has moves; with none left it gives way.
    freeze_ = 0;
    bool growing = false;
    for (const auto [x, y] : positions()) {
        if (Cell* cell = cellAtX(x, y)) {
            growing = cell->grow() || growing;
        }
    }
    generateNewBalls(false);
    bool waiting = false;
    for (const auto [x, y] : positions()) {
        const Cell* cell = cellAtX(x, y);
        waiting = waiting || (cell != nullptr && cell->nextBall() != nullptr && cell->ball() == nullptr);
    }
    // Balls that grow now settle and are checked again; balls that have just come grow at the next
    // check. With neither, nothing will ever move again.
    if (!growing && !waiting) {
        move_settling = false;
        lose();
    }
}

void Board::lose() {
    // A level ends once: a board that has been won or lost already is not lost (again) by balls that
    // finish growing afterwards.
    if (level_end != LevelEnd::None) {
        return;
    }
    level_end = LevelEnd::Lost;
    KSLog("LOSE!!!");
    startEffectOnParent("data/effects/lose.xml");
    pause_ = true;
    setEnabled(false);
    if (Scene* s = scene()) {
        s->callOperation(endless_ ? "lose_endless" : "lose");
    }
    setSceneNumber(endless_ ? "final_endless_score" : "final_score", score_);
    sendPlayingStat(false);
    if (endless_) {
        setSceneTime("final_endless_time", play_time);
        if (PlistDictionaryRef user = UserManager::selectedUser()) {
            if (user->get("best_endless_score").intValue() < static_cast<std::int64_t>(score_)) {
                user->set("best_endless_score", PlistValue(score_));
                UserManager::saveUsers();
            }
        }
    } else {
        setSceneTime("final_time", play_time);
    }
}

void Board::checkWin() {
    if (plates() != 0 || endless_ || pause_) {
        return;
    }
    level_end = LevelEnd::Won;
    KSLog("WIN!");
    setEnabled(false);
    pause_ = true;
    startEffectOnParent("data/effects/win.xml");
    if (Scene* s = scene()) {
        s->callOperation("win");
    }
    setSceneNumber("final_score", score_);
    setSceneTime("final_time", play_time);

    float bonus_time = 0.0f;
    std::uint32_t bonus_money = 0;
    if (gold_time > play_time) {
        bonus_time = gold_time - play_time;
        bonus_money = static_cast<std::uint32_t>(std::floor(bonus_time / 10.0f));
    }
    current_money += bonus_money;
    setSceneTime("bonus_time", bonus_time);
    setSceneNumber("level_money", level_money);
    setSceneNumber("bonus_money", bonus_money);
    setSceneNumber("total_level_money", bonus_money + level_money);

    if (!cheat_) {
        sendPlayingStat(true);
    }

    if (PlistDictionaryRef user = UserManager::selectedUser()) {
        PlistValue times = user->get("best_times").asDictionary() ? user->get("best_times").deepCopy()
                                                                  : PlistValue::makeDictionary();
        const PlistDictionaryRef& best_times = times.asDictionary();
        const PlistValue* entry = best_times->find(filename_);
        if (entry == nullptr || entry->intValue() == 0 ||
            static_cast<double>(entry->intValue()) > play_time) {
            best_times->set(filename_, PlistValue(static_cast<long long>(std::trunc(play_time))));
        }
        user->set("best_times", times);
        user->set("tokens", PlistValue(current_money));
        UserManager::saveUsers();
    }
}

std::int32_t Board::plates() {
    std::int32_t sum = 0;
    for (const auto [x, y] : positions()) {
        if (const Cell* cell = cellAtX(x, y)) {
            sum += cell->plates();
        }
    }
    if (sum <= static_cast<std::int32_t>(HIGHLIGHT_THRESHOLD)) {
        highlightPlates();
    }
    return sum;
}

void Board::removeAllPlates() {
    for (const auto [x, y] : positions()) {
        if (Cell* cell = cellAtX(x, y)) {
            cell->setPlates(0);
        }
    }
    cheat_ = true;
}
