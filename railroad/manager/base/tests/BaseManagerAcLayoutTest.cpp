// An AC locomotive on the simulated AC example oval: four single-channel
// bridges, set up by the base manager as their bricks report them, are
// switched to AC sync before their first drive line; the world runs the
// locomotive at what the bricks apply, their AC occupancy reports come back
// to the plug views block by block, and the bricks' switching pulse reverses
// it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/tests/BaseManagerRig.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/SimulatedLayout.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using trackplan::PlugView;

const int TRAIN = 1;
const int BRIDGES = 4;
const int STEP_MS = 20;

std::string acChain()
{
    std::ifstream file(AC_OVAL_CHAIN);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class BaseManagerAcLayoutTest : public testplugs::BaseManagerRig {
protected:
    BaseManagerAcLayoutTest()
        : BaseManagerRig(acChain().c_str()),
          middleRail(Settings::getInstance()->isMiddleRail()),
          pureDigital(Settings::getInstance()->isPureDigital())
    {
        Settings::getInstance()->setMiddleRail(true);
        Settings::getInstance()->setPureDigital(false);
        process.reset(new testsupport::InstalledClock(1, 0));
        for (int b = 1; b <= BRIDGES; ++b) {
            const std::string serial = "PL2000000000000" + std::to_string(b);
            bridges.push_back(storedPlug(100 + b, serial, trackplan::PLUG_TYPE_POWERSUPPLY));
            // Reported again, as after its detection.
            device(b).reportPnpId(protocols::RuvoAppMsg::BRICK, serial);
        }
        simulation::LayoutFile file;
        EXPECT_EQ(file.load(AC_OVAL_LAYOUT), 0);
        world.reset(new simulation::SimulatedLayout(board.chain(), file));
    }

    ~BaseManagerAcLayoutTest() override
    {
        world.reset();
        access->trainPlugLists().clear();
        Settings::getInstance()->setMiddleRail(middleRail);
        Settings::getInstance()->setPureDigital(pureDigital);
    }

    // Every clock moved on by `ms` in steps, the manager polling the
    // bricks; each change of a bridge's "occupied" noted as "<bridge>:<value>".
    void run(int ms)
    {
        const long step = STEP_MS * 1000000L;
        testsupport::capturedOutput([&] {
            for (int t = 0; t < ms; t += STEP_MS) {
                process->advance(0, step);
                board.timeBase().advance(0, step);
                hardware::CSimulatedPruDriver::getInstance()->update();
                for (int turn = 0; turn < 4; ++turn) {
                    manager->task();
                }
                noteOccupancy();
            }
        });
    }

    void noteOccupancy()
    {
        for (size_t b = 0; b < bridges.size(); ++b) {
            // A bridge gets its "occupied" once it is set up.
            parameter::IProp* occupancy = bridges[b]->getValueP("occupied");
            const int value = occupancy == nullptr ? 0 : occupancy->asInt();
            if (occupied[b] != value) {
                occupied[b] = value;
                changes.push_back(std::to_string(b + 1) + ":" + std::to_string(value));
            }
        }
    }

    simulation::CChainTrainBrick& trainBrick(int port)
    {
        return dynamic_cast<simulation::CChainTrainBrick&>(device(port));
    }

    // A ramp of the locomotive from one speed to another in one second.
    void drive(double from, double to)
    {
        train.setPar("speed", from);
        train.setPar("startSpeed", from);
        train.setPar("endSpeed", to);
        train.setPar("driveDuration", 1000);
        access->drive(&train, BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    }

    bool middleRail;
    bool pureDigital;
    std::unique_ptr<testsupport::InstalledClock> process;
    std::vector<PlugView*> bridges;
    std::unique_ptr<simulation::SimulatedLayout> world;
    TrainView train;
    int occupied[BRIDGES] = {0, 0, 0, 0};
    std::vector<std::string> changes;
};

TEST_F(BaseManagerAcLayoutTest, AnAcLocomotiveIsDrivenRoundTrackedAndReversed)
{
    run(200);
    for (int port = 1; port <= BRIDGES; ++port) {
        ASSERT_EQ(access->controllers().count(hardware::Serial(bridges[port - 1]->serialNumber())), 1u) << port;
    }
    // The locomotive stands on the first bridge's block.
    EXPECT_EQ(changes, (std::vector<std::string>{"1:4"}));

    train.setPar("id", TRAIN);
    train.setPar("decoderType", DECODER_TYPE_ANALOG_AC);
    train.setPar("speedIntMin", 200);
    train.setPar("speedIntMax", 900);
    train.setPar("speedIntStart", 50);
    train.setPar("speedMax", 100.0);
    train.setPar("useKickStart", false);
    for (PlugView* bridge : bridges) {
        access->trainPlugLists()[TRAIN].insert(std::make_pair(bridge, 0));
    }
    drive(0.0, 60.0);
    run(200);
    for (int port = 1; port <= BRIDGES; ++port) {
        // The brick is in AC sync before its drive line.
        const std::vector<std::string> lines = received(port);
        const auto sync = std::find(lines.begin(), lines.end(), "ruvo submode acSync");
        const auto driven = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.rfind("ruvo train chgDirPwm ", 0) == 0;
        });
        EXPECT_TRUE(sync < driven && driven != lines.end()) << port << testing::PrintToString(lines);
        EXPECT_EQ(trainBrick(port).systemMode(), static_cast<int>(hardware::BRICK_SM_AC_PWM_SYNC)) << port;
    }

    // Round the oval block by block: each bridge's block entered, then the
    // one behind left.
    run(30000);
    const std::vector<std::string> lap = {"1:4", "2:4", "1:0", "3:4", "2:0", "4:4", "3:0", "1:4", "4:0"};
    EXPECT_EQ(std::vector<std::string>(changes.begin(), changes.begin() + std::min(changes.size(), lap.size())), lap);

    // Stopped, reversed by the bricks' pulse, driven again: it runs the
    // oval the other way.
    drive(60.0, 0.0);
    run(4000);
    changes.clear();
    std::vector<int> before;
    for (int port = 1; port <= BRIDGES; ++port) {
        before.push_back(trainBrick(port).direction(1));
    }
    train.setPar("direction", 1);
    train.getValueP("direction")->request(-1);
    testsupport::capturedOutput([&] { access->changeDirectionAC(&train); });
    run(200);
    for (int port = 1; port <= BRIDGES; ++port) {
        EXPECT_NE(trainBrick(port).direction(1), before[static_cast<size_t>(port - 1)]) << port;
        EXPECT_EQ(device(port).linesOutOfMode(), 0) << port;
    }
    drive(0.0, 60.0);
    run(6000);
    // It stood across the fourth and first blocks: backwards it leaves the
    // first, then runs through the third into the second.
    const std::vector<std::string> back = {"1:0", "3:4", "4:0", "2:4"};
    EXPECT_EQ(std::vector<std::string>(changes.begin(), changes.begin() + std::min(changes.size(), back.size())),
              back);
}

TEST_F(BaseManagerAcLayoutTest, ACalibrationStartedByTheUserReachesTheBricksTable)
{
    Settings* settings = Settings::getInstance();
    const int offset = settings->getOccAcThOffset();
    const double multiplicator = settings->getOccAcThMultiplicator();
    settings->setOccAcThOffset(0);
    settings->setOccAcThMultiplicator(1.0);
    run(200);
    // Asked for from the AC calibration view: the plug's "startCalibration".
    bridges[0]->getValueP("startCalibration")->request(1);
    testsupport::capturedOutput([&] { access->processUpdates(bridges[0]); });
    run(200);
    settings->setOccAcThOffset(offset);
    settings->setOccAcThMultiplicator(multiplicator);
    const std::vector<std::string> lines = received(1);
    const auto asked = std::find(lines.begin(), lines.end(), "sysmode calibrate");
    ASSERT_NE(asked, lines.end());
    const auto table = std::find_if(asked, lines.end(), [](const std::string& line) {
        return line.rfind("occ acLut", 0) == 0;
    });
    ASSERT_NE(table, lines.end()) << testing::PrintToString(lines);
    EXPECT_EQ(*table, "occ acLut 0 50 80 100 130 160 190 240 280 330 420");
    // The measured calibration is stored as a new calibration object.
    const std::vector<Json::Value> created = sentTo(MANAGER_TYPE_BASE, CMD_TYPE_NEW);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["parameter"]["acLUT10"]["value"].asInt(), 420);
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
