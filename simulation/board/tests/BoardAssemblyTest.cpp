#include "simulation/board/BoardAssembly.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "simulation/board/CSimulatedBrain.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "trackplan/rolling/Train.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/ClockSource.h"

namespace norvane {
namespace simulation {
namespace {

using hardware::Brain;
using hardware::Brick;

// An installation that asks for the simulated board and names nothing else
// of it; the waits of the protocol move the process clock instead of sleeping.
class BoardAssemblyTest : public ::testing::Test {
protected:
    BoardAssemblyTest() : clock(1, 0), delay([this](long us) { clock.advance(0, us * 1000L); })
    {
        folder.write("sync.bin", std::string("\x01\x02\x03\x04", 4));
        tools::ClockSource::getInstance()->replace(&clock);
    }

    ~BoardAssemblyTest() override { tools::ClockSource::getInstance()->replace(nullptr); }

    void configure(const std::string& extra)
    {
        const std::string& path = folder.path;
        folder.configure("board_kind = simulated\n"
                         "board_simulation_folder = " + path + "/board\n"
                         "pru_firmware = " + path + "/sync.bin\n"
                         "controller_serial_file = " + path + "/serial.ser\n"
                         "i2c_device_directory = " + path + "/nodev\n"
                         "i2c_device_prefix = " + path + "/nodev/i2c-\n" + extra);
    }

    testsupport::TempFolder folder;
    testsupport::ManualClock clock;
    testsupport::InstantDelay delay;
};

std::vector<long> addressesOf(const std::deque<Brick*>& bricks)
{
    std::vector<long> addresses;
    for (Brick* brick : bricks) {
        addresses.push_back(brick->address()->i2c());
    }
    return addresses;
}

TEST_F(BoardAssemblyTest, SimulatedBoardRunsTheExampleChainFromItsConfigurationAlone)
{
    configure("");
    std::unique_ptr<Brain> brain(BoardAssembly::buildBrain());
    CSimulatedBrain* simulated = dynamic_cast<CSimulatedBrain*>(brain.get());
    ASSERT_NE(simulated, nullptr);

    EXPECT_EQ(brain->detectBases(), 0);
    ASSERT_EQ(brain->bases->elements.size(), 2u);
    EXPECT_EQ(brain->bases->elements[1]->address()->i2c(), 18);
    EXPECT_EQ(simulated->chain().base(1).address(), 18);
    EXPECT_EQ(brain->detectBricks(), 0);
    EXPECT_EQ(addressesOf(brain->bricks->elements), (std::vector<long>{2, 3, 5, 19, 21}));
    EXPECT_EQ(brain->bricks->elements[3]->serial().getAsStr(), "RB02000000000001");
    EXPECT_EQ(simulated->layout(), nullptr);
}

TEST_F(BoardAssemblyTest, TheConfiguredLayoutLiesAroundTheChainAndMovesWithTheBus)
{
    configure(std::string("board_chain_file = ") + OVAL_CHAIN + "\nboard_layout_file = " + OVAL_LAYOUT + "\n");
    std::unique_ptr<Brain> brain(BoardAssembly::buildBrain());
    CSimulatedBrain* simulated = dynamic_cast<CSimulatedBrain*>(brain.get());
    ASSERT_NE(simulated, nullptr);
    ASSERT_NE(simulated->layout(), nullptr);
    ASSERT_TRUE(simulated->layout()->usable());
    railroadcontrol::trackplan::Train* train = simulated->layout()->train(1);
    ASSERT_NE(train, nullptr);
    const std::vector<railroadcontrol::trackplan::Block*> standing = simulated->layout()->driver().blocksUnder(train);

    // Detected and addressed over the bus, the train bricks drive: the train
    // moves on as the board talks to the bus.
    EXPECT_EQ(brain->detectBases(), 0);
    EXPECT_EQ(brain->detectBricks(), 0);
    ASSERT_EQ(brain->bricks->elements.size(), 3u);
    std::shared_ptr<CChainTrainBrick> bridge =
        std::dynamic_pointer_cast<CChainTrainBrick>(simulated->chain().bricks().front());
    ASSERT_NE(bridge, nullptr);
    ASSERT_EQ(brain->sendAsciiMessageToBrick(brain->bricks->elements[0], "ruvo submode dc"), 0);
    for (int channel = 1; channel <= 2; ++channel) {
        ASSERT_EQ(brain->sendAsciiMessageToBrick(brain->bricks->elements[0], "ruvo train chgDirPwm -1 0 800 800 0 0 %d",
                                                 channel),
                  0);
    }
    for (int i = 0; i < 6; ++i) {
        clock.advance(0, 500000000L);
        brain->detectBases();
    }
    EXPECT_NE(standing, simulated->layout()->driver().blocksUnder(train));

    // A layout file that cannot be used leaves the chain without a layout, and says so.
    configure(std::string("board_chain_file = ") + OVAL_CHAIN + "\nboard_layout_file = " + folder.path +
              "/missing.json\n");
    std::string log = testsupport::capturedOutput([&] { brain.reset(BoardAssembly::buildBrain()); });
    EXPECT_NE(log.find("not usable"), std::string::npos);
}

// On the real clock the bricks and the world keep the board's one time base:
// a drive line takes effect at its stamp, and a report carries the stamp of
// the moment it happened.
TEST_F(BoardAssemblyTest, OnTheRealClockBricksAndWorldKeepTheBoardsStamps)
{
    tools::ClockSource::getInstance()->replace(nullptr);
    configure(std::string("board_chain_file = ") + OVAL_CHAIN + "\nboard_layout_file = " + OVAL_LAYOUT + "\n");
    std::unique_ptr<Brain> brain(BoardAssembly::buildBrain());
    CSimulatedBrain* simulated = dynamic_cast<CSimulatedBrain*>(brain.get());
    ASSERT_NE(simulated, nullptr);
    ASSERT_NE(simulated->layout(), nullptr);
    EXPECT_EQ(brain->detectBases(), 0);
    EXPECT_EQ(brain->detectBricks(), 0);
    ASSERT_EQ(brain->bricks->elements.size(), 3u);
    Brick* brick = brain->bricks->elements[0];
    std::shared_ptr<CChainTrainBrick> bridge =
        std::dynamic_pointer_cast<CChainTrainBrick>(simulated->chain().bricks().front());
    ASSERT_NE(bridge, nullptr);
    auto ticksBetween = [](int from, int to) { return (to - from + CChainTrainBrick::TIMESTAMPS) % CChainTrainBrick::TIMESTAMPS; };
    // Signed: a report is never stamped ahead of the board, whose counter
    // comes from the same clock, and a stamp a tick ahead would show it.
    auto ticksOff = [&](int from, int to) {
        const int ahead = ticksBetween(from, to);
        return ahead > CChainTrainBrick::TIMESTAMPS / 2 ? ahead - CChainTrainBrick::TIMESTAMPS : ahead;
    };
    // Reads what the brick reports. An occupancy report carries the stamp of
    // a bus transfer at which the world moved: it lies between the board's
    // stamp before the fourth read back (a brick sends one report a read)
    // and the board's stamp after the read that brought it, however long
    // the machine kept the reads waiting.
    struct Stamped {
        int earliest;
        int stamp;
        int latest;
    };
    std::vector<Stamped> reports;
    std::deque<int> readStarts;
    // Drive lines count only in a drive mode.
    ASSERT_EQ(brain->sendAsciiMessageToBrick(brick, "ruvo submode dc"), 0);
    auto poll = [&] {
        for (int reads = 0; reads < 10; ++reads) {
            readStarts.push_back(brain->getTimestamp());
            if (readStarts.size() > 4) {
                readStarts.pop_front();
            }
            std::unique_ptr<protocols::IApplicationMsg> msg(brain->baseI2c()->receive(brick->address()));
            const int latest = brain->getTimestamp();
            auto* report = dynamic_cast<protocols::RuvoAppMsg*>(msg.get());
            // Reports from before the time base ran carry none of its stamps.
            if (report != nullptr && report->informationType() == protocols::RuvoAppMsg::IT_OCC_STATE &&
                report->isTimeStampPresent() && report->getTimeStamp() >= 0) {
                reports.push_back(Stamped{readStarts.front(), report->getTimeStamp(), latest});
            }
        }
    };

    const int stamp = (brain->getTimestamp() + 30) % CChainTrainBrick::TIMESTAMPS;
    ASSERT_EQ(brain->sendAsciiMessageToBrick(brick, "ruvo train chgDirPwm %d 0 800 800 0 0 1", stamp), 0);
    ASSERT_EQ(brain->sendAsciiMessageToBrick(brick, "ruvo train chgDirPwm %d 0 800 800 0 0 2", stamp), 0);
    // The board's stamp after the poll in which the brick drove, and before
    // the last poll in which it did not: the brick runs what is due at the
    // bus transfers of a poll, so a loaded machine that delays the polls
    // only widens the window between the two.
    int undrivenFrom = -1;
    int drivenUntil = -1;
    const uint64_t start = tools::ClockSource::getInstance()->nanoseconds();
    while (drivenUntil < 0 && tools::ClockSource::getInstance()->nanoseconds() - start < 1000000000u) {
        // The world moves at the bus transfers of the polls.
        const int before = brain->getTimestamp();
        poll();
        if (bridge->pwm(1) == 800) {
            drivenUntil = brain->getTimestamp();
        } else {
            undrivenFrom = before;
        }
    }
    reports.clear();
    ASSERT_GE(drivenUntil, 0);
    EXPECT_GE(ticksOff(stamp, drivenUntil), 0) << "stamp " << stamp << " driven by " << drivenUntil;
    EXPECT_LE(ticksOff(stamp, undrivenFrom), 1) << "stamp " << stamp << " not driven from " << undrivenFrom;
    EXPECT_EQ(bridge->lateLines(), 0);

    // The train runs on: the blocks it enters and leaves are reported with
    // the stamp of the moment.
    while (reports.size() < 2 && tools::ClockSource::getInstance()->nanoseconds() - start < 8000000000u) {
        poll();
    }
    ASSERT_GE(reports.size(), 2u);
    for (const Stamped& report : reports) {
        EXPECT_GE(ticksOff(report.earliest, report.stamp), 0) << report.earliest << " " << report.stamp;
        EXPECT_GE(ticksOff(report.stamp, report.latest), 0) << report.stamp << " " << report.latest;
    }
}

TEST_F(BoardAssemblyTest, ChainFileComesFromTheConfiguration)
{
    std::string chain = folder.write("one.json", R"({"bases": [{"bricks": [{"port": 2, "serial": "RB09000000000002"}]}]})");
    configure("board_chain_file = " + chain + "\n");
    std::unique_ptr<Brain> brain(BoardAssembly::buildBrain());
    EXPECT_EQ(brain->detectBases(), 0);
    EXPECT_EQ(brain->detectBricks(), 0);
    EXPECT_EQ(addressesOf(brain->bricks->elements), (std::vector<long>{3}));

    // A brick flashed before the board restarted runs its new version.
    folder.write("board/brick-RB09000000000002.firmware", "4130\n");
    brain.reset(BoardAssembly::buildBrain());
    EXPECT_EQ(dynamic_cast<CSimulatedBrain*>(brain.get())->chain().bricks().front()->firmware(), 4130);

    // A chain file that cannot be used leaves a board without devices, and says so.
    configure("board_chain_file = " + folder.path + "/missing.json\n");
    std::string log = testsupport::capturedOutput([&] { brain.reset(BoardAssembly::buildBrain()); });
    EXPECT_NE(log.find("simulated board: no devices"), std::string::npos);
    EXPECT_EQ(brain->detectBases(), 0);
    EXPECT_TRUE(brain->bases->elements.empty());
}

} // namespace
} // namespace simulation
} // namespace norvane
