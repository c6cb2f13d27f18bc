#pragma once
// The game's one random generator: the example generator of the C standard, never seeded, so every
// run and every platform draws the same sequence. The order of the draws is part of the game's
// behaviour; every caller draws from this one process-wide state.

#include <cstdint>

inline constexpr int KS_RAND_MAX = 32767;

// Next value, 0 … 32767.
int KSRand();

// Puts the generator back to its state at process start. For tools and tests that replay a game
// from the beginning inside one process.
void KSResetRand();

// The raw 32-bit state (for determinism checks).
std::uint32_t KSRandState();
