#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/asciiservice/CAsciiServiceMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsgOccState.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"
#include "hardware/brain/BorrowedInterface.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/JsonText.h"
#include "simulation/chain/CSimulatedChain.h"
#include "simulation/layout/LayoutFile.h"
#include "simulation/layout/SimulatedLayout.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunningTimeBase.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace simulation {
namespace {

using protocols::RuvoAppMsg;

const int FIRST_ADDRESS = 20;
const double STEP_S = 0.02;

// The example oval on the example chain, its bricks addressed 20 to 22 and
// heard through a bus endpoint; the world moves whenever the test polls.
// What the bricks report reads "W+" and "N-" for the occupancy of the
// blocks fed by train brick 1 (W channel 1, N channel 2) and 2 (E, S), and
// "k<inputs>" for the key word of the sensing brick, its closed inputs.
class SimulatedLayoutTest : public ::testing::Test {
protected:
    // The blocks fed by each channel of each train brick, by the brick's
    // place in the chain.
    typedef std::vector<std::vector<std::string>> fed_t;

    SimulatedLayoutTest() : SimulatedLayoutTest(CHAIN_EXAMPLE, LAYOUT_EXAMPLE, {{"W", "N"}, {"E", "S"}}) {}
    SimulatedLayoutTest(const char* chainFile, const char* layoutFile, const fed_t& fed)
        : fedBlocks(fed),
          clock(100, 0),
          timeBase(clock),
          chainClock(&clock, [](tools::IMonotonicClock*) {}),
          chain(chainClock),
          pureDigital__(Settings::getInstance()->isPureDigital())
    {
        Settings::getInstance()->setPureDigital(false);
        EXPECT_EQ(0, chain.load(chainFile));
        // The bus the chain made as it loaded.
        com.reset(new protocols::CCom(new hardware::BorrowedInterface(&chain.bus()), new protocols::CRuvoTrans()));
        com->setMode(interfaces::INTERFACE_SUBTYPE_MASTER);
        EXPECT_EQ(0, file.load(layoutFile));
        int address = FIRST_ADDRESS;
        for (const std::shared_ptr<CChainBrick>& brick : chain.bricks()) {
            brick->powerOn();
            brick->setAddress(address++);
        }
        // The track bricks drive in DC, as the controller sets them up.
        for (size_t brick = 1; brick <= fedBlocks.size(); ++brick) {
            send(static_cast<int>(brick), "ruvo submode dc");
        }
    }
    ~SimulatedLayoutTest() override { Settings::getInstance()->setPureDigital(pureDigital__); }

    void send(int brick, const char* line)
    {
        protocols::CAsciiServiceMsg msg(line);
        interfaces::CI2cAddress to(FIRST_ADDRESS + brick - 1);
        ASSERT_EQ(0, com->deliver(&msg, &to));
        ASSERT_EQ(protocols::COM_STATE_OK, com->send(1));
    }

    // Takes what every brick has to say.
    void poll()
    {
        for (size_t b = 0; b < chain.bricks().size(); ++b) {
            interfaces::CI2cAddress from(FIRST_ADDRESS + b);
            for (int i = 0; i < 5; ++i) {
                std::unique_ptr<protocols::IApplicationMsg> msg(com->receive(&from));
                RuvoAppMsg* status = dynamic_cast<RuvoAppMsg*>(msg.get());
                if (status != nullptr) {
                    note(b, *status);
                }
            }
        }
    }

    void note(size_t brick, RuvoAppMsg& status)
    {
        if (status.informationType() == RuvoAppMsg::IT_OCC_STATE) {
            const size_t channel = status.componentAssembly() == RuvoAppMsg::CA02 ? 1 : 0;
            const int state = protocols::RuvoAppMsgOccState::state(status);
            reports.push_back(fedBlocks.at(brick).at(channel) + (state == 4 ? "+" : state == 0 ? "-" : "?"));
        } else if (status.informationType() == RuvoAppMsg::IT_KEY_PRESSED && status.size() >= 2) {
            const int word = (status.data()[0] << 8) | status.data()[1];
            std::string closed = "k";
            for (int input = 0; input < 12; ++input) {
                if ((word & (1 << input)) == 0) {
                    closed += std::to_string(input);
                }
            }
            reports.push_back(closed);
        }
    }

    // Polls every STEP_S for `seconds`, or until `count` occupancy reports
    // are in.
    void run(double seconds, size_t count = 0)
    {
        for (double t = 0.0; t < seconds && (count == 0 || occupancy().size() < count); t += STEP_S) {
            clock.advanceMicroseconds(static_cast<uint64_t>(STEP_S * 1e6));
            poll();
        }
    }

    std::vector<std::string> occupancy() const
    {
        std::vector<std::string> blocks;
        for (const std::string& report : reports) {
            if (report[0] != 'k') {
                blocks.push_back(report);
            }
        }
        return blocks;
    }

    fed_t fedBlocks;
    testsupport::InstalledClock clock;
    testsupport::RunningTimeBase timeBase;
    std::shared_ptr<tools::IMonotonicClock> chainClock;
    CSimulatedChain chain;
    LayoutFile file;
    std::unique_ptr<protocols::CCom> com;
    testsupport::InstantDelay delay;
    std::vector<std::string> reports;

private:
    bool pureDigital__;
};

TEST_F(SimulatedLayoutTest, TheExampleOvalHasFourFedBlocksAndItsTrainStandsInW)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    EXPECT_EQ(4u, world.plan().blocks().size());
    railroadcontrol::trackplan::Train* train = world.train(1);
    ASSERT_NE(nullptr, train);
    EXPECT_EQ(1u, world.driver().blocksUnder(train).size());
    run(STEP_S);
    EXPECT_EQ(std::vector<std::string>{"W+"}, occupancy());
    // Below its lowest PWM (100) it stands, as without power.
    const double head = world.driver().headOf(train)->to;
    send(1, "ruvo train pwm 99 1");
    run(2.0);
    EXPECT_EQ(std::vector<std::string>{"W+"}, occupancy());
    EXPECT_EQ(head, world.driver().headOf(train)->to);
    // Asked, a brick tells what both its channels detect.
    send(1, "occ det ?");
    run(STEP_S);
    EXPECT_EQ((std::vector<std::string>{"W+", "W+", "N-"}), occupancy());
}

TEST_F(SimulatedLayoutTest, TheTrainRunsRoundAtThePwmOfTheChannelUnderItsHead)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    send(1, "ruvo train chgDirPwm -1 0 600 600 0 0 1");
    send(1, "ruvo train chgDirPwm -1 0 600 600 0 0 2");
    send(2, "ruvo train chgDirPwm -1 0 600 600 0 0 1");
    send(2, "ruvo train chgDirPwm -1 0 600 600 0 0 2");
    run(20.0, 20);
    const std::vector<std::string> lap = {"W+", "N+", "W-", "E+", "N-", "S+", "E-", "W+", "S-",
                                          "N+", "W-", "E+", "N-", "S+", "E-", "W+", "S-"};
    std::vector<std::string> blocks = occupancy();
    blocks.resize(std::min(blocks.size(), lap.size()));
    EXPECT_EQ(lap, blocks);
    // Every contact closed on the way round, each on its own input.
    std::set<char> inputs;
    for (const std::string& report : reports) {
        if (report[0] == 'k') {
            inputs.insert(report.begin() + 1, report.end());
        }
    }
    EXPECT_EQ((std::set<char>{'0', '1', '2', '3', '4', '5', '6', '7'}), inputs);

    // The supplies off: the train stands where it is.
    reports.clear();
    send(1, "ruvo train pwm 0 1");
    send(1, "ruvo train pwm 0 2");
    send(2, "ruvo train pwm 0 1");
    send(2, "ruvo train pwm 0 2");
    railroadcontrol::trackplan::Train* train = world.train(1);
    const std::vector<railroadcontrol::trackplan::Block*> under = world.driver().blocksUnder(train);
    run(3.0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(under, world.driver().blocksUnder(train));
}

TEST_F(SimulatedLayoutTest, TheOtherPolarityRunsTheTrainBack)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    // Both bricks switch at one stamp ahead, as the controller drives a
    // train over two sections; a supply turned alone would send the train
    // to and fro over the joint.
    std::shared_ptr<CChainTrainBrick> first = std::dynamic_pointer_cast<CChainTrainBrick>(chain.bricks()[0]);
    const std::string at = std::to_string((first->timeStamp() + 20) % CChainTrainBrick::TIMESTAMPS);
    send(1, ("ruvo train chgDirPwm " + at + " 1 600 600 0 0 1").c_str());
    send(2, ("ruvo train chgDirPwm " + at + " 1 600 600 0 0 2").c_str());
    run(10.0, 3);
    EXPECT_EQ((std::vector<std::string>{"W+", "S+", "W-"}), occupancy());
}

// The oval's train carrying a DCC decoder of address 3, in a purely
// digital layout: both train bricks hold it in slot 2.
TEST_F(SimulatedLayoutTest, ADigitalTrainRunsAtItsDecoderAndIsSeenOnlyByTheContacts)
{
    std::ifstream example(LAYOUT_EXAMPLE);
    Json::Value layout;
    example >> layout;
    layout["trains"][0]["address"] = 3;
    LayoutFile digital;
    ASSERT_EQ(0, digital.parse(Json::FastWriter().write(layout)));
    // The world stands as the board is built, before the layout's settings
    // arrive: the block it is placed in reports it once.
    SimulatedLayout world(chain, digital);
    ASSERT_TRUE(world.usable());
    run(STEP_S);
    EXPECT_EQ(std::vector<std::string>{"W+"}, occupancy());
    reports.clear();
    Settings::getInstance()->setPureDigital(true);
    railroadcontrol::trackplan::Train* train = world.train(1);
    std::shared_ptr<CChainTrainBrick> first = std::dynamic_pointer_cast<CChainTrainBrick>(chain.bricks()[0]);
    auto stamps = [&] {
        const int now = first->timeStamp();
        return " " + std::to_string(now) + " " + std::to_string((now + 1) % CChainTrainBrick::TIMESTAMPS) + " ";
    };
    auto toBoth = [&](const std::string& line) {
        send(1, line.c_str());
        send(2, line.c_str());
    };
    auto firstClosed = [&] {
        std::string order;
        for (const std::string& report : reports) {
            for (char input : report[0] == 'k' ? report.substr(1) : "") {
                if (order.find(input) == std::string::npos) {
                    order += input;
                }
            }
        }
        return order;
    };
    // Speed steps without a slot holding the address leave it standing.
    toBoth("digi add dcc 7 128 2" + stamps());
    toBoth("digi dirSpd 2" + stamps() + "1 127 127 0");
    run(2.0);
    EXPECT_TRUE(reports.empty());

    toBoth("digi add dcc 3 128 2" + stamps());
    toBoth("digi dirSpd 2" + stamps() + "1 127 127 0");
    run(12.0);
    // Round the oval the way it was placed heading, past every contact in
    // turn; the supplies report nothing.
    EXPECT_EQ(firstClosed(), "01234567");
    EXPECT_TRUE(occupancy().empty());

    toBoth("emergency on");
    run(0.2);
    reports.clear();
    const double head = world.driver().headOf(train)->to;
    run(2.0);
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(head, world.driver().headOf(train)->to);
    // Released, it stands until it is driven again.
    toBoth("emergency off");
    run(1.0);
    EXPECT_EQ(head, world.driver().headOf(train)->to);
    toBoth("digi dirSpd 2" + stamps() + "1 127 127 0");
    run(1.0);
    EXPECT_NE(head, world.driver().headOf(train)->to);
}

// The example oval with a left turnout in the bottom row, in the block S
// of supply 34: lying straight (3) it leads on round, thrown (1) it takes
// a train coming from E down into a siding that ends in the open. Its
// drive hangs on the sensing brick (3): output 1 throws it, output 2 sets
// it straight. A light signal head in N (micro element 51) has its lamps on
// the outputs 1 to 3 of the same brick: aspect 1 lights lamp 2, aspect 2
// lamp 1, aspect 3 lamps 1 and 3; a form signal in S (53) stands in
// aspect 1, its coils on the outputs 8 (to aspect 2) and 9 (back to 1); a
// lighting accessory (61) has its lamp on output 5.
Json::Value ovalWithSiding()
{
    std::ifstream example(LAYOUT_EXAMPLE);
    Json::Value layout;
    example >> layout;
    Json::Value extra;
    std::string errors;
    JsonText::parse(R"({"elementTypes": [[1, 1, 0, -120, 0, 0, 120, 0, 3], [1, 2, 0, -120, 0, -120, 0, 0, 1]],
        "siding": {"id": 13, "type": 5, "parameter": {"subtype": {"value": 5}, "x1": {"value": 2},
                   "y1": {"value": 2}, "layer": {"value": 0}, "rotation": {"value": 0}}},
        "form": {"id": 53, "type": 6, "parameter": {"subtype": {"value": 2}, "x1": {"value": 4},
                 "y1": {"value": 1}, "layer": {"value": 0}, "x2": {"value": 0.5}, "y2": {"value": 0.75}}},
        "signal": {"id": 51, "type": 6, "parameter": {"subtype": {"value": 2}, "x1": {"value": 3},
                   "y1": {"value": 0}, "layer": {"value": 0}, "x2": {"value": 0.5}, "y2": {"value": 0.25}}},
        "turnouts": [{"element": 10, "brick": "RB10000000000003", "state": 3,
                      "outputs": [{"output": 1, "state": 1}, {"output": 2, "state": 3}]}],
        "signals": [{"microElement": 51, "brick": "RB10000000000003",
                     "aspects": [{"aspect": 1, "lamps": [2]}, {"aspect": 2, "lamps": [1]},
                                 {"aspect": 3, "lamps": [1, 3]}]},
                    {"microElement": 53, "brick": "RB10000000000003", "aspect": 1,
                     "outputs": [{"output": 8, "state": 2}, {"output": 9, "state": 1}]}],
        "accessories": [{"id": 61, "brick": "RB10000000000003", "lamps": [5]}]})",
                    extra, errors);
    for (const Json::Value& row : extra["elementTypes"]) {
        layout["elementTypes"].append(row);
    }
    for (Json::Value& element : layout["elements"]) {
        if (element["id"].asInt() == 10) {
            element["parameter"]["subtype"]["value"] = 1;
            element["parameter"]["rotation"]["value"] = 270;
        }
    }
    layout["elements"].append(extra["siding"]);
    layout["microElements"].append(extra["signal"]);
    layout["microElements"].append(extra["form"]);
    layout["turnouts"] = extra["turnouts"];
    layout["signals"] = extra["signals"];
    layout["accessories"] = extra["accessories"];
    return layout;
}

// The world of the oval with the siding.
class SimulatedLayoutSidingTest : public SimulatedLayoutTest {
protected:
    SimulatedLayoutSidingTest() : siding(), world()
    {
        EXPECT_EQ(0, siding.parse(Json::FastWriter().write(ovalWithSiding())));
        world.reset(new SimulatedLayout(chain, siding));
        EXPECT_TRUE(world->usable());
    }

    LayoutFile siding;
    std::unique_ptr<SimulatedLayout> world;
};

TEST_F(SimulatedLayoutSidingTest, ATurnoutMovesOnlyOnAPulseOfItsBrickAndOnceThePulseHasLasted)
{
    const PulseDrive* turnout = world->turnout(10);
    ASSERT_NE(nullptr, turnout);
    EXPECT_EQ(nullptr, world->turnout(9));
    EXPECT_EQ(3, turnout->position());
    // Without its pulse outputs the brick drives no coil.
    send(3, "charliePulse set 1 0xFFFF 500");
    run(1.0);
    EXPECT_EQ(3, turnout->position());
    send(3, "sysmode charliePulse");
    // An output the drive is not wired to, and a pulse of no length.
    send(3, "charliePulse set 3 0xFFFF 500");
    send(3, "charliePulse set 1 0xFFFF 0");
    run(1.0);
    EXPECT_EQ(3, turnout->position());
    send(3, "charliePulse set 1 0xFFFF 500");
    run(0.44);
    EXPECT_EQ(3, turnout->position());
    run(0.1);
    EXPECT_EQ(1, turnout->position());
    // An alternating-current pulse throws it back the same way; a second
    // pulse before the blades arrived takes over.
    send(3, "charliePulse set 2 0xFFFE 300 10 50");
    run(0.1);
    send(3, "charliePulse set 1 0xFFFF 200");
    run(0.4);
    EXPECT_EQ(1, turnout->position());
    send(3, "charliePulse set 2 0xFFFE 300 10 50");
    run(0.4);
    EXPECT_EQ(3, turnout->position());
}

TEST_F(SimulatedLayoutSidingTest, ASignalHeadShowsTheAspectItsBricksLinesLight)
{
    const WorldSignal* head = world->signal(51);
    ASSERT_NE(nullptr, head);
    EXPECT_EQ(nullptr, world->signal(41));
    // Dark, and without its charlieplexed outputs the brick lights nothing.
    EXPECT_EQ(-1, head->aspect());
    send(3, "charlie pwm 1 1000 2");
    run(STEP_S);
    EXPECT_TRUE(head->lit().empty());
    send(3, "sysmode charlie");
    send(3, "charlie pwm 1 0 2");
    send(3, "charlie pwm 2 1000 2");
    // Another plug's output on the same brick.
    send(3, "charlie pwm 7 1000 2");
    run(STEP_S);
    EXPECT_EQ(1, head->aspect());
    send(3, "charlie fade 0 1,2,3 0 1000 false 200 1,3 1000 1000 2");
    run(STEP_S);
    EXPECT_EQ(3, head->aspect());
    send(3, "charlie pwm 3 0 2");
    run(STEP_S);
    EXPECT_EQ(2, head->aspect());
    send(3, "charlie pwm 2 1000 2");
    run(STEP_S);
    EXPECT_EQ((std::set<int>{1, 2}), head->lit());
    EXPECT_EQ(-1, head->aspect());
    send(3, "sysmode charliePulse");
    send(3, "charlie pwm 2 0 2");
    run(STEP_S);
    EXPECT_EQ((std::set<int>{1, 2}), head->lit());
}

TEST_F(SimulatedLayoutSidingTest, AFormSignalsArmMovesOnThePulsesOfItsCoils)
{
    const WorldSignal* form = world->signal(53);
    ASSERT_NE(nullptr, form);
    EXPECT_EQ(1, form->aspect());
    send(3, "sysmode charliePulse");
    send(3, "charliePulse set 8 0xFFFF 500");
    run(0.44);
    EXPECT_EQ(1, form->aspect());
    run(0.1);
    EXPECT_EQ(2, form->aspect());
    EXPECT_TRUE(form->lit().empty());
    send(3, "charliePulse set 9 0xFFFF 500");
    run(0.6);
    EXPECT_EQ(1, form->aspect());
}

TEST_F(SimulatedLayoutSidingTest, AnAccessoryLampFadesOnBlinksAndGoesOutAsItsBricksLinesSay)
{
    const WorldLamps* lamp = world->accessory(61);
    ASSERT_NE(nullptr, lamp);
    EXPECT_EQ(nullptr, world->accessory(62));
    send(3, "sysmode charlie");
    const struct {
        const char* line;
        bool lit;
    } steps[] = {
        {"charlie fade 0 5 1000 1500 false 0 0 0 0 2", true},
        {"charlie fade 0 5 0 0 false 0 0 0 0 2", false},
        {"charlie blink 0 5 0 200 1000 100 500 1000 2", true},
        {"charlie pwm 5 0 2", false},
        {"charlie pwm 5 800 2", true},
        {"charlie fade 0 5 0 1500 false 0 0 0 0 2", false},
    };
    for (const auto& step : steps) {
        send(3, step.line);
        run(STEP_S);
        EXPECT_EQ(step.lit, !lamp->lit().empty()) << step.line;
    }
}

// A train on the oval with the siding, every channel driving it forward;
// with `thrown` the turnout's brick throws it first.
class SimulatedLayoutTurnoutTest : public SimulatedLayoutSidingTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SimulatedLayoutTurnoutTest, TheTrainTakesTheRouteTheWorldsTurnoutLiesIn)
{
    const bool thrown = GetParam();
    if (thrown) {
        send(3, "sysmode charliePulse");
        send(3, "charliePulse set 1 0xFFFF 500");
    }
    send(1, "ruvo train chgDirPwm -1 0 600 600 0 0 1");
    send(1, "ruvo train chgDirPwm -1 0 600 600 0 0 2");
    send(2, "ruvo train chgDirPwm -1 0 600 600 0 0 1");
    send(2, "ruvo train chgDirPwm -1 0 600 600 0 0 2");
    run(20.0, 10);
    const std::vector<std::string> round = {"W+", "N+", "W-", "E+", "N-", "S+", "E-", "W+", "S-", "N+"};
    const std::vector<std::string> intoTheSiding = {"W+", "N+", "W-", "E+", "N-", "S+", "E-"};
    EXPECT_EQ(thrown ? intoTheSiding : round, occupancy());
    EXPECT_EQ(thrown, world->driver().isAtDeadEnd(world->train(1)));
}

INSTANTIATE_TEST_SUITE_P(StraightAndThrown, SimulatedLayoutTurnoutTest, ::testing::Bool());

// The passing-loop example on its chain: train 1 in W, train 2 in S, both
// heading clockwise; the siding turnout (to D) and the crossovers into and
// out of the passing loop P hang on the box brick 4 (outputs 1, 3 and 5
// throw them, 2, 4 and 6 set them straight), the two signal heads on the
// box brick 5.
class PassingLoopExampleTest : public SimulatedLayoutTest {
protected:
    PassingLoopExampleTest()
        : SimulatedLayoutTest(PASSING_LOOP_CHAIN, PASSING_LOOP_LAYOUT, {{"W", "N"}, {"E", "S"}, {"D", "P"}})
    {
    }

    // Every channel drives forward; `thrown` are pulsed first.
    void driveWith(const std::vector<int>& thrown)
    {
        send(4, "sysmode charliePulse");
        for (int output : thrown) {
            send(4, ("charliePulse set " + std::to_string(output) + " 0xFFFF 500").c_str());
        }
        run(0.6);
        for (int brick = 1; brick <= 3; ++brick) {
            send(brick, "ruvo train chgDirPwm -1 0 600 600 0 0 1");
            send(brick, "ruvo train chgDirPwm -1 0 600 600 0 0 2");
        }
    }

    size_t count(const std::string& report) const
    {
        const std::vector<std::string> blocks = occupancy();
        return static_cast<size_t>(std::count(blocks.begin(), blocks.end(), report));
    }
};

TEST_F(PassingLoopExampleTest, BothTrainsStayOnTheOvalWhileTheTurnoutsLieStraight)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    EXPECT_EQ(6u, world.plan().blocks().size());
    ASSERT_NE(nullptr, world.signal(52));
    driveWith({});
    // The second head's lamps start at the sixth output of its box.
    send(5, "sysmode charlie");
    send(5, "charlie pwm 7 1000 2");
    send(5, "charlie pwm 9 1000 2");
    run(30.0);
    EXPECT_EQ(0u, count("P+"));
    EXPECT_EQ(0u, count("D+"));
    EXPECT_LE(2u, count("E+"));
    EXPECT_EQ(1, world.signal(52)->aspect());
    EXPECT_EQ(-1, world.signal(51)->aspect());
    EXPECT_FALSE(world.driver().isAtDeadEnd(world.train(1)));
    EXPECT_FALSE(world.driver().isAtDeadEnd(world.train(2)));
}

TEST_F(PassingLoopExampleTest, ATrainTakesThePassingLoopThroughBothThrownCrossoversAndLeavesIt)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    driveWith({3, 5});
    run(30.0);
    EXPECT_LE(1u, count("P+"));
    EXPECT_LE(1u, count("P-"));
    EXPECT_EQ(0u, count("D+"));
    EXPECT_FALSE(world.driver().isAtDeadEnd(world.train(1)));
    EXPECT_FALSE(world.driver().isAtDeadEnd(world.train(2)));
}

TEST_F(PassingLoopExampleTest, TheThrownSidingTurnoutLeadsBothTrainsIntoTheSiding)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    driveWith({1});
    run(30.0);
    EXPECT_EQ(1u, count("D+"));
    EXPECT_EQ(0u, count("D-"));
    EXPECT_TRUE(world.driver().isAtDeadEnd(world.train(1)));
    EXPECT_TRUE(world.driver().isAtDeadEnd(world.train(2)));
}

// The AC example oval: four single-channel bridge bricks, each feeding one
// block ("1" to "4" in the order of the feeds), all in AC sync.
class SimulatedLayoutAcTest : public SimulatedLayoutTest {
protected:
    SimulatedLayoutAcTest() : SimulatedLayoutTest(AC_CHAIN_EXAMPLE, AC_LAYOUT_EXAMPLE, {{"1"}, {"2"}, {"3"}, {"4"}})
    {
        for (int brick = 1; brick <= 4; ++brick) {
            send(brick, "ruvo submode acSync");
        }
    }

    void driveAll(int pwm)
    {
        for (int brick = 1; brick <= 4; ++brick) {
            send(brick, ("ruvo train chgDirPwm -1 0 " + std::to_string(pwm) + " " + std::to_string(pwm) + " 0 0").c_str());
        }
    }
};

// The locomotive's reversing relay holds its direction: the pulse of the
// brick under its pickup reverses it, and it keeps that direction on the
// tracks of bricks that gave no pulse. Standing across two blocks, its
// pickup hears the brick at its own end only, also once the reversal has
// put the train's head at the other end. The bricks that pulse, in order:
class SimulatedLayoutAcPulseTest : public SimulatedLayoutAcTest, public testing::WithParamInterface<std::vector<int>> {
};

TEST_P(SimulatedLayoutAcPulseTest, AnAcLocomotiveKeepsTheDirectionAPulseGaveItIntoTheNextBlock)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    run(STEP_S);
    reports.clear();
    driveAll(600);
    run(20.0, 1);
    ASSERT_EQ(std::vector<std::string>{"2+"}, occupancy());
    driveAll(0);
    run(1.0);
    reports.clear();
    for (int brick : GetParam()) {
        send(brick, "ruvo train chgDirAC");
        run(0.5);
    }
    driveAll(600);
    run(20.0, 3);
    EXPECT_EQ((std::vector<std::string>{"2-", "4+", "1-"}), occupancy());
}

INSTANTIATE_TEST_SUITE_P(Pulses, SimulatedLayoutAcPulseTest,
                         testing::Values(std::vector<int>{2}, std::vector<int>{2, 1}));

// A freed AC track is given the middle rail's standing PWM (275), which
// detects the locomotive without moving it; above its lowest PWM it drives.
TEST_F(SimulatedLayoutAcTest, AnAcLocomotiveStandsAtTheStandingPwmOfItsTrack)
{
    SimulatedLayout world(chain, file);
    ASSERT_TRUE(world.usable());
    railroadcontrol::trackplan::Train* train = world.train(1);
    ASSERT_NE(nullptr, train);
    run(STEP_S);
    reports.clear();
    const double head = world.driver().headOf(train)->to;
    for (int brick = 1; brick <= 4; ++brick) {
        send(brick, "ruvo train pwm 275");
    }
    run(20.0);
    EXPECT_TRUE(occupancy().empty()) << testing::PrintToString(occupancy());
    EXPECT_EQ(head, world.driver().headOf(train)->to);
    driveAll(600);
    run(20.0, 1);
    EXPECT_EQ(std::vector<std::string>{"2+"}, occupancy());
}

TEST_F(SimulatedLayoutTest, AFileThatDoesNotFitTheChainOrThePlanRunsNoTrains)
{
    const Json::Value siding = ovalWithSiding();
    const struct {
        const char* list;
        const char* member;
        Json::Value value;
        const char* logged;
    } changes[] = {
        {"feeds", "brick", "RB10000000000003", "feed of micro element 31: RB10000000000003 is no train brick"},
        {"feeds", "brick", "RB99999999999999", "no brick RB99999999999999 in the chain"},
        {"feeds", "channel", 3, "feed of micro element 31: RB10000000000001 has no channel 3"},
        {"feeds", "microElement", 21, "feed of micro element 21: no power supply"},
        {"feeds", "microElement", 99, "no micro element 99"},
        {"contacts", "microElement", 31, "contact of micro element 31: no sensor"},
        {"trains", "entry", 22, "train 1 cannot stand behind micro element 22 in the block of micro element 31"},
        {"turnouts", "element", 99, "no element 99"},
        {"turnouts", "brick", "RB99999999999999", "no brick RB99999999999999 in the chain"},
        // No member: the first entry of the list twice.
        {"turnouts", "", Json::Value(), "turnout on element 10: a second turnout"},
        {"signals", "microElement", 41, "signal at micro element 41: no signal"},
        {"signals", "", Json::Value(), "signal at micro element 51: a second head"},
        {"accessories", "", Json::Value(), "accessory 61: a second one"},
        {"accessories", "brick", "RB99999999999999", "no brick RB99999999999999 in the chain"},
    };
    for (const auto& c : changes) {
        Json::Value changed = siding;
        if (*c.member == '\0') {
            changed[c.list].append(changed[c.list][0]);
        } else {
            changed[c.list][0][c.member] = c.value;
        }
        LayoutFile misfit;
        ASSERT_EQ(0, misfit.parse(Json::FastWriter().write(changed)));
        std::unique_ptr<SimulatedLayout> world;
        const std::string log = testsupport::capturedOutput([&] { world.reset(new SimulatedLayout(chain, misfit)); });
        EXPECT_FALSE(world->usable()) << c.logged;
        EXPECT_TRUE(testsupport::contains(log, c.logged)) << log;
        EXPECT_EQ(nullptr, world->train(1));
        EXPECT_EQ(nullptr, world->turnout(10));
        EXPECT_EQ(nullptr, world->signal(51));
        EXPECT_EQ(nullptr, world->accessory(61));
    }
}

} // namespace
} // namespace simulation
} // namespace norvane
