/*
 * Carries one action code and the ids it applies to, kept in the order they were added.
 */
#include "comm/InternalNotification.h"

namespace norvane {
namespace railroadcontrol {

InternalNotification::InternalNotification() : inId__(INTERNAL_NOTIFICATION_ACTION_UNDEFINED), ids__() {}

InternalNotification::InternalNotification(internal_notification_id_t action) : inId__(action), ids__() {}

// Parentheses make one element of value `id`: id 7 gives {7}, whereas braces would give {1, 7}.
InternalNotification::InternalNotification(internal_notification_id_t action, int id) : inId__(action), ids__(1, id)
{
}

void InternalNotification::addId(int id)
{
    ids__.push_back(id);
}

void InternalNotification::setInId(internal_notification_id_t action)
{
    inId__ = action;
}

internal_notification_id_t InternalNotification::getInId() const
{
    return inId__;
}

std::vector<int> InternalNotification::getIds() const
{
    return ids__;
}

} // namespace railroadcontrol
} // namespace norvane
