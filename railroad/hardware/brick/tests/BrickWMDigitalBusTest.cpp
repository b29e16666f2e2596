/*
 * Checks the working mode that runs a brick as a digital track signal. Brick reports are handed to
 * the mode directly and the simulated brick shows the lines that come back. Commands the brick
 * returns are queued by protocol, DCC or MM, and sent again in small batches when the brick
 * reports that protocol's array empty. The tests cover set-up, decoding, batch size, the queue's
 * limit and reports that are too short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/BrickWMDigitalBus.h"
#include "railroad/hardware/brick/tests/BrickOnChain.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/SettingsKept.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using testsupport::capturedOutput;
using testsupport::contains;
using Lines = std::vector<std::string>;

// Skips the chain and calls the mode with a message built on the stack. It is gone on return, so
// whatever the mode queues must be its own copy.
int deliver(BrickWM& mode, RuvoAppMsg::information_type_t type, const std::vector<uint8_t>& data)
{
    RuvoAppMsg msg;
    msg.setContent(type, RuvoAppMsg::BRICK, data.data(), static_cast<int>(data.size()));
    return mode.processMessageFromBrick(&msg);
}

// Members are built in this order and destroyed in reverse: the settings keeper spans the life of
// the others, and the chain outlives the mode that points to its brick.
class BrickWMDigitalBusTest : public ::testing::Test {
protected:
    BrickWMDigitalBusTest() : mode(&chain.brick, 1) {}

    testsupport::SettingsKept kept;
    testing::BrickOnChain chain;
    BrickWMDigitalBus mode;
};

TEST_F(BrickWMDigitalBusTest, SetsTheBrickUpAgainOnResetAndStartsItsTimeInDigitalState)
{
    Settings::getInstance()->setVoltage(16);
    mode.updateWorker();
    const Lines setUp = {"sysmode digi", "reg set 16000 5200 on", "digi polarityInv false"};
    EXPECT_EQ(chain.lines(), setUp);

    // This report makes the mode send its whole set-up again, in the same order.
    EXPECT_EQ(deliver(mode, RuvoAppMsg::IT_PNP_ID, {0}), 0);
    EXPECT_EQ(chain.lines(), setUp);
    deliver(mode, RuvoAppMsg::IT_STATE_CHANGED, {8});
    deliver(mode, RuvoAppMsg::IT_STATE, {0});
    deliver(mode, RuvoAppMsg::IT_OCC_STATE, {4});
    // Three reports lead to two lines; the regulator and polarity lines are not repeated.
    EXPECT_EQ(chain.lines(), (Lines{"digi time start -1", "sysmode digi"}));
}

TEST_F(BrickWMDigitalBusTest, ReturnedCommandsAreSentAgainOnTheArrayEmptyReport)
{
    // The first byte says why the slot is reported: 1 and 3 return a DCC or MM command, 2 and 4
    // report the array empty. The lowest bit of 0x3B is bit 8 of the address, so 256 + 0x2A = 298.
    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {1, 0x2A, 0x3B});
    // Bits 6 and 7 of the last byte are no part of the active time.
    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {3, 5, 6, 0x10, 0xC1});
    EXPECT_TRUE(chain.lines().empty());

    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {2});
    EXPECT_EQ(chain.lines(), (Lines{"digi accDCC 298 1 1 3", "digi sArrEmptyDCC false"}));
    // The MM command stayed queued through the DCC report, as each protocol has its own empty
    // report.
    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {4});
    EXPECT_EQ(chain.lines(), (Lines{"digi accMM 5 2 1 272", "digi sArrEmptyMM false"}));
    // Nothing queued: only the line that says so.
    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {4});
    EXPECT_EQ(chain.lines(), (Lines{"digi sArrEmptyMM false"}));
}

TEST_F(BrickWMDigitalBusTest, AtMostEightQueuedCommandsGoOutPerEmptyReport)
{
    for (uint8_t address = 1; address <= 12; ++address) {
        deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {1, address, 0x18});
    }
    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {2});
    Lines first = chain.lines();
    // Stops the test on a wrong count, since front and back need a filled list. All eight lines
    // are commands: the array is declared filled only after the queue has run dry.
    ASSERT_EQ(first.size(), 8u);
    EXPECT_EQ(first.front(), "digi accDCC 1 0 1 1");
    EXPECT_EQ(first.back(), "digi accDCC 8 0 1 1");

    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {2});
    EXPECT_EQ(chain.lines(), (Lines{"digi accDCC 9 0 1 1", "digi accDCC 10 0 1 1", "digi accDCC 11 0 1 1",
                                    "digi accDCC 12 0 1 1", "digi sArrEmptyDCC false"}));
}

TEST_F(BrickWMDigitalBusTest, ReturnedCommandsAreBoundedWithOneLogLine)
{
    // 256 + 100 = 356 commands, numbered from 0. The oldest 100 go, so number 100 is the first one
    // left.
    const size_t returned = BrickWMDigitalBus::MAX_RETURNED_COMMANDS + 100;
    std::string log = capturedOutput([&] {
        for (size_t n = 0; n < returned; ++n) {
            // Splits the number as the address is coded: 300 becomes the bytes 44 and 1.
            deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {1, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8 & 1)});
        }
    });
    EXPECT_TRUE(contains(log, "256 returned commands waiting: the oldest are dropped")) << log;
    // The first and the last match are the same place, so the overflow is logged once and not for
    // each dropped command.
    EXPECT_EQ(log.find("dropped"), log.rfind("dropped")) << log;
    // The newest are kept: the first sent is the 101st returned.
    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {2});
    EXPECT_EQ(chain.lines().front(), "digi accDCC 100 0 0 0");
    // The check above already consumed the first batch of eight. Each further report yields at
    // least the closing line, so the loop ends; the total is 256 commands plus that line.
    size_t sent = 8;
    while (sent < BrickWMDigitalBus::MAX_RETURNED_COMMANDS + 1) {
        deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {2});
        sent += chain.lines().size();
    }
    EXPECT_EQ(sent, BrickWMDigitalBus::MAX_RETURNED_COMMANDS + 1);
}

// A DCC return needs three bytes and an MM return five, the reason included. Dropped reports still
// give 0, and the empty report at the end shows that none of them left a command in the queue.
TEST_F(BrickWMDigitalBusTest, ShortAndUnknownReportsAreLoggedAndDropped)
{
    struct Case {
        std::vector<uint8_t> data;
        const char* log;
    };
    const Case cases[] = {
        {{}, "decoder slot report without reason dropped"},
        {{1, 0x2A}, "returned DCC command of 2 bytes dropped"},
        {{3, 5, 6, 0x10}, "returned MM command of 4 bytes dropped"},
        {{11}, "brick_return_decoder_reason_t 11 hier nicht zur Bearbeitung vorgesehen"},
    };
    for (const Case& c : cases) {
        std::string log = capturedOutput([&] { EXPECT_EQ(deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, c.data), 0); });
        EXPECT_TRUE(contains(log, c.log)) << log;
    }
    std::string log = capturedOutput([&] { deliver(mode, RuvoAppMsg::IT_STATE, {}); });
    EXPECT_TRUE(contains(log, "state report without state dropped")) << log;
    deliver(mode, RuvoAppMsg::IT_DECODER_SLOT, {2});
    EXPECT_EQ(chain.lines(), (Lines{"digi sArrEmptyDCC false"}));
}

} // namespace
} // namespace hardware
} // namespace norvane
