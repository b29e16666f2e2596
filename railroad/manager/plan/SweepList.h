#ifndef NORVANE_RAILROAD_MANAGER_PLAN_SWEEPLIST_H
#define NORVANE_RAILROAD_MANAGER_PLAN_SWEEPLIST_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "parameter/ChangeWatch.h"
#include "railroad/manager/ITrackplanObject.h"

namespace norvane {
namespace railroadcontrol {

// The objects of the plan manager's sweep that have something to do: a
// requested or undeployed change, an action, or work the manager keeps for
// them. Every swept object is watched and is listed when it gets something;
// it leaves the list when a sweep finds it done. So a sweep of an idle plan
// visits nothing, however many objects the plan holds.
class SweepList {
public:
    SweepList();
    // Lets go of the entries only: the objects may be gone already.
    ~SweepList();
    SweepList(const SweepList&) = delete;
    SweepList& operator=(const SweepList&) = delete;

    // Watches the object, and lists it at once when it has something; an
    // object watched already stays as it is.
    void watch(ITrackplanObject* obj);
    // Stops watching the object and takes it off the list, also in the
    // middle of a sweep.
    void forget(ITrackplanObject* obj);
    // Stops watching every object; each must still be alive.
    void forgetAll();
    // Lists a watched object for work that its changes do not show.
    void list(ITrackplanObject* obj);

    // Visits every listed object once, in the order the objects were first
    // watched, and then those listed during the sweep. `visit` answers
    // whether the object still has something to do; the others leave.
    void sweep(const std::function<bool(ITrackplanObject*)>& visit);

    size_t watched() const { return entries__.size(); }
    size_t listed() const { return listedCount__; }
    bool isListed(ITrackplanObject* obj) const;

private:
    struct Entry : public parameter::ChangeWatch {
        Entry(SweepList* owner, ITrackplanObject* object, uint64_t order);
        void changesBegan() override;

        SweepList* owner;
        ITrackplanObject* object;
        // The place among the watched objects, for the order of a sweep.
        uint64_t order;
        bool listed;
    };

    void list__(Entry* entry);
    static void unwatch__(ITrackplanObject* obj);

    std::unordered_map<ITrackplanObject*, Entry> entries__;
    // The listed entries; during a sweep a slot of one that left is null.
    std::vector<Entry*> listed__;
    size_t listedCount__;
    uint64_t nextOrder__;
    // An entry was listed after one watched later than it.
    bool unsorted__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
