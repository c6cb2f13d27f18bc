/*
 * Answers no to every line test, whatever the other ball is.
 */
#include "game/Badball.h"

bool Badball::matchWith(const Ball&) const {
    return false;
}
