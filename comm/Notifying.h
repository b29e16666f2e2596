#ifndef NORVANE_COMM_NOTIFYING_H
#define NORVANE_COMM_NOTIFYING_H

#include <list>

#include "comm/InternalNotification.h"

namespace norvane {
namespace railroadcontrol {

// Actions an object asks its manager to do on its behalf, oldest first. The
// manager takes each one, handles it and marks it processed.
class Notifying {
public:
    Notifying() : notifications__() {}

    // Queues a copy of the action.
    void putNextAction(const InternalNotification& action)
    {
        notifications__.push_back(action);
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
};

} // namespace railroadcontrol
} // namespace norvane

#endif
