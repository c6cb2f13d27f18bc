#pragma once
// The board's state as one JSON line, from its rules, shared by the runner (both ways of running) and the
// game driver, so that a bot that reads one reads the others:
//   {"balls", "next", "plates", "locks": 153 characters row by row (17 × 9; "0" for no ball or no
//    lock, "-" for a plate count where the level has no cell), "score", "cascade", "moves", "turn",
//    "freeze", "money", "level_money", "endless", "won", "lost"}

#include <string>

class Board;
class BoardRules;

std::string boardStateLine(const Board& b);
std::string boardStateLine(const BoardRules& b);
// The state line appended to `out`.
void appendBoardStateLine(std::string& out, const BoardRules& b);
