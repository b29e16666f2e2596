#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "comm/protocols/application/asciiservice/CAsciiServicePing.h"
#include "comm/protocols/application/binaryservice/CBinaryServiceMsg.h"
#include "comm/protocols/tests/BusFixture.h"
#include "comm/protocols/transport/CTransporterFactory.h"

using namespace norvane::protocols;
using norvane::interfaces::CI2cAddress;
using norvane::simulation::FaultSwitch;

class CComTest : public norvane::testing::BusFixture {};

TEST_F(CComTest, SendOfNothingKeepsTheState)
{
    CAsciiServicePing ping;
    ASSERT_EQ(0, com.deliver(&ping, &address));
    EXPECT_EQ(COM_STATE_OK, com.send(0));
    EXPECT_EQ(1, com.queueLength());
    EXPECT_TRUE(brick->commands().empty());
}

TEST_F(CComTest, FirstErrorSticksUntilRead)
{
    EXPECT_EQ(0, com.setState(COM_STATE_COMMUNICATION_ERROR));
    EXPECT_EQ(-1, com.setState(COM_STATE_APPLICATION_ERROR));
    EXPECT_EQ(COM_STATE_COMMUNICATION_ERROR, com.getState());
    EXPECT_EQ(COM_STATE_OK, com.getState());
}

TEST_F(CComTest, ThirdFailureDropsTheMessageAndKeepsTheNext)
{
    CAsciiServicePing ping;
    CI2cAddress nobody(40);
    ASSERT_EQ(0, com.deliver(&ping, &nobody));
    ASSERT_EQ(0, com.deliver(&ping, &address));
    EXPECT_EQ(COM_STATE_COMMUNICATION_ERROR, com.send(1));
    EXPECT_EQ((std::vector<unsigned int>{20000, 20000, 20000}), sleeps);
    EXPECT_EQ(1, com.queueLength());

    // The next call counts afresh and sends the message still queued.
    sleeps.clear();
    EXPECT_EQ(COM_STATE_OK, com.send(1));
    EXPECT_TRUE(sleeps.empty());
    EXPECT_EQ(1u, brick->commands().size());
}

TEST_F(CComTest, FailuresNeedNotFollowEachOther)
{
    // Two failures on the first message, which then goes through, and one
    // on the second: the third failure of the call gives the second up.
    CAsciiServicePing ping;
    CI2cAddress nobody(40);
    ASSERT_EQ(0, com.deliver(&ping, &address));
    ASSERT_EQ(0, com.deliver(&ping, &nobody));
    brick->faults().corruptIncoming.set(2);
    EXPECT_EQ(COM_STATE_COMMUNICATION_ERROR, com.send(1));
    EXPECT_EQ(3u, sleeps.size());
    EXPECT_EQ(1u, brick->commands().size());
    EXPECT_EQ(0, com.queueLength());
}

TEST_F(CComTest, GivenUpSegmentedMessageLeavesNoOrphanSegments)
{
    CBinaryServiceMsg big;
    std::vector<char> bytes(700, 'b');
    big.deserialize(bytes.data(), 700);
    CAsciiServicePing ping;
    ASSERT_EQ(0, com.deliver(&big, &address));
    ASSERT_EQ(0, com.deliver(&ping, &address));
    ASSERT_EQ(6, com.queueLength());

    // Start segment and first data segment go through, then the device
    // stops acknowledging in the middle of the message.
    brick->faults().noAcknowledge.setAfter(2, 3);
    bus->setRecording(true);
    EXPECT_EQ(COM_STATE_COMMUNICATION_ERROR, com.send(1));
    EXPECT_EQ(1, com.queueLength());
    // Bounded: three tries of one packet, each a write and ten polls.
    EXPECT_EQ(2u * 2 + 3u * 11, bus->transfers().size());

    EXPECT_EQ(COM_STATE_OK, com.send(1));
    ASSERT_EQ(1u, brick->received().size());
    EXPECT_EQ(APP_PROT_TYPE_ASCII_SERVICE, brick->received()[0].protocol);
}

TEST_F(CComTest, EndpointWithoutPartsRefusesEverything)
{
    CCom broken(new norvane::simulation::CSimulatedBus(),
                CTransporterFactory::getInstance(static_cast<transport_protocol_t>(3)));
    CAsciiServicePing ping;
    EXPECT_EQ(-1, broken.queueLength());
    EXPECT_EQ(-1, broken.deliver(&ping, &address));
    EXPECT_EQ(nullptr, broken.receive(&address));
    EXPECT_EQ(COM_STATE_OK, broken.send(1));
    EXPECT_EQ(0, broken.changeTransporter(TRANS_PROT_RUVO));
    EXPECT_EQ(0, broken.queueLength());
}
