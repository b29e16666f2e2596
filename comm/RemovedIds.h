#ifndef NORVANE_COMM_REMOVEDIDS_H
#define NORVANE_COMM_REMOVEDIDS_H

#include <cstddef>
#include <deque>
#include <unordered_set>

namespace norvane {
namespace railroadcontrol {

// The ids of objects removed from a store, so that a late message about one
// cannot bring it back. Ids are not reused. Past the bound the oldest are
// forgotten: by then no message sent before their removal is still under
// way between the managers.
class RemovedIds {
public:
    static constexpr std::size_t CAPACITY = 4096;

    void add(long id)
    {
        if (!ids__.insert(id).second) {
            return;
        }
        order__.push_back(id);
        if (order__.size() > CAPACITY) {
            ids__.erase(order__.front());
            order__.pop_front();
        }
    }

    bool contains(long id) const { return ids__.count(id) != 0; }

    std::size_t size() const { return order__.size(); }

private:
    std::unordered_set<long> ids__;
    // Oldest first.
    std::deque<long> order__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
