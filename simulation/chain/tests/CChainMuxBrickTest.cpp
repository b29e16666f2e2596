#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "simulation/chain/CChainMuxBrick.h"
#include "simulation/chain/tests/OpenBrick.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunningTimeBase.h"

namespace norvane {
namespace simulation {
namespace {

class CChainMuxBrickTest : public ::testing::Test {
protected:
    CChainMuxBrickTest()
        : clock(std::make_shared<testsupport::ManualClock>()),
          timeBase(*clock),
          mux(describedBrick("RB01000000000005"), clock)
    {
        clock->advance(1, 0);
        mux.onAsciiCommand("ruvo mode train");
    }

    // The lines counted as out of mode by `line`.
    int ignored(const std::string& line)
    {
        const int before = mux.linesOutOfMode();
        testsupport::capturedOutput([&] { mux.onAsciiCommand(line); });
        EXPECT_EQ(mux.commands().back(), line);
        return mux.linesOutOfMode() - before;
    }

    std::shared_ptr<testsupport::ManualClock> clock;
    testsupport::RunningTimeBase timeBase;
    OpenBrick<CChainMuxBrick> mux;
};

// A channel is switched only in a drive sub-mode, the relay to the bridge
// only for the driven channel; in detection no drive line has an effect.
TEST_F(CChainMuxBrickTest, ChannelAndRelayLinesCountOutsideTheirMode)
{
    struct Case {
        const char* line;
        int ignored;
        int active;
        int relay;
    };
    const Case cases[] = {
        {"ruvo train pwm 120", 0, 0, 0},
        {"ruvo muxDetPwm 120", 0, 0, 0},
        {"box emc 3", 1, 0, 0},
        {"box msrec 1 3", 1, 0, 0},
        {"ruvo submode dc", 0, 0, 0},
        {"box emc 13", 1, 0, 0},
        {"box emc 3", 0, 3, 0},
        {"box msrec 1 4", 1, 3, 0},
        {"box msrec 1 3", 0, 3, 1},
        {"box smr 0", 0, 3, 0},
        {"ruvo submode detect", 0, 0, 0},
        {"ruvo train chgDirPwm -1 1 300 300 0 0", 1, 0, 0},
        {"ruvo submode digi", 0, 0, 0},
        {"box emc 12", 0, 12, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ignored(c.line), c.ignored) << c.line;
        EXPECT_EQ(mux.activeChannel(), c.active) << c.line;
        EXPECT_EQ(mux.relay(), c.relay) << c.line;
    }
}

// The one driver feeds the switched channel alone: its PWM in DC, its
// decoders' signal in digital, nothing in detection.
TEST_F(CChainMuxBrickTest, OnlyTheActiveChannelCarriesTheDriver)
{
    mux.onAsciiCommand("ruvo submode dc");
    mux.onAsciiCommand("box emc 3");
    mux.onAsciiCommand("ruvo train chgDirPwm -1 1 300 300 0 0");
    EXPECT_TRUE(mux.feeds(3));
    EXPECT_FALSE(mux.feeds(4));
    EXPECT_EQ(mux.pwm(3), 300);
    EXPECT_EQ(mux.direction(3), 1);
    EXPECT_EQ(mux.pwm(4), 0);
    mux.onAsciiCommand("ruvo submode detect");
    EXPECT_FALSE(mux.feeds(3));
    EXPECT_EQ(mux.pwm(3), 0);
    mux.onAsciiCommand("ruvo submode digi");
    mux.onAsciiCommand("box emc 4");
    EXPECT_TRUE(mux.feeds(4));
    EXPECT_EQ(mux.pwm(4), 0);
    EXPECT_EQ(mux.linesOutOfMode(), 0);
}

// In its bootloader a brick runs no application: the lines that a running
// multiplexer or track brick would take change nothing.
TEST(CChainBrickBootloaderTest, NoApplicationLineTakesEffect)
{
    auto clock = std::make_shared<testsupport::ManualClock>();
    testsupport::RunningTimeBase timeBase(*clock);
    clock->advance(1, 0);
    CChainBrick::description_t described = describedBrick("RB01000000000005");
    described.bootloader = true;
    OpenBrick<CChainMuxBrick> brick(described, clock);
    testsupport::capturedOutput([&] {
        for (const char* line : {"ruvo mode train", "ruvo submode dc", "box emc 3",
                                 "ruvo train chgDirPwm -1 1 300 300 0 0", "ruvo train pwm 400", "digi add dcc 3 28 0 0 0"}) {
            brick.onAsciiCommand(line);
        }
    });
    EXPECT_EQ(brick.systemMode(), 0);
    EXPECT_EQ(brick.activeChannel(), 0);
    EXPECT_EQ(brick.pwm(1), 0);
    EXPECT_EQ(brick.pwm(3), 0);
    EXPECT_EQ(brick.decoderAddress(0), -1);
}

} // namespace
} // namespace simulation
} // namespace norvane
