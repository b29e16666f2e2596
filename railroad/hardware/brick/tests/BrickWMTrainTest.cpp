/*
 * Drives a BrickWMTrain against a brick on a chain and compares the command lines it sends.
 * Settings flow in through the shared Settings singleton and are turned into lines by
 * updateWorker(); reports from the brick enter through deliver() and may cause further lines or
 * change a plug's values. chain.lines() hands out just the lines sent since its last call, so each
 * comparison also empties the record for the next step. Where a case is refused or a fallback is
 * used, the log text is checked as well.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/hardware/brick/BrickWMMux.h"
#include "railroad/hardware/brick/BrickWMTrain.h"
#include "railroad/hardware/brick/tests/BrickOnChain.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/SettingsKept.h"

namespace norvane {
namespace hardware {
namespace {

using protocols::RuvoAppMsg;
using railroadcontrol::trackplan::PlugView;
using testing::intValue;
using testing::powerPlug;
using testsupport::capturedOutput;
using testsupport::contains;
using Lines = std::vector<std::string>;

const char* const DEFAULT_LUT = "occ acLut 40 60 70 95 120 140 180 210 250 320 380";

// Wraps the bytes in a message and passes it straight to the mode, returning the mode's own
// result. An empty vector gives a message of size 0, which the occupancy test uses for a report
// without a state.
int deliver(BrickWM& mode, RuvoAppMsg::information_type_t type, const std::vector<uint8_t>& data,
            RuvoAppMsg::component_assembly_t assembly = RuvoAppMsg::BRICK, int timeStamp = -1)
{
    RuvoAppMsg msg;
    msg.setContent(type, assembly, data.data(), static_cast<int>(data.size()), timeStamp);
    return mode.processMessageFromBrick(&msg);
}

// A DC layout in track gauge TT with every set-up value distinct.
void setDcLayout()
{
    Settings* s = Settings::getInstance();
    s->setTrackType(TRACK_TYPE_TT);
    s->setMiddleRail(false);
    s->setPureDigital(false);
    s->setVoltage(14);
    s->setMinPwm(120);
    s->setDcPwmFrequency_Hz(15000);
    s->setOccDcThStop(33);
    s->setOccDigiTh(44);
    s->setOffsetMMAddrDetect(3);
    s->setOcurLimitBrickM_mA(500);
    s->setOcurLimitBrickH_mA(2000);
    s->setOcurDelayLimit_s(2);
    s->setOcurDelayStopHBrigde_s(5);
    s->setOccAcThOffset(0);
    s->setOccAcThMultiplicator(1.0);
}

// The members are built in declared order and the constructor body runs last, so the mode already
// exists when setDcLayout() changes the settings. The tests rely on the mode reading them later,
// at updateWorker() or when a report arrives.
class BrickWMTrainTest : public ::testing::Test {
protected:
    explicit BrickWMTrainTest(int subtype = BRICK_SUBTYPE_M)
        : chain(subtype), mode(&chain.brick, 1), plug(powerPlug(7, "PL01000000000007"))
    {
        setDcLayout();
    }

    // Stands first so that it is built before the constructor body alters the shared Settings, and
    // destroyed after the other members.
    testsupport::SettingsKept kept;
    testsupport::InstantDelay instant;
    // Must stay ahead of the mode, which is constructed with a pointer to this chain's brick.
    testing::BrickOnChain chain;
    BrickWMTrain mode;
    std::unique_ptr<PlugView> plug;
};

TEST_F(BrickWMTrainTest, SetsUpATrackBrickInOrder)
{
    mode.addObject(plug.get(), 0);
    mode.updateWorker();
    // Comparing the whole list fixes the order as well as the content. Several values are
    // converted on the way: 14 V goes out as 14000, 15000 Hz as index 7, and the delays of 2 s and
    // 5 s as 2000 and 7000, the second being their sum in milliseconds.
    EXPECT_EQ(chain.lines(), (Lines{"ruvo mode train", "ruvo powermode N", "occ pmde 1", "ruvo train dcPwmFrq 7",
                                    "ruvo submode dc", "ruvo reg 4000 14000", "ruvo occ 10 10 50 50 6 6 0 0 7 7",
                                    "occ delay 2", "ruvo train pwm 120", "ruvo occ dcThDrive 33",
                                    "ruvo occ dcThStop 33", "ruvo occ digiThStop 44", "ruvo occ digiThDrive 44",
                                    "digi set mmAddrDetOff 3", "reg ocurVals 500 1144 1000 2650", "reg dlys 2000 7000",
                                    "reg actOcur 1"}));
}

TEST_F(BrickWMTrainTest, SetUpFollowsGaugePowerFrequencyAndBridge)
{
    std::unique_ptr<PlugView> bridge = powerPlug(8, "PL01000000000008", 14);
    // The plug is added before the settings change, yet the lines below follow the new settings,
    // because they are read when updateWorker() runs.
    mode.addObject(bridge.get(), 0);
    Settings* s = Settings::getInstance();
    s->setTrackType(TRACK_TYPE_G);
    s->setMiddleRail(true);
    s->setDcPwmFrequency_Hz(30000);
    s->setOccAcThOffset(10);
    s->setOccAcThMultiplicator(1.5);
    std::string log = capturedOutput([&] { mode.updateWorker(); });
    Lines lines = chain.lines();
    // Stops the test here if too few lines came, since the next checks index into the list.
    ASSERT_GE(lines.size(), 3u);
    // Each table value is multiplied by 1.5 and then raised by 10: 40 gives 70, 60 gives 100, and
    // 95 gives 152.5, sent as 152. The entries are those of DEFAULT_LUT.
    EXPECT_EQ(lines[1], "occ acLut 70 100 115 152 190 220 280 325 385 490 580");
    EXPECT_EQ(lines[2], "ruvo powermode H0");
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    EXPECT_TRUE(has("occ pmde 0"));
    EXPECT_TRUE(has("ruvo train dcPwmFrq 9"));
    EXPECT_TRUE(contains(log, "Für DC-PWM-Freq 30000 kein Index für BRICK bestimmbar, nutze Freq-Index 9")) << log;
    EXPECT_TRUE(has("ruvo submode acSync"));
    EXPECT_TRUE(has("ruvo reg 5200 14000"));
    // With this plug the minimum PWM goes out as two lines, ending in 1 and 2, instead of the
    // single line of the first test.
    EXPECT_TRUE(has("ruvo train pwm 120 1"));
    EXPECT_TRUE(has("ruvo train pwm 120 2"));
    // Middle rail without pure digital operation: the brick's highest limit.
    EXPECT_TRUE(has("reg ocurVals 1200 3252 1200 3252"));
}

// The limit is looked up, not rounded to a neighbour: 600 has no entry, so the ocurVals line is
// left out altogether and an error is logged.
TEST_F(BrickWMTrainTest, ALimitOutsideTheBricksTableSendsNoLimits)
{
    Settings::getInstance()->setOcurLimitBrickM_mA(600);
    std::string log = capturedOutput([&] { mode.updateWorker(); });
    for (const std::string& line : chain.lines()) {
        EXPECT_EQ(line.find("reg ocurVals"), std::string::npos) << line;
    }
    EXPECT_TRUE(contains(log, "BRICK-M: Eingestellte Strombegrenzung 600 nicht in zugehöriger map enthalten")) << log;
}

TEST_F(BrickWMTrainTest, OccupancyKeepsOneDigitPerChannelWithTheReportsStamp)
{
    mode.addObject(plug.get(), 0);
    plug->setPar("occupied", 41);
    // The assembly picks the decimal digit: CA02 owns the tens and CA01 the units. State 2 from
    // CA02 turns 41 into 21 and leaves the units alone.
    EXPECT_EQ(deliver(mode, RuvoAppMsg::IT_OCC_STATE, {2}, RuvoAppMsg::CA02, 345), 0);
    EXPECT_EQ(intValue(*plug, "occupied"), 21);
    EXPECT_EQ(intValue(*plug, "timeStamp"), 345);
    EXPECT_TRUE(plug->getValueP("tiStaPresent")->asBool());

    plug->setPar("occupied", 41);
    // State 0 clears just the units digit, so 41 becomes 40 and the other channel stays occupied.
    deliver(mode, RuvoAppMsg::IT_OCC_STATE, {0}, RuvoAppMsg::CA01);
    EXPECT_EQ(intValue(*plug, "occupied"), 40);

    std::string log = capturedOutput([&] { deliver(mode, RuvoAppMsg::IT_OCC_STATE, {}, RuvoAppMsg::CA01); });
    EXPECT_TRUE(contains(log, "occupancy report without state dropped")) << log;
    EXPECT_EQ(intValue(*plug, "occupied"), 40);

    // A mode without plugs has nowhere to store the state and answers -1.
    BrickWMTrain empty(&chain.brick, 1);
    EXPECT_EQ(deliver(empty, RuvoAppMsg::IT_OCC_STATE, {4}), -1);
}

TEST_F(BrickWMTrainTest, CalibrationIsSentOnceTheBrickIsReadyAndReplacedOnlyByAWholeReport)
{
    mode.addObject(plug.get(), 0);
    ACCalibration calibration;
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        calibration.setValue(i, 10 * i);
    }
    // No state has been reported yet, so the table is kept and nothing is sent.
    mode.setCalibration(&calibration);
    EXPECT_TRUE(chain.lines().empty());

    deliver(mode, RuvoAppMsg::IT_STATE_CHANGED, {4});
    EXPECT_EQ(chain.lines(), (Lines{"ruvo reg mv 14000", "occ det ?"}));
    // A null table does not erase the stored one; now that the brick has reported state 4, the
    // call sends what was kept.
    mode.setCalibration(nullptr);
    EXPECT_EQ(chain.lines(), (Lines{"occ acLut 0 10 20 30 40 50 60 70 80 90 100"}));

    // Ten 16-bit words, low byte first: 0x2C, 0x01 is 0x012C = 300 in the first word, and 0x02 as
    // the last high byte is 0x0200 = 512. The line sent puts a 0 in front, making eleven values.
    std::vector<uint8_t> words(20, 0);
    words[0] = 0x2C;
    words[1] = 0x01;
    words[19] = 0x02;
    // One byte short of ten words. The report is refused as a whole, so no partly filled table
    // reaches the brick.
    std::vector<uint8_t> shortWords(words.begin(), words.end() - 1);
    std::string log = capturedOutput([&] { deliver(mode, RuvoAppMsg::IT_AC_CALIBRATION, shortWords); });
    EXPECT_TRUE(contains(log, "wrong message size")) << log;
    EXPECT_TRUE(chain.lines().empty());

    deliver(mode, RuvoAppMsg::IT_AC_CALIBRATION, words);
    EXPECT_EQ(chain.lines(), (Lines{"occ acLut 0 300 0 0 0 0 0 0 0 0 512"}));
}

TEST_F(BrickWMTrainTest, ReportedStatesAnswerAndAResetReaddsTheTrainsWithASlot)
{
    deliver(mode, RuvoAppMsg::IT_STATE, {8});
    EXPECT_EQ(chain.lines(), (Lines{"ruvo reg mv 14000"}));
    deliver(mode, RuvoAppMsg::IT_STATE, {7});
    EXPECT_EQ(chain.lines(), (Lines{"ruvo reg mv 14000", "occ det ?", "occ driveVal det 50"}));
    EXPECT_EQ(chain.brick.getState(), BRICK_SM_AC_PWM_SYNC);

    railroadcontrol::TrainView placed;
    railroadcontrol::TrainView unplaced;
    // Both trains are alike except for the slot, so the slot alone decides which one is added
    // again.
    for (railroadcontrol::TrainView* train : {&placed, &unplaced}) {
        train->setPar("decoderType", 1);
        train->setPar("address", 3);
        train->setPar("speedSteps", 28);
    }
    placed.setPar("digitalSlot", 4);
    unplaced.setPar("digitalSlot", -1);
    BrickWMTrain::train_set_t trains = {&placed, &unplaced};
    mode.setDigiTrainsList(&trains);
    // This report makes the mode send its set-up again from the first line, with the trains
    // following at the end.
    deliver(mode, RuvoAppMsg::IT_PNP_ID, {0});
    Lines lines = chain.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ruvo mode train");
    EXPECT_EQ(lines.back(), "digi add dcc 3 28 4 -1 -1");
    // rfind with position 0 matches only at the start of a line. A count of one shows that the
    // train with slot -1 was skipped.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("digi add", 0) == 0; }),
              1);
}

TEST_F(BrickWMTrainTest, ADriveLineWaitsForTheAcSyncAtMostFiveSeconds)
{
    testsupport::InstalledClock clock(100, 0);
    // The two calls together send the request once, since the first change is still pending at the
    // second.
    EXPECT_EQ(mode.setAcSync(), 0);
    EXPECT_EQ(mode.setAcSync(), 0);
    EXPECT_EQ(chain.lines(), (Lines{"ruvo submode acSync", "sysmode ?"}));
    // Only the latest drive line is kept.
    EXPECT_TRUE(mode.holdUntilAcSync("ruvo train pwm 100"));
    EXPECT_TRUE(mode.holdUntilAcSync("ruvo train pwm 200"));
    // Another state asks once more; the change under way only waits.
    auto count = [](const Lines& lines, const char* line) { return std::count(lines.begin(), lines.end(), line); };
    deliver(mode, RuvoAppMsg::IT_STATE, {3});
    deliver(mode, RuvoAppMsg::IT_STATE_CHANGED, {255});
    Lines lines = chain.lines();
    EXPECT_EQ(count(lines, "ruvo submode acSync"), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(count(lines, "ruvo train pwm 200"), 0);
    std::string log = capturedOutput([&] { deliver(mode, RuvoAppMsg::IT_STATE_CHANGED, {7}); });
    EXPECT_TRUE(contains(log, "ac mode enabled")) << log;
    lines = chain.lines();
    EXPECT_EQ(count(lines, "ruvo train pwm 200"), 1) << ::testing::PrintToString(lines);
    EXPECT_EQ(count(lines, "ruvo train pwm 100"), 0);
    // The change is complete, so there is nothing to wait for and the line is not taken.
    EXPECT_FALSE(mode.holdUntilAcSync("ruvo train pwm 300"));

    // A brick that never gets there: the line goes after five seconds.
    mode.setAcSync();
    // Empties the record, so that the last comparison sees just the held line.
    chain.lines();
    EXPECT_TRUE(mode.holdUntilAcSync("ruvo train pwm 400"));
    // One microsecond under the limit is still in time; the next step reaches exactly 5000000 and
    // counts as overdue.
    clock.advanceMicroseconds(4999999);
    EXPECT_FALSE(mode.endOverdueAcSync());
    clock.advanceMicroseconds(1);
    log = capturedOutput([&] { EXPECT_TRUE(mode.endOverdueAcSync()); });
    EXPECT_TRUE(contains(log, "no AC sync within 5 s, given up")) << log;
    EXPECT_EQ(chain.lines(), Lines{"ruvo train pwm 400"});
    // Giving up ends the wait, so a second call finds nothing overdue and the line is not sent
    // twice.
    EXPECT_FALSE(mode.endOverdueAcSync());
}

} // namespace
} // namespace hardware
} // namespace norvane
