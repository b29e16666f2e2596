/*
 * Checks Brick against a simulated chain, and ProtV01 on its own. ChainRig supplies the bus and
 * the endpoint, the simulated device is driven directly, and the Brick under test talks to it
 * through the shared endpoint. Tests that need particular messages on the bus must power the
 * device on and queue or discard its output before the Brick asks anything, because replies are
 * read in the order they wait.
 */
#include <gtest/gtest.h>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/brick/Brick.h"
#include "hardware/brick/protocols/brick_v01/ProtV01.h"
#include "hardware/common/tests/ChainRig.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using testing::ChainRig;

const char* const ONE_BRICK = R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "subtype": 3}]}]})";

TEST(BrickTest, WorkingAddressesFollowBaseAndPort)
{
    struct Case {
        uint8_t base;
        uint8_t port;
        uint8_t address;
    };
    // For base 7, port 16 the sum is 17 * 7 + 16 + 1 = 136, which still fits the uint8_t but lies
    // beyond the 7-bit address range.
    const Case cases[] = {{0, 1, 2}, {0, 16, 17}, {1, 1, 19}, {7, 16, 136}};
    for (const Case& c : cases) {
        EXPECT_EQ(Brick::calculateBrickAddress(c.base, c.port), c.address) << int(c.base) << "/" << int(c.port);
    }
}

TEST(BrickTest, PlugSerialAndState)
{
    // A null endpoint is enough here, as nothing in this test sends or receives.
    Brick brick(nullptr);
    EXPECT_FALSE(brick.hasPnpSerial());
    EXPECT_EQ(brick.getState(), BRICK_SM_UNKNOWN);
    EXPECT_EQ(brick.getSubtype(), BRICK_SUBTYPE_UNKNOWN);
    EXPECT_EQ(brick.address()->i2c(), BRICK_I2CHOST_STD_ADDRESS);

    EXPECT_EQ(brick.setPnpSerial(Serial("PL01000000000001")), 0);
    EXPECT_TRUE(brick.hasPnpSerial());
    EXPECT_EQ(brick.getPnpSerial().getAsStr(), "PL01000000000001");
    brick.removePnpSerial();
    EXPECT_FALSE(brick.hasPnpSerial());

    brick.setState(BRICK_SM_DIGITAL);
    EXPECT_EQ(brick.getStateAsInt(), 8);
}

TEST(BrickTest, ReadsSerialAndSubtypeAndKeepsWhatCameFirst)
{
    ChainRig rig(ONE_BRICK);
    std::shared_ptr<simulation::CChainBrick> device = rig.chain.base(0).brick(1);
    device->powerOn();
    Brick brick(rig.com);
    Brick other(rig.com);
    // Both objects share one endpoint, and the count covers all of it, so they must agree whatever
    // their addresses.
    EXPECT_EQ(brick.queueLength(), other.queueLength());
    // The announcement after the reset is waiting; an occupancy report follows.
    device->reportOccupancy(RuvoAppMsg::CA02, 4, 77);

    EXPECT_EQ(brick.readSerial(), 0);
    EXPECT_EQ(brick.readSubtype(), 0);

    // The direct readSerial() above does not mark the serial as read, so serial() asks the brick
    // once more before it returns the value.
    EXPECT_EQ(brick.serial().getAsStr(), "RB01000000000001");
    EXPECT_EQ(brick.getSubtype(), BRICK_SUBTYPE_E);
    // Two messages were waiting ahead of the serial reply, the announcement and then the occupancy
    // report; both must survive, in that order.
    ASSERT_EQ(brick.receivedMsgsForLaterUse.size(), 2u);
    EXPECT_EQ(dynamic_cast<RuvoAppMsg*>(brick.receivedMsgsForLaterUse[0])->informationType(), RuvoAppMsg::IT_INIT_INFO);
    EXPECT_EQ(dynamic_cast<RuvoAppMsg*>(brick.receivedMsgsForLaterUse[1])->informationType(), RuvoAppMsg::IT_OCC_STATE);
    // The brick frees what it still keeps; the leak checker sees any it would not.
}

TEST(BrickTest, SilentBrickKeepsItsUnknowns)
{
    ChainRig rig(ONE_BRICK);
    std::shared_ptr<simulation::CChainBrick> device = rig.chain.base(0).brick(1);
    device->powerOn();
    // Removes the announcement made at power-on, so that the polls find nothing at all.
    device->port().discardOutgoing();
    // In its bootloader the brick takes "blInfo" lines without answering them.
    device->bootloader().setApplicationRunning(false);
    Brick brick(rig.com);

    ::testing::internal::CaptureStdout();
    // The result is 0 even without an answer, so a caller can only tell from the unchanged serial
    // or subtype.
    EXPECT_EQ(brick.readSerial(), 0);
    EXPECT_EQ(brick.readSubtype(), 0);
    std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(brick.serial().getAsStr(), SERIAL_NULL);
    EXPECT_EQ(brick.getSubtype(), BRICK_SUBTYPE_UNKNOWN);
    EXPECT_NE(log.find("BRICK-Subtype: No message received from BRICK"), std::string::npos);

    // Nobody there at all: the request cannot be sent.
    brick.address()->set(60);
    ::testing::internal::CaptureStdout();
    // An unsent request also gives 0 from readSubtype(), whereas sendMsgToBrick() reports the same
    // condition as -1.
    EXPECT_EQ(brick.readSubtype(), 0);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Error getting COM_STATE_OK"), std::string::npos);
    protocols::CAsciiServiceMsg ping("ping");
    EXPECT_EQ(brick.sendMsgToBrick(&ping), -1);
}

TEST(ProtV01Test, PingIsOneByteHoldingOne)
{
    ProtV01 buffer;
    // No buffer exists until initBuffer() or ping() has run.
    EXPECT_EQ(buffer.raw(), nullptr);
    EXPECT_EQ(buffer.ping(), 0);
    ASSERT_EQ(buffer.length(), 1);
    EXPECT_EQ(buffer.raw()[0], 1);
    EXPECT_EQ(buffer.initBuffer(64), 0);
    EXPECT_EQ(buffer.length(), 64);
}

} // namespace
} // namespace hardware
} // namespace norvane
