/*
 * Matches type codes up to '8', its own included, and refuses higher ones.
 */
#include "game/Hameleon.h"

bool Hameleon::matchWith(const Ball& other) const {
    return other.type() <= u'8';
}
