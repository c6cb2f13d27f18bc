/*
 * Steps one 32-bit state modulo 2^32 and returns its bits 16 to 30.
 */
#include "core/KSRandom.h"

namespace {
std::uint32_t rand_state = 1;
}

int KSRand() {
    rand_state = rand_state * 1103515245u + 12345u;
    return static_cast<int>((rand_state / 65536u) % 32768u);
}

void KSResetRand() {
    rand_state = 1;
}

std::uint32_t KSRandState() {
    return rand_state;
}
