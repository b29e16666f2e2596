/*
 * Checks the text lines that the static builders of BrickCommands make for a brick, with expected
 * strings written out in full. No brick or chain is involved: arguments go in and a line, a list
 * of lines or a number comes back. The cases favour values that the builder scales, clamps, shifts
 * by one or looks up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/hardware/brick/BrickCommands.h"

namespace norvane {
namespace hardware {
namespace {

// The box line adds 6300 to the millivolts and the charlie line adds nothing, so a setting of 8
// gives 14300 and 8000. The base converter value is held within 1 to 4095, so a setting of 0 still
// gives 1.
TEST(BrickCommandsTest, VoltageLinesFollowTheAccessoryVoltage)
{
    struct Case {
        int accessoryVoltage;
        const char* box;
        const char* charlie;
        const char* baseVoltage;
    };
    const Case cases[] = {
        {8, "reg mv 14300", "reg mv 8000", "reg v 1969"},
        // Below and above the converter's range the value is clamped.
        {0, "reg mv 6300", "reg mv 0", "reg v 1"},
        {24, "reg mv 30300", "reg mv 24000", "reg v 4095"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrickCommands::regMvBox(c.accessoryVoltage), c.box) << c.accessoryVoltage;
        EXPECT_EQ(BrickCommands::regMvCharlie(c.accessoryVoltage), c.charlie) << c.accessoryVoltage;
        EXPECT_EQ(BrickCommands::baseVoltage(c.accessoryVoltage),
                  (std::vector<std::string>{"reg a 4095", c.baseVoltage, "reg on"}))
            << c.accessoryVoltage;
    }
    // No setting an int can hold makes the converter value overflow.
    EXPECT_EQ(BrickCommands::baseVoltageDac(2000000000), 4095);
    EXPECT_EQ(BrickCommands::baseVoltageDac(-2000000000), 1);
}

// Callers count channels from 0 and the line counts from 1, so channel 2 is written as 3. When the
// last argument is left out, as in the second call, the line ends without a channel number.
TEST(BrickCommandsTest, ChannelsGoOnTheWireCountedFromOne)
{
    EXPECT_EQ(BrickCommands::ruvoTrainChgDirPwm(120, 1, 30, 80, 40, 0, 2), "ruvo train chgDirPwm 120 1 30 80 40 0 3");
    EXPECT_EQ(BrickCommands::ruvoTrainChgDirPwm(-1, 0, 30, 80, 40, 90), "ruvo train chgDirPwm -1 0 30 80 40 90");
    EXPECT_EQ(BrickCommands::ruvoTrainPwm(55, 0), "ruvo train pwm 55 1");
    EXPECT_EQ(BrickCommands::ruvoTrainDir(1), "ruvo train dir 1");
}

// Each line is built while the table is filled. Delays turn seconds into milliseconds, and the
// second one is the sum: 2 and 3 give 2000 and 5000. The occAcLut entries are multiplied, then
// offset, then held at 0 or more: 100 * 1.5 - 80 = 70, while 50 * 1.5 - 80 = -5 becomes 0. A mode
// without a line of its own gives an empty string.
TEST(BrickCommandsTest, ComputedArguments)
{
    struct Case {
        std::string line;
        const char* expected;
    };
    const Case cases[] = {
        {BrickCommands::regDlys(2, 3), "reg dlys 2000 5000"},
        {BrickCommands::regStopDly(2, 3), "reg stopDly 5000"},
        {BrickCommands::ruvoTrainDcPwmFrq(20), "ruvo train dcPwmFrq 1"},
        {BrickCommands::ruvoTrainDcPwmFrq(1000, 17), "ruvo train dcPwmFrq 4 17"},
        {BrickCommands::ruvoTrainDcPwmFrq(333), "ruvo train dcPwmFrq 9"},
        {BrickCommands::ruvoPowermode(TRACK_TYPE_UNKNOWN), "ruvo powermode Z"},
        {BrickCommands::ruvoPowermode(TRACK_TYPE_TT), "ruvo powermode N"},
        {BrickCommands::ruvoPowermode(TRACK_TYPE_G), "ruvo powermode H0"},
        {BrickCommands::ruvoReg(TRACK_TYPE_N, 12), "ruvo reg 4000 12000"},
        {BrickCommands::ruvoReg(TRACK_TYPE_H0, 16), "ruvo reg 5200 16000"},
        {BrickCommands::occPmde(14), "occ pmde 0"},
        {BrickCommands::occPmde(9), "occ pmde 1"},
        {BrickCommands::occAcLut({100, 200, 0, 0, 0, 0, 0, 0, 0, 0, 50}, 1.5, -80), "occ acLut 70 220 0 0 0 0 0 0 0 0 0"},
        {BrickCommands::digiAdd(3, 78, 2, 5, 100, 101), "digi add mm2 78 2 5 100 101"},
        {BrickCommands::digiAdd(6, 3, 1, 0, -1, -1), "digi add unknown 3 1 0 -1 -1"},
        {BrickCommands::digiSpeedSteps(4, 128), "digi speedSteps 4 3"},
        {BrickCommands::digiSpeedSteps(4, 27), "digi speedSteps 4 0"},
        {BrickCommands::sysmode(BRICK_SM_DC_PWM_HL), "sysmode dcpwmHL"},
        {BrickCommands::sysmode(BRICK_SM_AC_PWM_SYNC), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.line, c.expected);
    }
    // stateAfter goes the other way, from a sysmode line to the state it leads to; a line it
    // cannot place gives the unknown state.
    EXPECT_EQ(BrickCommands::stateAfter("sysmode charliePulse"), BRICK_SM_CHARLIE_PULSE);
    EXPECT_EQ(BrickCommands::stateAfter("sysmode ?"), BRICK_SM_UNKNOWN);
}

} // namespace
} // namespace hardware
} // namespace norvane
