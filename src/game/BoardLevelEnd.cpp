// The board's frame step on screen (the rules' clock, rockets and end of frame, the hint timer, the
// heads-up display) and what the end of a level looks like: the win with its time bonus, the loss.

#include "config.h"
#include "core/KSLog.h"
#include "game/Board.h"

void Board::frame(float dt) {
    drawFrame();
    rules_.advanceRockets(dt); // also while paused
    if (!rules_.pause()) {
        rules_.advanceClock(dt);
        const float gold_time = rules_.goldTime();
        const float play_time = rules_.playTime();
        if (gold_time > play_time) {
            setSceneTime("gold_time_value", gold_time - play_time);
        } else {
            setSceneText("gold_time_value", "00:00");
        }
        if (rules_.timeFromLastTurn() > HINT_TIME && !highlighted_ && !selected_) {
            findPossibleTurns();
            rules_.restartHintTimer();
        }
    }
    const float gold_time = rules_.goldTime();
    const float play_time = rules_.playTime();
    setSceneNumber("score", rules_.score());
    setSceneValue("gold_time_progress", gold_time > play_time ? (gold_time - play_time) / gold_time : 0.0f);
    setSceneTime("time", play_time);

    // The balls that finish growing tell the rules (`ballGrown`), and the ball on its way lands.
    DisplayObject::frame(dt);

    rules_.endFrame();
}

void Board::removeAllPlates() {
    rules_.removeAllPlates();
    for (const auto [x, y] : positions()) {
        if (Cell* cell = cellAtX(x, y)) {
            cell->setPlates(0);
        }
    }
}

void Board::platesFew() {
    highlightPlates();
}

void Board::levelWon(const WinBonus& bonus) {
    setEnabled(false);
    startEffectOnParent("data/effects/win.xml");
    callSceneOperation("win");
    const std::uint32_t score = rules_.score();
    const std::uint32_t level_money = rules_.levelMoney();
    setSceneNumber("final_score", score);
    setSceneTime("final_time", rules_.playTime());
    setSceneTime("bonus_time", bonus.time);
    setSceneNumber("level_money", level_money);
    setSceneNumber("bonus_money", bonus.money);
    setSceneNumber("total_level_money", bonus.money + level_money);
    if (!rules_.cheat()) {
        sendPlayingStat(true);
    }
}

void Board::levelLost() {
    const bool endless = rules_.endless();
    startEffectOnParent("data/effects/lose.xml");
    setEnabled(false);
    callSceneOperation(endless ? "lose_endless" : "lose");
    setSceneNumber(endless ? "final_endless_score" : "final_score", rules_.score());
    sendPlayingStat(false);
    setSceneTime(endless ? "final_endless_time" : "final_time", rules_.playTime());
}
