#pragma once
// The game screen's frame for the render benchmark (render_bench_game.cpp).

#include <string>

// Frames per second of the real game screen on the software device, run from the game root given
// (the staged build/stage); prints its line.
double runGameScreenFrame(const std::string& game_root, double seconds);
