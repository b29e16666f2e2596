/*
 * Keeps up to one block pointer per side in a map, where a missing entry means that the side has
 * no block. Registering fills or replaces a side, and forgetBlock is the way to empty one.
 */
#include "trackplan/microelements/specifications/Isolator.h"

#include <iterator>

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

Isolator::Isolator() : Isolator(MICRO_ELEMENT_ISOLATOR) {}

Isolator::Isolator(micro_element_type_t type)
    : MicroElement(type), blocks__(), strange__(false), doubleBegin__(false)
{
}

Isolator::~Isolator() {}

int Isolator::registerBlock(Block* block, isolator_block_select_t side)
{
    if (block == nullptr) {
        return -1;
    }
    blocks__[side] = block;
    return 0;
}

Block* Isolator::getBlock(isolator_block_select_t side) const
{
    const auto found = blocks__.find(side);
    return found == blocks__.end() ? nullptr : found->second;
}

void Isolator::forgetBlock(const Block* block)
{
    // erase returns the next valid iterator, so the loop may remove while walking; a block
    // registered on both sides loses both entries.
    for (auto it = blocks__.begin(); it != blocks__.end();) {
        it = it->second == block ? blocks__.erase(it) : std::next(it);
    }
}

Block* Isolator::getOppositeBlock(Block* from) const
{
    // With A on side 1 and B on side 2, A gives B and B gives A. A block on both sides gets itself
    // back.
    if (getBlock(ISOLATOR_BLOCK_SELECT_1) == from) {
        return getBlock(ISOLATOR_BLOCK_SELECT_2);
    }
    if (getBlock(ISOLATOR_BLOCK_SELECT_2) == from) {
        return getBlock(ISOLATOR_BLOCK_SELECT_1);
    }
    return nullptr;
}

void Isolator::setStrange(bool strange)
{
    strange__ = strange;
}

bool Isolator::getStrange() const
{
    return strange__;
}

void Isolator::setDoubleBegin(bool doubleBegin)
{
    doubleBegin__ = doubleBegin;
}

bool Isolator::getDoubleBegin() const
{
    return doubleBegin__;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
