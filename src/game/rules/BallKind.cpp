/*
 * Works out `BallKind::joins` for all 128 × 128 type pairs at compile time, and picks the tutorial
 * name of a special ball.
 */
#include "rules/BallKind.h"

#include "core/KSLog.h"

namespace {
// The order of the indexes matters: `joins['3']['8']` is true, as a chameleon takes a 3, but
// `joins['8']['3']` is false.
struct JoinTable {
    bool joins[128][128] = {}; // [tested][neighbour]
    constexpr JoinTable() {
        for (int neighbour = 0; neighbour < 128; ++neighbour) {
            for (int tested = 0; tested < 128; ++tested) {
                joins[tested][neighbour] =
                    BallKind::joins(static_cast<char16_t>(neighbour), static_cast<char16_t>(tested));
            }
        }
    }
};
constexpr JoinTable kJoinTable;
} // namespace

const BallKind::JoinRow* BallKind::joinsTable() {
    return kJoinTable.joins;
}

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
