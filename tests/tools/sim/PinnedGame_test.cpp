// A pinned game: a scripted game of a few hundred moves with special balls, whose state lines are
// hashed and compared with a number written here. A change in the order of random draws or in any rule
// changes the number, and must be declared by writing the new one (with the reason in the commit).

#include <sstream>

#include "FastRunner.h"
#include "SimFixture.h"
#include "core/KSLog.h"
#include "rules/BoardRules.h"

namespace {

// 64-bit FNV-1a.
std::uint64_t hashOf(const std::string& text, std::uint64_t hash = 14695981039346656037ull) {
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The script's move on a board: the best move the hint search finds, otherwise the first grown ball (in
// the rules' scan order) that can go somewhere, to the first cell it can reach.
bool nextMove(BoardRules& rules, int move[4]) {
    const BoardRules::BestMove best = rules.findBestTurn();
    if (best.from >= 0) {
        move[0] = rules.xOf(best.from);
        move[1] = rules.yOf(best.from);
        move[2] = rules.xOf(best.to);
        move[3] = rules.yOf(best.to);
        return true;
    }
    for (std::int32_t x1 = 0; x1 < rules.width(); ++x1) {
        for (std::int32_t y1 = 0; y1 < rules.height(); ++y1) {
            if (!rules.canSelect(x1, y1)) {
                continue;
            }
            for (std::int32_t x2 = 0; x2 < rules.width(); ++x2) {
                for (std::int32_t y2 = 0; y2 < rules.height(); ++y2) {
                    if (rules.canSend(x1, y1, x2, y2)) {
                        move[0] = x1;
                        move[1] = y1;
                        move[2] = x2;
                        move[3] = y2;
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

} // namespace

using PinnedGame = SimTest;

TEST_F(PinnedGame, ThreeHundredMovesOfTheChallengeAndTheRocketsHashAsPinned) {
    // The challenge (chameleons, bombs, bad balls) from seed 5 and then level 11 (rocket balls) from
    // seed 2, each played until it ends or its share of the moves is made.
    struct Part {
        std::string level;
        std::uint32_t seed;
        int moves;
    };
    const Part parts[] = {{std::string(QM_LEVELS_DIR) + "/classic.plist.xml", 5, 240},
                          {std::string(QM_LEVELS_DIR) + "/11.plist.xml", 2, 60}};
    std::uint64_t hash = hashOf("");
    std::uint64_t frames_hash = hash;
    int made = 0;
    int specials_seen = 0;
    for (const Part& part : parts) {
        std::ostringstream out;
        FastRunner runner(out);
        runner.start(part.level, part.seed);
        BoardRules& rules = runner.rules();
        Game game{part.level, part.seed, {}};
        for (int i = 0; i < part.moves && rules.levelEnd() == BoardRules::LevelEnd::None; ++i) {
            int move[4];
            if (!nextMove(rules, move)) {
                break;
            }
            const std::string command = KSFormat("move %i %i %i %i", move[0], move[1], move[2], move[3]);
            ASSERT_TRUE(runner.execute(command));
            game.script += command + "\n";
            ++made;
            for (std::int32_t c = 0; c < rules.area(); ++c) {
                const char16_t type = rules.cell(c).ball;
                specials_seen +=
                    type == u'8' || type == u'9' || type == u'a' || (type >= u'h' && type <= u'k');
            }
        }
        hash = hashOf(out.str(), hash);
        // The same script on the board on screen.
        for (const std::string& line : playFrameByFrame(game)) {
            frames_hash = hashOf(line + "\n", frames_hash);
        }
    }
    EXPECT_GE(made, 250) << "a few hundred moves";
    EXPECT_GT(specials_seen, 0) << "special balls on the board";
    EXPECT_EQ(frames_hash, hash) << "the board on screen played the same game";
    EXPECT_EQ(hash, 16817360430755485583ull)
        << "the state lines of the pinned game changed: a rule or the order of random draws did";
}
