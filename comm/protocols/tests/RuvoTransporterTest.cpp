/*
 * Checks how RuvoTransporter hands out task ids and locks them: packLocked() takes an id, and
 * task(), called repeatedly once an interface is set, transmits and collects acknowledgements
 * until the ids are free again. Ids start at 0 here, and -1 reports that none is left or that
 * task() has no interface.
 */
#include <gtest/gtest.h>

#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"
#include "comm/protocols/tests/BusFixture.h"
#include "comm/protocols/transport/ruvo/RuvoTransporter.h"

using namespace norvane::protocols;

class RuvoTransporterTest : public norvane::testing::BusFixture {
protected:
    // Packs a ping for the brick; the task id it got.
    int packPing(RuvoTransporter& transporter)
    {
        CRuvoTransMsg msg(0, APP_PROT_TYPE_ASCII_SERVICE);
        msg.setData(new CAsciiServicePing());
        msg.address(&address);
        int id = transporter.packLocked(&msg);
        // The ping is freed before task() sends anything, so the packet has to be complete when
        // packLocked() returns.
        delete msg.getData();
        return id;
    }
};

TEST_F(RuvoTransporterTest, TaskIdsStayLockedUntilAcknowledged)
{
    RuvoTransporter transporter;
    EXPECT_EQ(-1, transporter.task());
    EXPECT_EQ(0, packPing(transporter));
    EXPECT_EQ(1, packPing(transporter));

    transporter.setInterface(bus);
    // Transmit, then receive the acknowledgement, for both messages.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, transporter.task());
    }
    EXPECT_EQ(0, transporter.pending());
    EXPECT_EQ(2u, brick->commands().size());
    // Released ids are given out again.
    EXPECT_EQ(0, packPing(transporter));
}

TEST_F(RuvoTransporterTest, NoIdIsLeftWhenAllAreLocked)
{
    RuvoTransporter transporter;
    for (int i = 0; i < RuvoTransporter::TASK_ID_COUNT; ++i) {
        ASSERT_EQ(i, packPing(transporter));
    }
    // Without an interface nothing is acknowledged, so all ids from 0 to TASK_ID_COUNT - 1 are
    // still locked.
    EXPECT_EQ(-1, packPing(transporter));
}
