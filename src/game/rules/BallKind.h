#pragma once
// The ball table: which type characters make balls, which balls join a line with which, and what the
// special balls do. One 16-bit character names a ball's type everywhere (level files, sprite files,
// effects, tutorials):
//
//   '1' … '7'  plain colours          'b'        freezer: holds back growth for two moves
//   '8'        chameleon: joins any   'c' … 'g'  colour removers ('c' '1'; 'd' '2' and '7';
//              line of plain balls               'e' '3' and '6'; 'f' '4'; 'g' '5')
//   '9'        bomb: clears 3 × 3     'h' … 'k'  rocket balls: left and right, up and down,
//   'a'        bad ball: no lines                up-left and down-right, up-right and down-left
//
// Any other character makes no ball. '0' in a level's grid strings means nothing is there.

#include <cstdint>
#include <string>

namespace BallKind {

// The character makes a ball.
constexpr bool makesBall(char16_t type) {
    return (type >= u'1' && type <= u'9') || (type >= u'a' && type <= u'k');
}

// Whether a ball of type `tested` joins a line through a ball of type `neighbour`: the question is put
// to the ball already on the board. A plain ball takes its own colour; a chameleon takes every type up
// to '8' (the plain colours and other chameleons); every other kind takes nothing.
constexpr bool joins(char16_t neighbour, char16_t tested) {
    if (neighbour >= u'1' && neighbour <= u'7') {
        return tested == neighbour;
    }
    return neighbour == u'8' && tested <= u'8';
}

// `joins` as a table over the ball table's characters (all below 128; 0 is no ball), one row per tested
// type, for the inner loops of line searches: `joinsTable()[tested][neighbour]`.
using JoinRow = bool[128];
const JoinRow* joinsTable();

// The ball acts when the player has moved it (and ends no move): bomb, freezer, remover, rocket ball.
constexpr bool actsOnLanding(char16_t type) {
    return type == u'9' || (type >= u'b' && type <= u'k');
}

constexpr bool isRemover(char16_t type) {
    return type >= u'c' && type <= u'g';
}

constexpr bool isRocketBall(char16_t type) {
    return type >= u'h' && type <= u'k';
}

// The two colours a remover takes (the same one twice for 'c', 'f' and 'g').
struct RemoverColours {
    char16_t first;
    char16_t second;
};
constexpr RemoverColours removerColours(char16_t type) {
    constexpr RemoverColours kColours[5] = {
        {u'1', u'1'}, {u'2', u'7'}, {u'3', u'6'}, {u'4', u'4'}, {u'5', u'5'}};
    return isRemover(type) ? kColours[type - u'c'] : RemoverColours{0, 0};
}

// The directions (cells a step) of a rocket ball's two rockets.
struct RocketDirections {
    std::int32_t vx1, vy1, vx2, vy2;
};
constexpr RocketDirections rocketDirections(char16_t type) {
    switch (type) {
    case u'i':
        return {0, -1, 0, 1}; // up and down
    case u'j':
        return {-1, -1, 1, 1}; // up-left and down-right
    case u'k':
        return {1, -1, -1, 1}; // up-right and down-left
    default:
        return {-1, 0, 1, 0}; // 'h': left and right
    }
}

// The tutorial a special ball offers when it is placed: "remc", "rocket" or "ball_" and the type;
// empty for the plain colours.
std::string tutorialFor(char16_t type);

} // namespace BallKind
