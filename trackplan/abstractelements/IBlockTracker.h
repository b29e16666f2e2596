#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_IBLOCKTRACKER_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_IBLOCKTRACKER_H

#include <set>

#include "template/observer/IObserver.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Block;
class Train;

// What a block needs of a tracker that queues for it, occupies it or
// observes it. Blocks keep plain pointers to their trackers; a tracker that
// goes makes every block still holding it forget it, and a block that goes
// is dropped from its trackers' records, so neither is left pointing at the
// other. IObserver is a virtual base so that a tracker observing through
// other bases as well stays one observer.
class IBlockTracker : public virtual IObserver {
public:
    ~IBlockTracker() override;

    IBlockTracker(const IBlockTracker&) = delete;
    IBlockTracker& operator=(const IBlockTracker&) = delete;

    // The tracked train, or null.
    virtual Train* train() const = 0;

    // The blocks that observe, queue or let this tracker occupy them.
    const std::set<Block*>& holders() const { return holders__; }

protected:
    IBlockTracker();

private:
    friend class Block;

    std::set<Block*> holders__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
