#include "rules/BallKind.h"

#include "core/KSLog.h"

std::string BallKind::tutorialFor(char16_t type) {
    if (type <= u'7') {
        return {};
    }
    if (isRemover(type)) {
        return "remc";
    }
    if (isRocketBall(type)) {
        return "rocket";
    }
    return KSFormat("ball_%c", type);
}
