// The base manager driving trains over the simulated example oval: its
// drive lines reach the two bridge bricks over the simulated bus, the world
// runs an analogue train at what the bricks apply and a digital one at what
// their decoder slots hold, and the bricks' occupancy reports, or in a purely
// digital layout the contacts' key words, come back to the plug views.
#include <gtest/gtest.h>

#include <json/json.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/Brain.h"
#include "railroad/manager/base/tests/BaseManagerAccess.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/ScriptedManager.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/chain/CSimulatedChain.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/SimulatedLayout.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {
namespace {

using hardware::Serial;
using testmanagers::ManagerBoard;
using trackplan::PlugView;

const int TRAIN = 1;
const char* const BRIDGES[] = {"PL10000000000001", "PL10000000000002"};
const char* const SENSOR_BRIDGE = "PL10000000000003";

std::string exampleChain()
{
    std::ifstream file(OVAL_CHAIN);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The example oval's chain detected and its two bridges set up as the base
// manager sets up power-supply plugs of item subtype 14, each feeding two
// blocks; the world around them. Process clock, board time base and the
// devices' clock move together, only when the test moves them.
class BaseManagerSimulatedLayoutTest : public ::testing::Test {
protected:
    BaseManagerSimulatedLayoutTest() : board("", exampleChain())
    {
        EXPECT_EQ(board.brain()->detectBases(), 0);
        EXPECT_EQ(board.brain()->detectBricks(), 0);
        for (const std::shared_ptr<simulation::CChainBrick>& device : board.chain().bricks()) {
            device->port().discardOutgoing();
        }
        process.reset(new testsupport::InstalledClock(1, 0));
        Settings::getInstance()->setMiddleRail(false);
        Settings::getInstance()->setPureDigital(false);
        com.reset(new testmanagers::ScriptedManager(MANAGER_TYPE_COMMUNICATOR));
        manager.reset(new BaseManager(board.brain()));
        access.reset(new BaseManagerAccess(*manager));
        access->setState(BaseManager::BASE_MANAGER_STATE_RUN);
        for (int b = 0; b < 2; ++b) {
            hardware::Brick* brick = board.brain()->bricks->elements.at(static_cast<size_t>(b));
            brick->readSubtype();
            brick->setPnpSerial(Serial(BRIDGES[b]));
            std::unique_ptr<PlugView> plug(new PlugView());
            plug->setParValue("id", 100 + b);
            plug->setParValue("subtype", trackplan::PLUG_TYPE_POWERSUPPLY);
            plug->setParValue("serialNumber", BRIDGES[b]);
            plug->setParValue("itemSubtype", 14);
            plug->initPlugType();
            plug->acceptChange();
            plug->deployChange();
            access->pnps()[Serial(BRIDGES[b])] = brick;
            access->plugsMap()[std::make_pair(Serial(BRIDGES[b]), 0)] = plug.get();
            controllers[b].connect(brick);
            controllers[b].setWorkingMode(hardware::BRICK_WORKING_MODE_TRAIN, brick, 2);
            controllers[b].getWorkingMode()->addObject(plug.get(), 0);
            testsupport::capturedOutput([&] { controllers[b].getWorkingMode()->updateWorker(); });
            access->brickControllers()[Serial(BRIDGES[b])] = &controllers[b];
            plugs.push_back(std::move(plug));
        }
        simulation::LayoutFile file;
        EXPECT_EQ(file.load(OVAL_LAYOUT), 0);
        world.reset(new simulation::SimulatedLayout(board.chain(), file));
    }

    ~BaseManagerSimulatedLayoutTest() override
    {
        world.reset();
        access->brickControllers().clear();
        access->plugsMap().clear();
        access->trainPlugLists().clear();
        manager.reset();
        Settings::getInstance()->setPureDigital(false);
    }

    // Moves every clock on by `ms` and lets the manager poll the bricks;
    // notes each change of the bridges' "occupied" values as "<bridge>:<value>".
    void run(int ms)
    {
        testsupport::capturedOutput([&] {
            for (int t = 0; t < ms; t += STEP_MS) {
                const long ns = STEP_MS * 1000000L;
                process->advance(0, ns);
                board.timeBase().advance(0, ns);
                hardware::CSimulatedPruDriver::getInstance()->update();
                for (int turn = 0; turn < 4; ++turn) {
                    access->turn();
                }
                for (size_t b = 0; b < plugs.size(); ++b) {
                    const int value = plugs[b]->getValueP("occupied")->asInt();
                    if (occupied[b] != value) {
                        occupied[b] = value;
                        changes.push_back(std::to_string(b + 1) + ":" + std::to_string(value));
                    }
                }
            }
        });
    }

    static const int STEP_MS = 20;

    ManagerBoard board;
    std::unique_ptr<testsupport::InstalledClock> process;
    std::unique_ptr<testmanagers::ScriptedManager> com;
    std::unique_ptr<BaseManager> manager;
    std::unique_ptr<BaseManagerAccess> access;
    hardware::RailroadBrickController controllers[3];
    std::vector<std::unique_ptr<PlugView>> plugs;
    std::unique_ptr<simulation::SimulatedLayout> world;
    int occupied[2] = {0, 0};
    std::vector<std::string> changes;
};

TEST_F(BaseManagerSimulatedLayoutTest, ATrainDrivenOnEveryChannelRunsRoundAndItsBlocksReachThePlugs)
{
    run(100);
    // W, channel 1 of the first bridge: the units digit.
    EXPECT_EQ(changes, (std::vector<std::string>{"1:4"}));

    // 60 km/h on all four channels, as for a train over every block.
    std::unique_ptr<TrainView> train(new TrainView());
    train->setPar("id", TRAIN);
    train->setPar("decoderType", DECODER_TYPE_ANALOG_DC);
    train->setPar("speedIntMin", 200);
    train->setPar("speedIntMax", 900);
    train->setPar("speedIntStart", 50);
    train->setPar("speedMax", 100.0);
    train->setPar("speed", 0.0);
    train->setPar("startSpeed", 0.0);
    train->setPar("endSpeed", 60.0);
    train->setPar("driveDuration", 1000);
    train->setPar("useKickStart", false);
    for (const std::unique_ptr<PlugView>& plug : plugs) {
        access->trainPlugLists()[TRAIN].insert(std::make_pair(plug.get(), 0));
        access->trainPlugLists()[TRAIN].insert(std::make_pair(plug.get(), 1));
    }
    access->drive(train.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    // One line per channel, each naming its channel, all at one stamp 40
    // ticks ahead (10 per brick line).
    const std::string stamp = std::to_string((board.brain()->getTimestamp() + 40) % 999);
    for (int b = 0; b < 2; ++b) {
        std::vector<std::string> lines;
        for (const std::string& line : board.chain().bricks()[static_cast<size_t>(b)]->commands()) {
            if (line.rfind("ruvo train chgDirPwm", 0) == 0) {
                lines.push_back(line);
            }
        }
        EXPECT_EQ(lines, (std::vector<std::string>{"ruvo train chgDirPwm " + stamp + " 0 200 620 20 0 1",
                                                   "ruvo train chgDirPwm " + stamp + " 0 200 620 20 0 2"}));
    }
    run(30000);
    // The units digit is channel 1, the tens digit channel 2: N entered, W left, E, N left, S, E left, W, S left.
    const std::vector<std::string> lap = {"1:4", "1:44", "1:40", "2:4", "1:0", "2:44", "2:40", "1:4", "2:0"};
    std::vector<std::string> seen(changes.begin(), changes.begin() + static_cast<long>(std::min(changes.size(), lap.size())));
    EXPECT_EQ(seen, lap);

    // Braked to 0 the train keeps the PWM of a standing train and stops
    // within the sections it was in.
    train->setPar("speed", 60.0);
    train->setPar("startSpeed", 60.0);
    train->setPar("endSpeed", 0.0);
    access->drive(train.get(), BaseManager::GEN_TRAIN_PARAMS_CAUSE_ANALOG_UPDATE_HARDWARE);
    run(3000);
    const size_t stopped = changes.size();
    const std::vector<trackplan::Block*> under = world->driver().blocksUnder(world->train(TRAIN));
    run(5000);
    EXPECT_EQ(changes.size(), stopped);
    EXPECT_EQ(world->driver().blocksUnder(world->train(TRAIN)), under);
    // Every line came in the mode it belongs to.
    for (int b = 0; b < 2; ++b) {
        EXPECT_EQ(board.chain().bricks()[static_cast<size_t>(b)]->linesOutOfMode(), 0) << b;
    }
}

// In a purely digital layout the oval's train, carrying a DCC decoder of
// address 3, is added to both bridges' decoder arrays, driven by the digital
// task's batches, seen by the contacts of the third brick's bridge, and
// halted by the emergency stop.
TEST_F(BaseManagerSimulatedLayoutTest, ADigitalTrainIsDrivenSeenByTheContactsAndHaltedByTheEmergencyStop)
{
    std::ifstream example(OVAL_LAYOUT);
    Json::Value layout;
    example >> layout;
    layout["trains"][0]["address"] = 3;
    simulation::LayoutFile file;
    ASSERT_EQ(file.parse(Json::FastWriter().write(layout)), 0);
    // One world at a time steps with the bus.
    world.reset();
    world.reset(new simulation::SimulatedLayout(board.chain(), file));
    // The world stands before the layout's settings arrive.
    run(100);
    Settings::getInstance()->setPureDigital(true);
    hardware::Brick* sensing = board.brain()->bricks->elements.at(2);
    sensing->readSubtype();
    sensing->setPnpSerial(Serial(SENSOR_BRIDGE));
    PlugView contacts;
    contacts.setParValue("id", 103);
    contacts.setParValue("subtype", trackplan::PLUG_TYPE_SENSOR);
    contacts.setParValue("serialNumber", SENSOR_BRIDGE);
    contacts.setParValue("itemSubtype", trackplan::ITEM_SUBTYPE_BRIDGE_WAV);
    contacts.initPlugType();
    contacts.acceptChange();
    contacts.deployChange();
    access->pnps()[Serial(SENSOR_BRIDGE)] = sensing;
    access->plugsMap()[std::make_pair(Serial(SENSOR_BRIDGE), 0)] = &contacts;
    controllers[2].connect(sensing);
    controllers[2].setWorkingMode(hardware::BRICK_WORKING_MODE_SWITCH_RAIL, sensing, 1);
    controllers[2].getWorkingMode()->addObject(&contacts, 0);
    testsupport::capturedOutput([&] { controllers[2].getWorkingMode()->updateWorker(); });
    access->brickControllers()[Serial(SENSOR_BRIDGE)] = &controllers[2];
    // The bridges as track connections turned digital.
    for (const std::unique_ptr<PlugView>& plug : plugs) {
        plug->setParValue("active", 1);
        access->powerPlugs().insert(plug.get());
        access->addDigiPlug(plug.get());
    }

    std::unique_ptr<TrainView> train(new TrainView());
    train->setPar("id", TRAIN);
    train->setPar("decoderType", DECODER_TYPE_DCC_TRAIN);
    train->setPar("address", 3);
    train->setPar("speedSteps", 128);
    train->setPar("speedIntMin", 1);
    train->setPar("speedIntMax", 1000);
    train->setPar("speedMax", 120.0);
    train->setPar("active", 0);
    train->acceptChange();
    train->deployChange();
    train->getValueP("active")->request(1);
    access->updateTrain(train.get());
    run(500);
    auto decoders = [&](int slot) {
        std::vector<int> addresses;
        for (size_t b = 0; b < 2; ++b) {
            auto bridge = std::dynamic_pointer_cast<simulation::CChainTrainBrick>(board.chain().bricks()[b]);
            addresses.push_back(bridge->decoderAddress(slot));
        }
        return addresses;
    };
    EXPECT_EQ(decoders(0), (std::vector<int>{3, 3}));
    EXPECT_EQ(train->getValueP("digitalSlot")->asInt(), 0);

    // The contacts closed from here on, each noted the first time.
    std::string closedOrder;
    auto noteContacts = [&](int ms) {
        for (int t = 0; t < ms; t += STEP_MS) {
            run(STEP_MS);
            const int pressed = contacts.getValueP("pressed")->asInt();
            for (int input = 0; input < 12; ++input) {
                const char name = static_cast<char>('0' + input);
                if ((pressed & (1 << input)) != 0 && closedOrder.find(name) == std::string::npos) {
                    closedOrder += name;
                }
            }
        }
    };
    // Full speed forward at once.
    train->getValueP("direction")->request(1);
    train->getValueP("speed")->request(120.0);
    train->getValueP("endSpeed")->request(120.0);
    train->getValueP("driveDuration")->request(0);
    access->processUpdates(train.get());
    noteContacts(12000);
    // One line of one batch for both bridges: forward, speed step 2 to 127
    // (full speed) at once.
    std::vector<std::string> driven[2];
    for (size_t b = 0; b < 2; ++b) {
        for (const std::string& line : board.chain().bricks()[b]->commands()) {
            if (line.rfind("digi dirSpd", 0) == 0) {
                driven[b].push_back(line);
            }
        }
    }
    ASSERT_EQ(driven[0].size(), 1u);
    EXPECT_EQ(driven[0], driven[1]);
    EXPECT_EQ(driven[0][0].substr(driven[0][0].size() - 10), " 1 2 127 0");
    EXPECT_EQ(driven[0][0].rfind("digi dirSpd 0 ", 0), 0u);
    EXPECT_EQ(closedOrder, "01234567");
    // The bridges report no occupancy in a purely digital layout.
    EXPECT_EQ(changes, (std::vector<std::string>{"1:4"}));

    access->updateEmergency(true);
    run(200);
    const double head = world->driver().headOf(world->train(TRAIN))->to;
    run(2000);
    EXPECT_EQ(world->driver().headOf(world->train(TRAIN))->to, head);
    access->updateEmergency(false);
    for (size_t b = 0; b < 3; ++b) {
        EXPECT_EQ(board.chain().bricks()[b]->commands().back(), "emergency off") << b;
    }
    EXPECT_EQ(board.chain().base(0).commands().back(), "reg on");
}

} // namespace
} // namespace railroadcontrol
} // namespace norvane
