/*
 * Runs Base against a simulated chain, checking the address formula, the exact command texts, and
 * how results depend on whether a device is there and whether it answers.
 */
#include <gtest/gtest.h>

#include "hardware/base/Base.h"
#include "hardware/common/tests/ChainRig.h"

namespace norvane {
namespace hardware {
namespace {

using testing::ChainRig;

TEST(BaseTest, WorkingAddressesFollowTheChain)
{
    const std::pair<uint8_t, uint8_t> cases[] = {{0, 1}, {1, 18}, {6, 103}, {7, 120}};
    for (const std::pair<uint8_t, uint8_t>& c : cases) {
        EXPECT_EQ(Base::calculateBaseAddress(c.first), c.second) << int(c.first);
    }
}

TEST(BaseTest, ResetsTheBrickOfAPort)
{
    ChainRig rig(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})");
    Base base(rig.com);

    // 1 and 16 are the ends of the valid range; 17 and 0 lie just outside it.
    EXPECT_EQ(base.resetBrick(1, false), 0);
    EXPECT_EQ(base.resetBrick(16, true), 0);
    EXPECT_THROW(base.resetBrick(17, false), const char*);
    EXPECT_THROW(base.resetBrick(0, false), const char*);

    // Only two texts arrive, since a bad port throws before anything is sent. The flag is inverted
    // on the wire: false for port 1 became "rst 0 1".
    EXPECT_EQ(rig.chain.base(0).receivedTexts(), (std::vector<std::string>{"rst 0 1\n", "rst 15 0\n"}));
    // Port 1 let its brick go: it is up at 127.
    EXPECT_TRUE(rig.chain.base(0).brick(1)->isPresent());
}

TEST(BaseTest, RelayAndServiceOutputNeedTheBaseToAnswer)
{
    ChainRig rig(R"({"bases": [{}, {}]})");
    Base base(rig.com);
    EXPECT_EQ(base.setRelais(1, true), 0);
    EXPECT_EQ(base.setServiceIO(1, true), 0);
    EXPECT_TRUE(rig.chain.base(1).isPresent());

    // A device that takes the command and says nothing.
    rig.chain.bus().attach(std::make_shared<simulation::CSimulatedBrick>(40, rig.clock,
                                                                         simulation::CSimulatedBrick::identity_t()));
    Base silent(rig.com);
    silent.address()->set(40);
    // The same silent device gives opposite results: setServiceIO() needs a reply, while
    // setRelais() needs only a successful send.
    EXPECT_EQ(silent.setServiceIO(1, true), -1);
    EXPECT_EQ(silent.setRelais(1, true), 0);

    // Nobody at all.
    silent.address()->set(41);
    // With no device at 41 the send itself fails, so both calls return -1 before looking for
    // replies.
    EXPECT_EQ(silent.setRelais(1, true), -1);
    EXPECT_EQ(silent.setServiceIO(1, true), -1);
}

} // namespace
} // namespace hardware
} // namespace norvane
