// Ball generation on screen: what growth looks like, and the tutorials of special balls and of the
// third move. The draws, the counts and the growth steps are the rules' (rules/BoardRulesGeneration.cpp).

#include "core/KSLog.h"
#include "game/Board.h"
#include "rules/BallKind.h"

void Board::growthStarted(std::int32_t x, std::int32_t y) {
    if (Cell* cell = cellAtX(x, y)) {
        cell->showGrowing();
    }
}

void Board::showTutorialForBallType(char16_t type) {
    if (type <= u'7') {
        return;
    }
    KSLog("TUTORIAL FOR BALL %c", type);
    tutorialDue(BallKind::tutorialFor(type));
}

void Board::tutorialDue(const std::string& name) {
    callSceneOperation("showTutorial:", name);
}
