#include <gtest/gtest.h>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/brick/Brick.h"
#include "hardware/common/tests/ChainRig.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using testing::ChainRig;

const char* const ONE_BRICK_WITH_PLUG =
    R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "plug": "PL01000000000001"}]}]})";

struct Started {
    explicit Started(const char* json) : rig(json), brick(rig.chain.base(0).brick(1))
    {
        brick->powerOn();
        // The brick's own announcement at 127 is not what these tests look at.
        interfaces::CI2cAddress unaddressed(127);
        delete rig.com->receive(&unaddressed);
    }
    ChainRig rig;
    std::shared_ptr<simulation::CChainBrick> brick;
};

TEST(I2cHostTest, AddressChangeSendsSetAndResetToTheOldAddress)
{
    Started started(ONE_BRICK_WITH_PLUG);
    Brick brick(started.rig.com);

    ASSERT_EQ(brick.changeHostAddress(interfaces::CI2cAddress(17), nullptr), 0);

    EXPECT_EQ(brick.address()->i2c(), 17);
    EXPECT_EQ(started.brick->address(), 17);
    EXPECT_EQ(started.brick->receivedTexts(), (std::vector<std::string>{"i2cHost set 17\n", "i2cHost rst\n"}));
    // Without a store the plug report that came during the move is gone.
    EXPECT_EQ(brick.poll(), nullptr);
}

TEST(I2cHostTest, StoreKeepsOnlyPlugIdentifications)
{
    Started started(ONE_BRICK_WITH_PLUG);
    Brick brick(started.rig.com);
    std::deque<protocols::IApplicationMsg*> store;
    // A status message the brick sends on its own after the move, besides its plug report.
    started.brick->reportOccupancy(RuvoAppMsg::CA01, 4, 10);

    ASSERT_EQ(brick.changeHostAddress(interfaces::CI2cAddress(17), &store), 0);

    ASSERT_EQ(store.size(), 1u);
    RuvoAppMsg* kept = dynamic_cast<RuvoAppMsg*>(store.front());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->informationType(), RuvoAppMsg::IT_PNP_ID);
    delete kept;
}

TEST(I2cHostTest, FailedCommandsKeepTheOldAddress)
{
    Started started(ONE_BRICK_WITH_PLUG);
    Brick brick(started.rig.com);
    started.brick->faults().silence.set(simulation::FaultSwitch::ALWAYS);

    EXPECT_EQ(brick.changeHostAddress(interfaces::CI2cAddress(17), nullptr), -1);
    EXPECT_EQ(brick.address()->i2c(), 127);

    // An address beyond the 7-bit range is refused before anything is sent.
    started.brick->faults().silence.off();
    size_t before = started.brick->received().size();
    EXPECT_EQ(brick.changeHostAddress(interfaces::CI2cAddress(136), nullptr), -1);
    EXPECT_EQ(started.brick->received().size(), before);
    EXPECT_EQ(brick.address()->i2c(), 127);
}

} // namespace
} // namespace hardware
} // namespace norvane
