#ifndef NORVANE_TRACKPLAN_NETS_BLOCKNET_LISTEDPOINTSBYBLOCK_H
#define NORVANE_TRACKPLAN_NETS_BLOCKNET_LISTEDPOINTSBYBLOCK_H

#include <list>
#include <map>
#include <set>
#include <vector>

#include "trackplan/abstractelements/Block.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A list of track points (signals, uncoupling tracks) sorted once by the
// blocks that can hold them: a point lies inside a block only where the
// block has an element or a delimiter in the point's cell. A point taken
// out is gone from the list and from every block's share.
template <typename T>
class ListedPointsByBlock {
public:
    typedef typename std::list<T*>::iterator entry_t;

    template <typename Blocks>
    ListedPointsByBlock(std::list<T*>& list, const Blocks& blocks) : list__(list), byBlock__(), taken__()
    {
        std::map<TrackplanPosition, std::vector<Block*>> blocksAt;
        const auto note = [&blocksAt](const TrackplanPosition& cell, Block* block) {
            std::vector<Block*>& here = blocksAt[cell];
            if (here.empty() || here.back() != block) {
                here.push_back(block);
            }
        };
        for (Block* block : blocks) {
            for (Element* element : block->elements()) {
                note(element->position(), block);
            }
            for (Isolator* delimiter : block->isolators()) {
                note(delimiter->position(), block);
            }
        }
        for (entry_t entry = list.begin(); entry != list.end(); ++entry) {
            if (*entry == nullptr) {
                continue;
            }
            const auto found = blocksAt.find((*entry)->position());
            if (found != blocksAt.end()) {
                for (Block* block : found->second) {
                    byBlock__[block].push_back(entry);
                }
            }
        }
    }

    ListedPointsByBlock(const ListedPointsByBlock&) = delete;
    ListedPointsByBlock& operator=(const ListedPointsByBlock&) = delete;

    // The entries still listed that may lie in the block, in list order.
    std::vector<entry_t> mayLieIn(Block* block) const
    {
        std::vector<entry_t> result;
        const auto found = byBlock__.find(block);
        if (found != byBlock__.end()) {
            for (entry_t entry : found->second) {
                if (taken__.count(&*entry) == 0) {
                    result.push_back(entry);
                }
            }
        }
        return result;
    }

    // Takes the entry out of the list.
    void take(entry_t entry)
    {
        taken__.insert(&*entry);
        list__.erase(entry);
    }

private:
    std::list<T*>& list__;
    std::map<Block*, std::vector<entry_t>> byBlock__;
    // Where the entries taken out stood; nothing is added to the list
    // meanwhile, so no new entry comes to stand there.
    std::set<T* const*> taken__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
