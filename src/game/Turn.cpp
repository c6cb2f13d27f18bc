/*
 * Bundles a move's two cells, path and value; the `Ref` members keep cells and path alive.
 */
#include "game/Turn.h"

#include "game/Cell.h"
#include "game/Path.h"

Ref<Turn> Turn::initFrom(Ref<Cell> from, Ref<Cell> to, Ref<Path> path, std::uint32_t result) {
    auto turn = KSMake<Turn>();
    turn->from_ = std::move(from);
    turn->to_ = std::move(to);
    turn->path_ = std::move(path);
    turn->result_ = result;
    return turn;
}
