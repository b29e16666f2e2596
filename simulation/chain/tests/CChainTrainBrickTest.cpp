/*
 * Sends a simulated track brick the text lines a controller would send and checks what its two
 * channels, its decoder slots and its reports show afterwards. Time moves only when a test
 * advances the manual clock, which the running time base turns into stamps of 5 ms, so ramps and
 * start stamps can be checked to the millisecond. One fixture talks to the brick directly and
 * starts it in the DC sub-mode; the other puts it on a bus and reads its reports back through the
 * protocol stack. Line counters are compared as differences or from a fresh brick, since they add
 * up over a test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"
#include "simulation/CSimulatedBus.h"
#include "simulation/chain/CChainTrainBrick.h"
#include "simulation/chain/CSimulatedChain.h"
#include "simulation/chain/tests/OpenBrick.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/RunningTimeBase.h"

namespace norvane {
namespace simulation {
namespace {

using OpenTrainBrick = OpenBrick<CChainTrainBrick>;

CChainBrick::description_t description()
{
    return describedBrick("RB01000000000001");
}

class CChainTrainBrickTest : public ::testing::Test {
protected:
    // The clock is advanced after the time base exists, so the stamp has run from 0 to 200 when a
    // test starts: 1000 ms at 5 ms each.
    CChainTrainBrickTest()
        : clock(std::make_shared<testsupport::ManualClock>()), timeBase(*clock), brick(description(), clock)
    {
        // 1 s after start: the time base shows 200.
        clock->advance(1, 0);
        // Drive lines count in DC.
        brick.onAsciiCommand("ruvo submode dc");
    }

    void afterMs(long ms) { clock->advance(0, ms * 1000000L); }

    // The order of these members matters: the time base and the brick are both constructed from
    // the clock, and members are initialised in the order they are declared.
    std::shared_ptr<testsupport::ManualClock> clock;
    testsupport::RunningTimeBase timeBase;
    OpenTrainBrick brick;
};

// Every brick of the chain, a track brick too, takes output lines only in
// their system mode.
TEST_F(CChainTrainBrickTest, OutputLinesCountOnlyInTheirSystemMode)
{
    // ignored is the expected rise of the counter for this one line, 0 or 1.
    struct Case {
        const char* sysmode;
        const char* line;
        int ignored;
    };
    // The pairs show that the match is exact: a charliePulse line is ignored under "sysmode
    // charlie", and a charlie line under "sysmode charliePulse". "charlie map" is taken even in
    // the static mode, where the output lines are not.
    const Case cases[] = {
        {"sysmode static", "charlie pwm 3 500", 1},
        {"sysmode static", "charliePulse set 4 0xFFFF 200", 1},
        {"sysmode static", "pwm duty 1 500", 1},
        {"sysmode static", "charlie map 9", 0},
        {"sysmode charlie", "charlie pwm 3 500", 0},
        {"sysmode charlie", "charliePulse set 4 0xFFFF 200", 1},
        {"sysmode charliePulse", "charliePulse set 4 0xFFFF 200", 0},
        {"sysmode charliePulse", "charlie fade 2 1 100", 1},
        {"sysmode dcpwmHL", "pwm dir 1 0", 0},
        {"sysmode dcpwmHL", "charlie blink 2 100 100", 1},
    };
    for (const Case& c : cases) {
        brick.onAsciiCommand(c.sysmode);
        const int before = brick.linesOutOfMode();
        const std::string log = testsupport::capturedOutput([&] { brick.onAsciiCommand(c.line); });
        EXPECT_EQ(brick.linesOutOfMode() - before, c.ignored) << c.sysmode << ": " << c.line;
        // Checked in both directions: an ignored line must be logged, and a line that was taken
        // must not be.
        EXPECT_EQ(log.find("ignores") != std::string::npos, c.ignored == 1) << c.line << log;
        // The bus carried it all the same.
        EXPECT_EQ(brick.commands().back(), c.line);
    }
}

// The standing PWM is a setting of the track output: a brick that drives
// track takes it before any sub-mode and puts nothing on the rails for it;
// the other drive lines still need their sub-mode.
TEST_F(CChainTrainBrickTest, AStandingPwmIsTakenInEverySystemModeOnlyWhileTheBrickDrivesTrack)
{
    brick.onAsciiCommand("sysmode static");
    // The expected differences climb from 1 to 3: the PWM line before the train mode, the drive
    // line without a sub-mode, and the PWM line after the brick went inactive. The PWM line sent
    // in train mode adds nothing.
    const int before = brick.linesOutOfMode();
    brick.onAsciiCommand("ruvo train pwm 120");
    EXPECT_EQ(brick.linesOutOfMode() - before, 1);
    brick.onAsciiCommand("ruvo mode train");
    brick.onAsciiCommand("ruvo train pwm 120");
    EXPECT_EQ(brick.linesOutOfMode() - before, 1);
    EXPECT_EQ(brick.pwm(1), 0);
    brick.onAsciiCommand("ruvo train chgDirPwm -1 1 300 300 0 0");
    EXPECT_EQ(brick.linesOutOfMode() - before, 2);
    brick.onAsciiCommand("ruvo mode inactive");
    brick.onAsciiCommand("ruvo train pwm 120");
    EXPECT_EQ(brick.linesOutOfMode() - before, 3);
    EXPECT_EQ(brick.commands().back(), "ruvo train pwm 120");
}

TEST_F(CChainTrainBrickTest, ADriveLineWaitsForItsStampThenRampsIn50MsSteps)
{
    ASSERT_EQ(brick.timeStamp(), 200);
    // The fields are stamp, direction, first PWM, last PWM, number of steps and kick start; the
    // channel may follow and is 1 when left out. Stamp 210 is 10 stamps ahead, thus 50 ms. From
    // 200 to 600 in 4 steps makes 100 per step, so 100 ms after the start the PWM is 400, and
    // after 200 ms it is 600.
    brick.onAsciiCommand("ruvo train chgDirPwm 210 1 200 600 4 0");
    EXPECT_EQ(brick.pwm(1), 0);
    afterMs(49);
    EXPECT_EQ(brick.pwm(1), 0);
    EXPECT_EQ(brick.direction(1), 0);
    afterMs(1);
    EXPECT_EQ(brick.timeStamp(), 210);
    EXPECT_EQ(brick.pwm(1), 200);
    EXPECT_EQ(brick.direction(1), 1);
    afterMs(100);
    EXPECT_EQ(brick.pwm(1), 400);
    afterMs(100);
    EXPECT_EQ(brick.pwm(1), 600);
    // Long after the last step the ramp must hold its end value and not run on.
    afterMs(1000);
    EXPECT_EQ(brick.pwm(1), 600);
    EXPECT_EQ(brick.pwm(2), 0);
    EXPECT_EQ(brick.commands().back(), "ruvo train chgDirPwm 210 1 200 600 4 0");
}

TEST_F(CChainTrainBrickTest, StampsWrapAndMinusOneActsAtOnce)
{
    // At 990 a stamp of 11 lies 20 stamps ahead.
    afterMs(5 * 790);
    ASSERT_EQ(brick.timeStamp(), 990);
    brick.onAsciiCommand("ruvo train chgDirPwm 11 0 300 300 0 0 2");
    afterMs(99);
    EXPECT_EQ(brick.pwm(2), 0);
    afterMs(1);
    EXPECT_EQ(brick.pwm(2), 300);

    // Falling ramps work the same way: from 500 to 100 in 2 steps is 200 less per step, so 300
    // after 50 ms.
    brick.onAsciiCommand("ruvo train chgDirPwm -1 1 500 100 2 0 2");
    EXPECT_EQ(brick.pwm(2), 500);
    EXPECT_EQ(brick.direction(2), 1);
    afterMs(50);
    EXPECT_EQ(brick.pwm(2), 300);
    // Sent while the ramp still has a step to go. The standing PWM takes over at once and leaves
    // the direction as the ramp had set it.
    brick.onAsciiCommand("ruvo train pwm 40 2");
    EXPECT_EQ(brick.pwm(2), 40);
    EXPECT_EQ(brick.direction(2), 1);
    EXPECT_EQ(brick.pwm(1), 0);
}

TEST_F(CChainTrainBrickTest, AStampThatPassedIsDueAtOnceAndCountedOneHalfACycleAheadWaits)
{
    ASSERT_EQ(brick.timeStamp(), 200);
    // Three stamps late: acted on now, not when the time base comes round.
    brick.onAsciiCommand("ruvo train chgDirPwm 197 1 300 300 0 0 1");
    EXPECT_EQ(brick.pwm(1), 300);
    EXPECT_EQ(brick.lateLines(), 1);
    EXPECT_EQ(brick.mostLateTicks(), 3);
    // Just behind across the wrap: at 2 a stamp of 995 has passed.
    afterMs(5 * 801);
    ASSERT_EQ(brick.timeStamp(), 2);
    brick.onAsciiCommand("ruvo train chgDirPwm 995 1 400 400 0 0 2");
    EXPECT_EQ(brick.pwm(2), 400);
    EXPECT_EQ(brick.lateLines(), 2);
    EXPECT_EQ(brick.mostLateTicks(), 6);
    // 499 stamps ahead is still ahead, and the stamp shown now is due now.
    brick.onAsciiCommand("ruvo train chgDirPwm 501 1 500 500 0 0 1");
    brick.onAsciiCommand("ruvo train chgDirPwm 2 1 100 100 0 0 2");
    EXPECT_EQ(brick.pwm(2), 100);
    // 498 stamps after 2 the time base shows 500, one short of the start at 501, so channel 1
    // still has the PWM of the first line.
    afterMs(5 * 498);
    EXPECT_EQ(brick.pwm(1), 300);
    afterMs(5);
    EXPECT_EQ(brick.pwm(1), 500);
    EXPECT_EQ(brick.lateLines(), 2);
}

TEST_F(CChainTrainBrickTest, APwmSyncPointIsTakenAndCountedWhenItHasPassed)
{
    ASSERT_EQ(brick.timeStamp(), 200);
    brick.onAsciiCommand("pwm sync 210");
    EXPECT_EQ(brick.lateLines(), 0);
    brick.onAsciiCommand("pwm sync 190");
    EXPECT_EQ(brick.lateLines(), 1);
    EXPECT_EQ(brick.mostLateTicks(), 10);
    // No stamp of the time base: refused, nothing counted.
    brick.onAsciiCommand("pwm sync 999");
    // Had 999 been taken for a stamp, it could have raised the count; it must still be the 1 from
    // the sync point at 190.
    EXPECT_EQ(brick.lateLines(), 1);
}

TEST_F(CChainTrainBrickTest, WithoutTheBoardsTimeBaseAStampedLineRunsAtOnceAndIsCounted)
{
    // With the time base stopped, timeStamp gives -1 and no start stamp could ever be reached. A
    // line with a stamp therefore runs at once and counts as late, while one sent with -1 asked
    // for no stamp and is not counted.
    timeBase.driver()->pruDisable(0);
    EXPECT_EQ(brick.timeStamp(), -1);
    brick.onAsciiCommand("ruvo train chgDirPwm 30 1 300 300 0 0 1");
    brick.onAsciiCommand("ruvo train chgDirPwm -1 1 200 200 0 0 2");
    EXPECT_EQ(brick.pwm(1), 300);
    EXPECT_EQ(brick.pwm(2), 200);
    EXPECT_EQ(brick.lateLines(), 1);
}

TEST_F(CChainTrainBrickTest, AKickStartDrivesTheFirstStep)
{
    // The kick of 550 replaces the first value of 200 for one step only. The ramp goes on from
    // 200, not from 550: (600 - 200) / 2 is 200 per step, so 400 after 50 ms.
    brick.onAsciiCommand("ruvo train chgDirPwm -1 0 200 600 2 550");
    EXPECT_EQ(brick.pwm(1), 550);
    afterMs(50);
    EXPECT_EQ(brick.pwm(1), 400);
}

TEST_F(CChainTrainBrickTest, LinesOutOfRangeChangeNothing)
{
    // A standing value other than 0 on channel 1, so that a line wrongly taken shows up whether it
    // raises or clears the PWM.
    brick.onAsciiCommand("ruvo train pwm 120");
    // Each line breaks one rule: a stamp of 999 or -2, direction 2, a PWM above 1000, a negative
    // step count, channel 3 or 0, a field too few or too many, or a word in place of a number.
    const char* const lines[] = {
        "ruvo train chgDirPwm 999 0 200 600 2 0",  "ruvo train chgDirPwm -2 0 200 600 2 0",
        "ruvo train chgDirPwm -1 2 200 600 2 0",   "ruvo train chgDirPwm -1 0 1001 600 2 0",
        "ruvo train chgDirPwm -1 0 200 600 -1 0",  "ruvo train chgDirPwm -1 0 200 600 2 0 3",
        "ruvo train chgDirPwm -1 0 200 600 2",     "ruvo train chgDirPwm -1 0 200 600 2 0 1 1",
        "ruvo train chgDirPwm -1 0 200 x 2 0",     "ruvo train pwm 1001",
        "ruvo train pwm 50 0",
    };
    for (const char* line : lines) {
        brick.onAsciiCommand(line);
        EXPECT_EQ(brick.pwm(1), 120) << line;
        EXPECT_EQ(brick.pwm(2), 0) << line;
    }
}

TEST_F(CChainTrainBrickTest, ADirectionLineTurnsThePolarityAtOnceAndKeepsThePwm)
{
    brick.onAsciiCommand("ruvo train chgDirPwm -1 0 300 300 0 0 2");
    brick.onAsciiCommand("ruvo train dir 1 2");
    EXPECT_EQ(brick.direction(2), 1);
    EXPECT_EQ(brick.pwm(2), 300);
    brick.onAsciiCommand("ruvo train dir 1");
    EXPECT_EQ(brick.direction(1), 1);
    EXPECT_EQ(brick.pwm(1), 0);
    // Both channels face 1 by now, so the lines that ask for 0 with a wrong channel or a surplus
    // field would show if they were taken.
    for (const char* line : {"ruvo train dir 0 3", "ruvo train dir 2", "ruvo train dir", "ruvo train dir 0 1 1"}) {
        brick.onAsciiCommand(line);
        EXPECT_EQ(brick.direction(1), 1) << line;
        EXPECT_EQ(brick.direction(2), 1) << line;
    }
}

// The brick on a bus, its reports read as the controller reads them:
// "state <n>" for a state report, "CA0<c> <state> @<stamp>" for occupancy.
class CChainTrainBrickReportTest : public ::testing::Test {
protected:
    // The brick is attached and the master side set up before power comes on, so what the brick
    // reports at its start can be received. The closing call of reports() throws those messages
    // away and leaves the clock at 10 ms.
    CChainTrainBrickReportTest()
        : clock(std::make_shared<testsupport::ManualClock>()),
          timeBase(*clock),
          bridge(std::make_shared<OpenTrainBrick>(description(), clock)),
          bus(new CSimulatedBus()),
          com(bus, new protocols::CRuvoTrans()),
          address(CChainBrick::UNADDRESSED)
    {
        bus->attach(bridge);
        com.setMode(interfaces::INTERFACE_SUBTYPE_MASTER);
        bridge->powerOn();
        reports();
    }

    // Every call moves the clock on by 10 ms, or 2 stamps, before it polls, which tests with
    // stamps must take into account. Polls without a message are skipped instead of ending the
    // loop, and reports of other types are dropped. The size test guards the reading of the first
    // data byte.
    std::vector<std::string> reports()
    {
        clock->advance(0, 10000000L);
        std::vector<std::string> texts;
        for (int polls = 0; polls < 20; ++polls) {
            std::unique_ptr<protocols::IApplicationMsg> msg(com.receive(&address));
            protocols::RuvoAppMsg* status = dynamic_cast<protocols::RuvoAppMsg*>(msg.get());
            if (status == nullptr || status->size() < 1) {
                continue;
            }
            if (status->informationType() == protocols::RuvoAppMsg::IT_STATE_CHANGED) {
                texts.push_back("state " + std::to_string(status->data()[0]));
            } else if (status->informationType() == protocols::RuvoAppMsg::IT_AC_DIRECTION_CHANGE) {
                texts.push_back("AC direction changed");
            } else if (status->informationType() == protocols::RuvoAppMsg::IT_OCC_STATE) {
                texts.push_back("CA0" + std::to_string(status->componentAssembly()) + " " +
                                std::to_string(status->data()[0]) + " @" + std::to_string(status->getTimeStamp()));
            }
        }
        return texts;
    }

    std::shared_ptr<testsupport::ManualClock> clock;
    testsupport::RunningTimeBase timeBase;
    std::shared_ptr<OpenTrainBrick> bridge;
    CSimulatedBus* bus;
    protocols::CCom com;
    interfaces::CI2cAddress address;
    testsupport::InstantDelay delay;
};

TEST_F(CChainTrainBrickReportTest, SubModesAreAnsweredWithTheStateTheBrickRunsIn)
{
    bridge->onAsciiCommand("ruvo submode dc");
    bridge->onAsciiCommand("ruvo submode acSync");
    bridge->onAsciiCommand("ruvo submode digi");
    bridge->onAsciiCommand("ruvo submode detect");
    // The digital sub-mode from a start stamp, as a track connection turns
    // digital; a restart of the signal changes no state.
    bridge->onAsciiCommand("ruvo submode dc");
    bridge->onAsciiCommand("ruvo submode digi 1 44 1");
    bridge->onAsciiCommand("digi time restart 46 47 1");
    bridge->onAsciiCommand("ruvo submode digi 2 44 1");
    bridge->onAsciiCommand("ruvo submode dc");
    bridge->stayAnalogue(true);
    bridge->onAsciiCommand("ruvo submode digi 1 44 1");
    // Ten lines give six reports. Detection and the DC line after it add a single state 4, and the
    // two stamped digital lines with the restart between them add a single state 8. The last
    // digital line adds none, as the brick was told to stay analogue, so the list ends with the
    // state of DC.
    EXPECT_EQ(reports(), (std::vector<std::string>{"state 4", "state 7", "state 8", "state 4", "state 8", "state 4"}));
}

TEST_F(CChainTrainBrickReportTest, AnAcDirectionChangeReversesTheLocomotivesOnlyInAcSync)
{
    bridge->onAsciiCommand("ruvo submode dc");
    bridge->onAsciiCommand("ruvo train chgDirPwm -1 1 300 300 0 0");
    // Still in DC, so the line is counted as out of mode, sends no report of a change and leaves
    // the direction at 1.
    bridge->onAsciiCommand("ruvo train chgDirAC");
    EXPECT_EQ(reports(), (std::vector<std::string>{"state 4"}));
    EXPECT_EQ(bridge->linesOutOfMode(), 1);
    EXPECT_EQ(bridge->direction(1), 1);
    bridge->onAsciiCommand("ruvo submode acSync");
    EXPECT_EQ(reports(), (std::vector<std::string>{"state 7"}));
    // The polarity bit does not turn an AC locomotive; the pulse does.
    EXPECT_EQ(bridge->direction(1), 0);
    bridge->onAsciiCommand("ruvo train chgDirAC");
    EXPECT_EQ(reports(), (std::vector<std::string>{"AC direction changed"}));
    EXPECT_EQ(bridge->direction(1), 1);
    EXPECT_EQ(bridge->direction(2), 1);
    bridge->onAsciiCommand("ruvo train chgDirAC");
    // The texts are not needed here; the call moves the clock on by 10 ms, as before the first
    // check, and empties the bus.
    reports();
    EXPECT_EQ(bridge->direction(1), 0);
    EXPECT_EQ(bridge->linesOutOfMode(), 1);
}

TEST_F(CChainTrainBrickReportTest, AChannelReportsWhatItDetectsWhenItChangesAndWhenAsked)
{
    // The arguments are channel, detected state and stamp. The first call alone changes anything:
    // the second repeats state 4, channel 1 already stands at 0, and there is no channel 3.
    bridge->detect(2, 4, 77);
    bridge->detect(2, 4, 78);
    bridge->detect(1, 0, 79);
    bridge->detect(3, 4, 80);
    EXPECT_EQ(reports(), (std::vector<std::string>{"CA02 4 @77"}));
    bridge->detect(1, 4, 81);
    bridge->detect(2, 0, 82);
    EXPECT_EQ(reports(), (std::vector<std::string>{"CA01 4 @81", "CA02 0 @82"}));
    // Asked, both channels with the stamp of the moment: three reads of 10
    // ms each after the start, 30 ms, stamp 6.
    bridge->onAsciiCommand("occ det ?");
    // This read moves the clock to 40 ms, stamp 8, but the reports keep stamp 6 from when the
    // question came.
    EXPECT_EQ(reports(), (std::vector<std::string>{"CA01 4 @6", "CA02 0 @6"}));
}

TEST_F(CChainTrainBrickTest, TheDecoderArrayFollowsAddsAndRemoves)
{
    // For an add the fields are protocol, address, speed steps, slot and two stamps. Slots 4 and
    // 31 are filled to show that removing one leaves the other.
    brick.onAsciiCommand("digi add dcc 3 28 4 100 101");
    brick.onAsciiCommand("digi add mm2 80 14 31 100 101");
    EXPECT_EQ(brick.decoderAddress(4), 3);
    EXPECT_EQ(brick.decoderAddress(31), 80);
    brick.onAsciiCommand("digi remove 4 102 103");
    EXPECT_EQ(brick.decoderAddress(4), -1);
    EXPECT_EQ(brick.decoderAddress(31), 80);

    // A refused add and malformed lines leave the array alone.
    brick.refuseDecoderAdds(10);
    brick.onAsciiCommand("digi add dcc 5 28 6 100 101");
    // The refusal is lifted again so that the lines below fail by their own form: an unknown
    // protocol, a missing stamp, and a removal without stamps. Each add names a slot of its own,
    // so a failure tells which one got through.
    brick.refuseDecoderAdds(0);
    brick.onAsciiCommand("digi add xyz 5 28 7 100 101");
    brick.onAsciiCommand("digi add dcc 5 28 8 100");
    brick.onAsciiCommand("digi remove 31");
    for (int slot : {6, 7, 8}) {
        EXPECT_EQ(brick.decoderAddress(slot), -1) << slot;
    }
    EXPECT_EQ(brick.decoderAddress(31), 80);
}

TEST_F(CChainTrainBrickTest, ADecoderIsDrivenFromItsStartStamp)
{
    ASSERT_EQ(brick.timeStamp(), 200);
    brick.onAsciiCommand("digi add dcc 3 28 4 199 200");
    // The second stamp, 210, is the start; the first, 209, does not set anything off. After it
    // come direction 1 and a ramp from step 0 to 20 in 4 steps, 5 speed steps every 50 ms.
    brick.onAsciiCommand("digi dirSpd 4 209 210 1 0 20 4");
    brick.onAsciiCommand("digi fnc 4 209 210 5");
    // Slot 6 holds no decoder; the last two lines are out of range.
    brick.onAsciiCommand("digi dirSpd 6 209 210 1 0 20 4");
    brick.onAsciiCommand("digi dirSpd 4 209 210 2 0 20 4");
    brick.onAsciiCommand("digi fnc 4 209 999 7");
    // After 49 ms the time base already shows 209, so this also proves that the decoder does not
    // act on the first stamp.
    afterMs(49);
    EXPECT_EQ(brick.decoderSpeedStep(4), 0);
    EXPECT_EQ(brick.decoderDirection(4), 0);
    EXPECT_EQ(brick.decoderFunctions(4), 0);
    afterMs(1);
    EXPECT_EQ(brick.decoderDirection(4), 1);
    EXPECT_EQ(brick.decoderFunctions(4), 5);
    afterMs(100);
    // Two steps of 5 after the start at 210.
    EXPECT_EQ(brick.decoderSpeedStep(4), 10);
    afterMs(100);
    EXPECT_EQ(brick.decoderSpeedStep(4), 20);

    // 250 ms after start the stamp is 250: the change of direction at 255.
    brick.onAsciiCommand("digi chgDirMM1 4 254 255");
    afterMs(24);
    EXPECT_EQ(brick.decoderDirection(4), 1);
    afterMs(1);
    EXPECT_EQ(brick.decoderDirection(4), 0);
    EXPECT_EQ(brick.decoderSpeedStep(4), 20);
    EXPECT_EQ(brick.decoderFunctions(4), 5);
    EXPECT_EQ(brick.decoderSpeedStep(6), 0);
}

TEST_F(CChainTrainBrickTest, ADecoderGivesItsMotorItsStepAsAShareOfItsSpeedStepMode)
{
    // In 128-step mode and in MM, step 1 is a standstill and the share is counted from there: 64
    // gives 63/126, or 500, and MM step 8 gives 7/14, also 500. In the 28-step mode the step
    // counts whole: 1/28 of 1000 is 35.7 and is cut to 35.
    const struct {
        const char* add;
        int step;
        int pwm;
    } cases[] = {
        {"digi add dcc 3 128 0 199 200", 127, 1000}, {"digi add dcc 3 128 0 199 200", 64, 500},
        {"digi add dcc 3 128 0 199 200", 1, 0},      {"digi add dcc 3 28 0 199 200", 14, 500},
        {"digi add dcc 3 28 0 199 200", 1, 35},      {"digi add dcc 3 14 0 199 200", 14, 1000},
        {"digi add mm2 3 14 0 199 200", 8, 500},     {"digi add mm1 3 14 0 199 200", 1, 0},
    };
    for (const auto& c : cases) {
        brick.onAsciiCommand(c.add);
        // The stamp now: at once, without ramp.
        const std::string step = std::to_string(c.step);
        brick.onAsciiCommand("digi dirSpd 0 199 200 1 " + step + " " + step + " 0");
        EXPECT_EQ(brick.decoderPwm(0), c.pwm) << c.add << " step " << c.step;
    }
    // A slot without a decoder reads as 0.
    EXPECT_EQ(brick.decoderPwm(5), 0);
}

TEST_F(CChainTrainBrickTest, AnEmergencyStopHaltsDecodersAndChannelsUntilReleased)
{
    brick.onAsciiCommand("digi add dcc 3 128 4 199 200");
    brick.onAsciiCommand("digi dirSpd 4 199 200 1 127 127 0");
    // A channel and a decoder are driven side by side, because the stop treats them differently on
    // release: the channel keeps its setting of 600, the decoder loses its speed step but not its
    // direction.
    brick.onAsciiCommand("ruvo train pwm 600 1");
    ASSERT_EQ(brick.decoderPwm(4), 1000);
    brick.onAsciiCommand("emergency on");
    EXPECT_TRUE(brick.emergency());
    EXPECT_EQ(brick.decoderPwm(4), 0);
    EXPECT_EQ(brick.pwm(1), 0);
    // Released, the channel feeds again; the decoder stands, facing as it
    // did, until it is driven again.
    brick.onAsciiCommand("emergency off");
    EXPECT_FALSE(brick.emergency());
    EXPECT_EQ(brick.pwm(1), 600);
    EXPECT_EQ(brick.decoderSpeedStep(4), 0);
    EXPECT_EQ(brick.decoderDirection(4), 1);
    // Shows that the release leaves no lock behind: step 64 of the 128-step mode drives the motor
    // at 500 again.
    brick.onAsciiCommand("digi dirSpd 4 199 200 1 64 64 0");
    EXPECT_EQ(brick.decoderPwm(4), 500);
}

TEST_F(CChainTrainBrickTest, TheChainFileNamesTrainBricks)
{
    CSimulatedChain chain(clock);
    // Asserted, not just expected, because a refused text leaves the chain empty and base(0) would
    // then throw.
    ASSERT_EQ(chain.parse(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", "train": true},
                                                    {"port": 2, "serial": "RB01000000000002"}]}]})"),
              0);
    EXPECT_NE(std::dynamic_pointer_cast<CChainTrainBrick>(chain.base(0).brick(1)), nullptr);
    // The second brick leaves "train" out and must come out as a plain brick, for which the cast
    // gives null.
    EXPECT_EQ(std::dynamic_pointer_cast<CChainTrainBrick>(chain.base(0).brick(2)), nullptr);
}

} // namespace
} // namespace simulation
} // namespace norvane
