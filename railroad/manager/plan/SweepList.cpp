/*
 * Keeps a work list of watched objects so that a sweep touches just those with something to do.
 * Each watched object holds a pointer to its entry, and a change reported through that entry puts
 * it on the list. The entries live in the map, while the list holds bare pointers to them, so an
 * entry must leave the list before it is erased. Emptied slots stay as null until a sweep compacts
 * the list.
 */
#include "railroad/manager/plan/SweepList.h"

#include <algorithm>

namespace norvane {
namespace railroadcontrol {

SweepList::Entry::Entry(SweepList* owner, ITrackplanObject* object, uint64_t order)
    : parameter::ChangeWatch(), owner(owner), object(object), order(order), listed(false)
{
}

void SweepList::Entry::changesBegan()
{
    owner->list__(this);
}

SweepList::SweepList() : entries__(), listed__(), listedCount__(0), nextOrder__(0), unsorted__(false) {}

SweepList::~SweepList() = default;

void SweepList::watch(ITrackplanObject* obj)
{
    if (obj == nullptr) {
        return;
    }
    // The map never moves its elements, even when it rehashes, so the entry's address can be given
    // to the object and to the list.
    auto made = entries__.emplace(std::piecewise_construct, std::forward_as_tuple(obj),
                                  std::forward_as_tuple(this, obj, nextOrder__));
    if (!made.second) {
        return;
    }
    ++nextOrder__;
    Entry* entry = &made.first->second;
    obj->watchChanges(entry);
    obj->watchActions(entry);
}

void SweepList::forget(ITrackplanObject* obj)
{
    auto found = entries__.find(obj);
    if (found == entries__.end()) {
        return;
    }
    Entry* entry = &found->second;
    if (entry->listed) {
        // The slot is emptied, not erased, because a sweep may be walking the list by index.
        std::replace(listed__.begin(), listed__.end(), entry, static_cast<Entry*>(nullptr));
        --listedCount__;
    }
    unwatch__(obj);
    entries__.erase(found);
}

void SweepList::forgetAll()
{
    for (auto& entry : entries__) {
        unwatch__(entry.first);
    }
    entries__.clear();
    listed__.clear();
    listedCount__ = 0;
}

void SweepList::list(ITrackplanObject* obj)
{
    auto found = entries__.find(obj);
    if (found != entries__.end()) {
        list__(&found->second);
    }
}

bool SweepList::isListed(ITrackplanObject* obj) const
{
    auto found = entries__.find(obj);
    return found != entries__.end() && found->second.listed;
}

void SweepList::sweep(const std::function<bool(ITrackplanObject*)>& visit)
{
    if (unsorted__) {
        // The nulls go first: the sort's comparison dereferences both entries.
        listed__.erase(std::remove(listed__.begin(), listed__.end(), static_cast<Entry*>(nullptr)), listed__.end());
        std::sort(listed__.begin(), listed__.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
        unsorted__ = false;
    }
    // A visit may list objects, which then join the end, and forget
    // objects, whose slots it empties: the walk goes by index.
    for (size_t i = 0; i < listed__.size(); ++i) {
        Entry* entry = listed__[i];
        if (entry == nullptr) {
            continue;
        }
        const bool busy = visit(entry->object);
        // If the visit forgot the object, its entry is destroyed; the null slot tells so before
        // the entry is touched.
        if (!busy && listed__[i] != nullptr) {
            entry->listed = false;
            listed__[i] = nullptr;
            --listedCount__;
        }
    }
    listed__.erase(std::remove(listed__.begin(), listed__.end(), static_cast<Entry*>(nullptr)), listed__.end());
    // Objects listed by visits joined the end: orders 2, 5 and then 3 are sorted at the next
    // sweep.
    unsorted__ = !std::is_sorted(listed__.begin(), listed__.end(),
                                 [](const Entry* a, const Entry* b) { return a->order < b->order; });
}

void SweepList::list__(Entry* entry)
{
    if (entry->listed) {
        return;
    }
    entry->listed = true;
    // A null at the end has no order to compare, so the list counts as unsorted.
    if (!listed__.empty() && (listed__.back() == nullptr || listed__.back()->order > entry->order)) {
        unsorted__ = true;
    }
    listed__.push_back(entry);
    ++listedCount__;
}

void SweepList::unwatch__(ITrackplanObject* obj)
{
    obj->watchChanges(nullptr);
    obj->watchActions(nullptr);
}

} // namespace railroadcontrol
} // namespace norvane
