/*
 * Builds the text commands for the bricks and translates mode commands back into brick states. The
 * callers get strings, or lists of strings where a setting takes several commands; nothing is sent
 * or remembered here. Numbered commands go through line(), with withChannel() adding the channel
 * for plugs that have several. Volts and seconds are scaled by 1000 on the way. Ranges are checked
 * in few places, notably the DAC value and the calibration table, so other arguments reach the
 * text as given.
 */
#include "railroad/hardware/brick/BrickCommands.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "railroad/railroadobjects/BrickTables.h"

namespace norvane {
namespace hardware {

namespace {

// Lines are short; the arguments are numbers and fixed words only.
std::string line(const char* format, ...) __attribute__((format(printf, 1, 2)));

// vsnprintf cuts the text at 255 characters plus the terminator, so a line of unbounded length
// must not be built here. Returning std::string copies the local buffer before it goes away.
std::string line(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return text;
}

// A channel of a multi-channel plug appended to a line, counted from 1.
std::string withChannel(const std::string& text, int channel)
{
    return channel == BrickCommands::NO_CHANNEL ? text : text + " " + std::to_string(channel + 1);
}

// Millivolts per volt. The delay commands use the same factor to turn seconds into thousandths.
const int VOLT = 1000;
// Added to the accessory voltage by regMvBox() and baseVoltageDac(); both must use the same offset
// to aim at the same voltage.
const int BOX_VOLTAGE_OFFSET_MV = 6300;
const int CURRENT_LIMIT_SMALL_MA = 4000;
const int CURRENT_LIMIT_LARGE_MA = 5200;
// The limits to which baseVoltageDac() clamps. The upper one is also sent as the "reg a" value.
const int DAC_MIN = 1;
const int DAC_MAX = 4095;

} // namespace

// These are pointers to literals, initialized before any code runs, so other static objects may
// use them. Compare them as std::string, since == between two pointers compares addresses and not
// text.
const char* const BrickCommands::SYSMODE_QUERY = "sysmode ?";
const char* const BrickCommands::SYSMODE_CALIBRATE = "sysmode calibrate";
const char* const BrickCommands::RUVO_MODE_TRAIN = "ruvo mode train";
const char* const BrickCommands::RUVO_MODE_INACTIVE = "ruvo mode inactive";
const char* const BrickCommands::RUVO_BOX_ON = "ruvo box on";
const char* const BrickCommands::RUVO_SUBMODE_DC = "ruvo submode dc";
const char* const BrickCommands::RUVO_SUBMODE_AC_SYNC = "ruvo submode acSync";
const char* const BrickCommands::RUVO_SUBMODE_DIGI = "ruvo submode digi";
const char* const BrickCommands::RUVO_SUBMODE_DETECT = "ruvo submode detect";
const char* const BrickCommands::RUVO_OCC_FIXED = "ruvo occ 10 10 50 50 6 6 0 0 7 7";
const char* const BrickCommands::RUVO_TRAIN_CHG_DIR_AC = "ruvo train chgDirAC";
const char* const BrickCommands::REG_ON = "reg on";
const char* const BrickCommands::REG_OFF = "reg off";
const char* const BrickCommands::EMERGENCY_ON = "emergency on";
const char* const BrickCommands::EMERGENCY_OFF = "emergency off";
// Holds the number of CURRENT_LIMIT_LARGE_MA as fixed text, so a change to that constant does not
// reach this command.
const char* const BrickCommands::REG_MA_5200 = "reg ma 5200";
const char* const BrickCommands::REG_ACT_OCUR_OFF = "reg actOcur 0";
const char* const BrickCommands::REG_ACT_OCUR_ON = "reg actOcur 1";
const char* const BrickCommands::PWM_FREQ_8 = "pwm freq 8";
const char* const BrickCommands::OCC_DELAY_2 = "occ delay 2";
const char* const BrickCommands::OCC_DET_QUERY = "occ det ?";
const char* const BrickCommands::OCC_DRIVE_VAL_DET_50 = "occ driveVal det 50";
const char* const BrickCommands::OCC_START_0 = "occ start 0";
const char* const BrickCommands::DIGI_MODE_DRIVE = "digi mode drive";
const char* const BrickCommands::DIGI_MODE_SERVICE = "digi mode service";
const char* const BrickCommands::DIGI_MODE_STOP = "digi mode stop";
const char* const BrickCommands::DIGI_TIME_START_NOW = "digi time start -1";
const char* const BrickCommands::DIGI_POLARITY_NOT_INVERTED = "digi polarityInv false";
const char* const BrickCommands::DIGI_GET_ADDR = "digi get addr";
const char* const BrickCommands::DIGI_GET_ADDR_MM = "digi get addr mm";
const char* const BrickCommands::DIGI_ACC_DCC_EMPTY = "digi sArrEmptyDCC false";
const char* const BrickCommands::DIGI_ACC_MM_EMPTY = "digi sArrEmptyMM false";

namespace {

struct sysmode_word_t {
    brick_state_t state;
    const char* word;
};

// Serves both directions, sysmode() and stateAfter(), which keeps them inverse to each other.
// States and words must stay unique, because the first match wins.
const sysmode_word_t SYSMODE_WORDS[] = {{BRICK_SM_STATIC, "static"},    {BRICK_SM_CHARLIE, "charlie"},
                                        {BRICK_SM_CHARLIE_PULSE, "charliePulse"}, {BRICK_SM_CHK_SW_RAIL, "swRail"},
                                        {BRICK_SM_DC_PWM_HL, "dcpwmHL"}, {BRICK_SM_DIGITAL, "digi"}};

} // namespace

// A state without an entry in the table gives an empty string, which the caller has to tell from a
// command.
std::string BrickCommands::sysmode(brick_state_t state)
{
    for (const sysmode_word_t& entry : SYSMODE_WORDS) {
        if (entry.state == state) {
            return std::string("sysmode ") + entry.word;
        }
    }
    return "";
}

// Compares the whole line, so "sysmode charliePulse" is not taken for "charlie". The query and the
// calibrate command have no entry and give BRICK_SM_UNKNOWN, as does any text with extra blanks.
brick_state_t BrickCommands::stateAfter(const std::string& text)
{
    for (const sysmode_word_t& entry : SYSMODE_WORDS) {
        if (text == std::string("sysmode ") + entry.word) {
            return entry.state;
        }
    }
    return BRICK_SM_UNKNOWN;
}

std::string BrickCommands::ruvoSubmodeDigi(int direction, int timeStamp)
{
    return line("ruvo submode digi %d %d 1", direction, timeStamp);
}

// Track types without a case of their own fall into the Z mode, which ruvoReg() pairs with the
// small current limit.
std::string BrickCommands::ruvoPowermode(track_type_t trackType)
{
    switch (trackType) {
    case TRACK_TYPE_N:
    case TRACK_TYPE_TT:
        return "ruvo powermode N";
    case TRACK_TYPE_H0:
    case TRACK_TYPE_0:
    case TRACK_TYPE_1:
    case TRACK_TYPE_G:
        return "ruvo powermode H0";
    default:
        return "ruvo powermode Z";
    }
}

std::string BrickCommands::ruvoReg(track_type_t trackType, int trackVoltage)
{
    // The limit follows from the text of the power mode: anything but H0 counts as small. If that
    // text changes in ruvoPowermode(), it must change here too, or the large scales would get 4000
    // instead of 5200. H0 at 16 V gives "ruvo reg 5200 16000".
    bool small = ruvoPowermode(trackType) != "ruvo powermode H0";
    return line("ruvo reg %d %d", small ? CURRENT_LIMIT_SMALL_MA : CURRENT_LIMIT_LARGE_MA, trackVoltage * VOLT);
}

std::string BrickCommands::ruvoRegMv(int trackVoltage)
{
    return line("ruvo reg mv %d", trackVoltage * VOLT);
}

// Sets the same threshold for driving and for stopping, which takes two commands; both strings of
// the list have to be sent.
std::vector<std::string> BrickCommands::ruvoOccDcThresholds(int threshold)
{
    return {line("ruvo occ dcThDrive %d", threshold), line("ruvo occ dcThStop %d", threshold)};
}

std::vector<std::string> BrickCommands::ruvoOccDigiThresholds(int threshold)
{
    return {line("ruvo occ digiThStop %d", threshold), line("ruvo occ digiThDrive %d", threshold)};
}

std::string BrickCommands::ruvoMuxDetPwm(int minPwm)
{
    return line("ruvo muxDetPwm %d", minPwm);
}

// The channel is counted from 0 by the caller and from 1 in the text: pwm 300 on channel 1 becomes
// "ruvo train pwm 300 2".
std::string BrickCommands::ruvoTrainPwm(int pwm, int channel)
{
    return withChannel(line("ruvo train pwm %d", pwm), channel);
}

std::string BrickCommands::ruvoTrainDir(int direction, int channel)
{
    return withChannel(line("ruvo train dir %d", direction), channel);
}

int BrickCommands::dcPwmFrequencyIndex(int frequencyHz)
{
    using railroadcontrol::dcPwmFreqHzToIdxForBrick;
    // Looks up with find(), which adds no entry for an unknown frequency; such a frequency falls
    // back to the 25 kHz index.
    auto index = dcPwmFreqHzToIdxForBrick.find(static_cast<railroadcontrol::dc_pwm_frequency_t>(frequencyHz));
    return index != dcPwmFreqHzToIdxForBrick.end() ? index->second : railroadcontrol::DC_PWM_FREQ_BRICK_IDX_25KHZ;
}

std::string BrickCommands::ruvoTrainDcPwmFrq(int frequencyHz)
{
    return line("ruvo train dcPwmFrq %d", dcPwmFrequencyIndex(frequencyHz));
}

// Differs from the overload above only by the time stamp at the end; both share the frequency
// lookup and its fallback.
std::string BrickCommands::ruvoTrainDcPwmFrq(int frequencyHz, int timeStamp)
{
    return line("ruvo train dcPwmFrq %d %d", dcPwmFrequencyIndex(frequencyHz), timeStamp);
}

std::string BrickCommands::ruvoTrainChgDirPwm(int timeStamp, int direction, int startPwm, int endPwm, int rampSteps,
                                              int kickStartPwm, int channel)
{
    // The six numbers are positional, and all are plain ints, so the compiler cannot notice two
    // swapped arguments. The channel, if there is one, comes after them.
    return withChannel(line("ruvo train chgDirPwm %d %d %d %d %d %d", timeStamp, direction, startPwm, endPwm,
                            rampSteps, kickStartPwm),
                       channel);
}

std::string BrickCommands::regMvTrack(int trackVoltage)
{
    return line("reg mv %d", trackVoltage * VOLT);
}

// Unlike the track and charlie variants this one adds the offset: 16 V gives 16000 + 6300, so "reg
// mv 22300".
std::string BrickCommands::regMvBox(int accessoryVoltage)
{
    return line("reg mv %d", accessoryVoltage * VOLT + BOX_VOLTAGE_OFFSET_MV);
}

std::string BrickCommands::regMvCharlie(int accessoryVoltage)
{
    return line("reg mv %d", accessoryVoltage * VOLT);
}

// Takes millivolts already, so no factor is applied, and switches on in the same command with the
// large current limit.
std::string BrickCommands::regSet(int millivolts)
{
    return line("reg set %d %d on", millivolts, CURRENT_LIMIT_LARGE_MA);
}

int BrickCommands::baseVoltageDac(int accessoryVoltage)
{
    // A straight line from millivolts to DAC steps. 12 V gives 18300 * 0.283 - 2077.7 = 3101.2 and
    // is cut to 3101; 16 V gives 4233.2 and is held at 4095; 0 V gives -294.8 and is raised to 1.
    // The conversion to double comes before the multiplication, which therefore cannot overflow an
    // int.
    double dac = (static_cast<double>(accessoryVoltage) * VOLT + BOX_VOLTAGE_OFFSET_MV) * 0.283 - 2077.7;
    // Clamped before the cut, so that no setting can overflow the int.
    return static_cast<int>(std::min<double>(std::max<double>(dac, DAC_MIN), DAC_MAX));
}

std::vector<std::string> BrickCommands::baseVoltage(int accessoryVoltage)
{
    // The list order matters to the sender: both values stand ahead of "reg on", so sending it in
    // order sets them before switching on. For 12 V the middle command is "reg v 3101".
    return {line("reg a %d", DAC_MAX), line("reg v %d", baseVoltageDac(accessoryVoltage)), REG_ON};
}

std::string BrickCommands::regDlys(int delayLimitSeconds, int stopHBridgeSeconds)
{
    // The second number is the sum of both delays, not the second delay alone: 2 and 3 seconds
    // give "reg dlys 2000 5000".
    return line("reg dlys %d %d", delayLimitSeconds * VOLT, (delayLimitSeconds + stopHBridgeSeconds) * VOLT);
}

std::string BrickCommands::regStopDly(int delayLimitSeconds, int stopHBridgeSeconds)
{
    // Uses the same sum as the second number of regDlys(), so the two must be changed together.
    return line("reg stopDly %d", (delayLimitSeconds + stopHBridgeSeconds) * VOLT);
}

std::string BrickCommands::regOcurVals(int limitMa, int limitDac, int doubleLimitMa, int doubleLimitDac)
{
    return line("reg ocurVals %d %d %d %d", limitMa, limitDac, doubleLimitMa, doubleLimitDac);
}

std::string BrickCommands::charlieMap(int map)
{
    return line("charlie map %d", map);
}

std::string BrickCommands::charliePulseMap(int map)
{
    return line("charliePulse map %d", map);
}

std::string BrickCommands::charlieMode(int mode)
{
    return line("charlie mode %d", mode);
}

// Here the channel goes out as passed, without the shift by one that withChannel() makes.
std::string BrickCommands::charlieKeyDelay(int channel, int delay)
{
    return line("charlie keyDelay %d %d", channel, delay);
}

std::string BrickCommands::pwmSync(int timeStamp)
{
    return line("pwm sync %d", timeStamp);
}

std::string BrickCommands::occPmde(int itemSubtype)
{
    const int twoChannelBridge = 14;
    // Subtype 14 alone selects 0; every other subtype selects 1.
    return line("occ pmde %d", itemSubtype == twoChannelBridge ? 0 : 1);
}

// Appends one number per calibration value and does not use line(), whose buffer could cut a long
// table. An empty table gives the bare command.
std::string BrickCommands::occAcLut(const std::vector<int>& calibration, double multiplicator, int offset)
{
    std::string text = "occ acLut";
    for (int value : calibration) {
        double scaled = value * multiplicator + offset;
        // Negative results become 0, because converting a negative double to unsigned is
        // undefined. With factor 1.5 and offset -20, a value of 100 gives 130 and a value of 10
        // gives -5, sent as 0. Fractions are cut, not rounded.
        text += " " + std::to_string(scaled > 0 ? static_cast<unsigned>(scaled) : 0u);
    }
    return text;
}

std::string BrickCommands::digiTimeRestart(int stop, int start)
{
    return line("digi time restart %d %d 1", stop, start);
}

std::string BrickCommands::digiAdd(int protocol, int address, int speedSteps, int slot, int stop, int start)
{
    // A protocol other than these three still yields a complete command, with the word "unknown"
    // in it. digiProtocolType() sends the number itself instead of a word.
    const char* word = protocol == railroadcontrol::PROTOCOL_TYPE_DCC   ? "dcc"
                       : protocol == railroadcontrol::PROTOCOL_TYPE_MM1 ? "mm1"
                       : protocol == railroadcontrol::PROTOCOL_TYPE_MM2 ? "mm2"
                                                                        : "unknown";
    return line("digi add %s %d %d %d %d %d", word, address, speedSteps, slot, stop, start);
}

std::string BrickCommands::digiRemove(int slot, int stop, int start)
{
    return line("digi remove %d %d %d", slot, stop, start);
}

std::string BrickCommands::digiAddress(int slot, int address)
{
    return line("digi address %d %d", slot, address);
}

std::string BrickCommands::digiProtocolType(int slot, int protocol)
{
    return line("digi protocolType %d %d", slot, protocol);
}

std::string BrickCommands::digiSpeedSteps(int slot, int speedSteps)
{
    using railroadcontrol::speedStepsToIntVarForBrick;
    // The command carries a code for the step count, not the count itself; a count missing from
    // the map is sent as 0. digiAdd(), by contrast, sends the count unchanged.
    auto code = speedStepsToIntVarForBrick.find(speedSteps);
    return line("digi speedSteps %d %d", slot,
                code != speedStepsToIntVarForBrick.end() ? static_cast<int>(code->second) : 0);
}

std::string BrickCommands::digiDirSpd(int slot, int stop, int start, int direction, int startStep, int endStep,
                                      int rampSteps)
{
    // The stop and start values come right after the slot, in that order, as in the other slot
    // commands that carry them; the direction and the ramp follow.
    return line("digi dirSpd %d %d %d %d %d %d %d", slot, stop, start, direction, startStep, endStep, rampSteps);
}

std::string BrickCommands::digiFnc(int slot, int stop, int start, int functions)
{
    return line("digi fnc %d %d %d %d", slot, stop, start, functions);
}

std::string BrickCommands::digiChgDirMM1(int slot, int stop, int start)
{
    return line("digi chgDirMM1 %d %d %d", slot, stop, start);
}

std::string BrickCommands::digiPolarityInv(int direction)
{
    return line("digi polarityInv %d", direction);
}

std::string BrickCommands::digiSetMmAddrDetOff(int offset)
{
    return line("digi set mmAddrDetOff %d", offset);
}

std::string BrickCommands::digiGetCv(int cv)
{
    return line("digi get cv %d", cv);
}

std::string BrickCommands::digiWrByte(int cv, int value)
{
    return line("digi wrByte %d %d", cv, value);
}

std::string BrickCommands::digiAccDcc(int address, int port, int on, int repetitions)
{
    // Same shape as digiAccMm(), but the last number is a count of repetitions here and an active
    // time there.
    return line("digi accDCC %d %d %d %d", address, port, on, repetitions);
}

std::string BrickCommands::digiAccMm(int address, int slot, int on, int activeTime)
{
    return line("digi accMM %d %d %d %d", address, slot, on, activeTime);
}

std::string BrickCommands::boxEmc(int channel)
{
    return line("box emc %d", channel);
}

std::string BrickCommands::boxSmr(int relay)
{
    return line("box smr %d", relay);
}

std::string BrickCommands::boxMsrec(int channel)
{
    // The leading 1 is fixed; only the channel varies, and it is passed on unshifted, so channel 3
    // gives "box msrec 1 3".
    return line("box msrec 1 %d", channel);
}

} // namespace hardware
} // namespace norvane
