#ifndef NORVANE_COMM_NOTIFYING_H
#define NORVANE_COMM_NOTIFYING_H

#include <list>

#include "comm/InternalNotification.h"
#include "parameter/ChangeWatch.h"

namespace norvane {
namespace railroadcontrol {

// Actions an object asks its manager to do on its behalf, oldest first. The
// manager takes each one, handles it and marks it processed.
class Notifying {
public:
    Notifying() : notifications__(), watch__(nullptr) {}
    // A copy is watched by nobody yet.
    Notifying(const Notifying& other) : notifications__(other.notifications__), watch__(nullptr) {}
    Notifying& operator=(const Notifying& other)
    {
        const bool had = !notifications__.empty();
        notifications__ = other.notifications__;
        if (!had && !notifications__.empty() && watch__ != nullptr) {
            watch__->changesBegan();
        }
        return *this;
    }

    // Queues a copy of the action.
    void putNextAction(const InternalNotification& action)
    {
        notifications__.push_back(action);
        if (notifications__.size() == 1 && watch__ != nullptr) {
            watch__->changesBegan();
        }
    }

    // Tells `watch` whenever an action is queued while none was; null stops.
    void watchActions(parameter::ChangeWatch* watch)
    {
        watch__ = watch;
        if (watch__ != nullptr && !notifications__.empty()) {
            watch__->changesBegan();
        }
    }

    // The oldest pending action, still queued; a default action when none is pending.
    InternalNotification getNextAction() const
    {
        return notifications__.empty() ? InternalNotification() : notifications__.front();
    }

    void setNextActionProcessed()
    {
        if (notifications__.empty()) {
            return;
        }
        notifications__.pop_front();
    }

    bool hasNotifications() const { return !notifications__.empty(); }

private:
    // A list costs nothing while empty, as nearly every object's is; a
    // double-ended queue takes a block of half a kilobyte at once.
    std::list<InternalNotification> notifications__;
    parameter::ChangeWatch* watch__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
