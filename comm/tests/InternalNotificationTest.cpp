/*
 * Checks that a notification keeps its ids in order of adding while its action changes, that a
 * copy has ids of its own, and that two action codes keep their numbers.
 */
#include "comm/InternalNotification.h"

#include <gtest/gtest.h>

using namespace norvane::railroadcontrol;

namespace {

TEST(InternalNotificationTest, KeepsIdsInOrderAcrossActionChanges)
{
    InternalNotification notification(INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED, 12);
    notification.addId(12);
    notification.addId(3);
    notification.setInId(INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED);
    EXPECT_EQ(notification.getInId(), INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED);
    // 12 appears twice, once from the constructor and once from addId: duplicates are kept.
    EXPECT_EQ(notification.getIds(), (std::vector<int>{12, 12, 3}));

    InternalNotification copy = notification;
    copy.addId(4);
    EXPECT_EQ(notification.getIds().size(), 3u);

    EXPECT_EQ(InternalNotification().getInId(), INTERNAL_NOTIFICATION_ACTION_UNDEFINED);
    EXPECT_TRUE(InternalNotification(INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP).getIds().empty());
    EXPECT_EQ(INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_H, 41);
    EXPECT_EQ(INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID, 28);
}

} // namespace
