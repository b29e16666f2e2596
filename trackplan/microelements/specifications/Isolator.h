#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_ISOLATOR_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_ISOLATOR_H

#include <map>

#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Block;

// The two sides of an isolator.
enum isolator_block_select_t : int {
    ISOLATOR_BLOCK_SELECT_1 = 0,
    ISOLATOR_BLOCK_SELECT_2 = 1
};

// Separates two blocks; it knows the block on each side, which it does not own.
class Isolator : public MicroElement {
public:
    Isolator();
    // For derived kinds that delimit blocks as well (sensor switches).
    explicit Isolator(micro_element_type_t type);
    virtual ~Isolator();

    // 0; -1 for a null block, which is not stored.
    int registerBlock(Block* block, isolator_block_select_t side);
    Block* getBlock(isolator_block_select_t side) const;
    // Clears every side that names the block; the block net that registered
    // it calls it when it goes.
    void forgetBlock(const Block* block);
    // The block on the other side from `from`; null when `from` is on neither
    // side or the other side has none.
    Block* getOppositeBlock(Block* from) const;

    // Set where the net builder found a reversing loop: the isolator is then
    // the entry of both its blocks (double begin) or the exit of both.
    void setStrange(bool strange);
    bool getStrange() const;
    void setDoubleBegin(bool doubleBegin);
    bool getDoubleBegin() const;

private:
    std::map<isolator_block_select_t, Block*> blocks__;
    bool strange__;
    bool doubleBegin__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
