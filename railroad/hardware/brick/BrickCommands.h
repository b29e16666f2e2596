#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_BRICKCOMMANDS_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_BRICKCOMMANDS_H

#include <string>
#include <vector>

#include "hardware/brick/Brick.h"
#include "template/Settings.h"

namespace norvane {
namespace hardware {

// The command lines that bases and bricks take, built in one place so that
// every sender uses the same syntax. Arguments are numbers as the lines carry
// them; where a line is computed from settings the computation is here.
// Channels are those of the plug (from 0); the lines carry them from 1.
class BrickCommands {
public:
    // A channel argument that leaves the channel out of the line.
    static const int NO_CHANNEL = -1;

    // System mode.
    static const char* const SYSMODE_QUERY;
    static const char* const SYSMODE_CALIBRATE;
    // "sysmode static", "sysmode charlie", ...; "" for a state the brick
    // cannot be told to enter.
    static std::string sysmode(brick_state_t state);
    // The state a "sysmode" line puts the brick in; BRICK_SM_UNKNOWN for
    // any other line.
    static brick_state_t stateAfter(const std::string& line);

    // Application mode and track output.
    static const char* const RUVO_MODE_TRAIN;
    static const char* const RUVO_MODE_INACTIVE;
    static const char* const RUVO_BOX_ON;
    static const char* const RUVO_SUBMODE_DC;
    static const char* const RUVO_SUBMODE_AC_SYNC;
    static const char* const RUVO_SUBMODE_DIGI;
    static const char* const RUVO_SUBMODE_DETECT;
    static const char* const RUVO_OCC_FIXED;
    static const char* const RUVO_TRAIN_CHG_DIR_AC;
    static std::string ruvoSubmodeDigi(int direction, int timeStamp);
    // "Z" for Z or no gauge, "N" for N and TT, "H0" for the larger gauges.
    static std::string ruvoPowermode(track_type_t trackType);
    // Current limit by gauge class and the track voltage in mV.
    static std::string ruvoReg(track_type_t trackType, int trackVoltage);
    static std::string ruvoRegMv(int trackVoltage);
    static std::vector<std::string> ruvoOccDcThresholds(int threshold);
    static std::vector<std::string> ruvoOccDigiThresholds(int threshold);
    static std::string ruvoMuxDetPwm(int minPwm);
    static std::string ruvoTrainPwm(int pwm, int channel = NO_CHANNEL);
    static std::string ruvoTrainDir(int direction, int channel = NO_CHANNEL);
    // The frequency index 1..9; a frequency the bricks do not know gives 9.
    static int dcPwmFrequencyIndex(int frequencyHz);
    static std::string ruvoTrainDcPwmFrq(int frequencyHz);
    static std::string ruvoTrainDcPwmFrq(int frequencyHz, int timeStamp);
    // The drive ramp of one train on one plug channel.
    static std::string ruvoTrainChgDirPwm(int timeStamp, int direction, int startPwm, int endPwm, int rampSteps,
                                          int kickStartPwm, int channel = NO_CHANNEL);

    // Registers.
    static const char* const REG_ON;
    static const char* const REG_OFF;
    static const char* const EMERGENCY_ON;
    static const char* const EMERGENCY_OFF;
    static const char* const REG_MA_5200;
    static const char* const REG_ACT_OCUR_OFF;
    static const char* const REG_ACT_OCUR_ON;
    // Output voltage of a train, digital-bus or multiplexer brick.
    static std::string regMvTrack(int trackVoltage);
    // Output voltage of a box brick and of a charlieplex brick.
    static std::string regMvBox(int accessoryVoltage);
    static std::string regMvCharlie(int accessoryVoltage);
    static std::string regSet(int millivolts);
    // What every base gets, in this order, for the accessory voltage.
    static std::vector<std::string> baseVoltage(int accessoryVoltage);
    // The bases' voltage converter value, 1..4095.
    static int baseVoltageDac(int accessoryVoltage);
    static std::string regDlys(int delayLimitSeconds, int stopHBridgeSeconds);
    static std::string regStopDly(int delayLimitSeconds, int stopHBridgeSeconds);
    static std::string regOcurVals(int limitMa, int limitDac, int doubleLimitMa, int doubleLimitDac);

    // Charlieplexed outputs.
    static std::string charlieMap(int map);
    static std::string charliePulseMap(int map);
    static std::string charlieMode(int mode);
    static std::string charlieKeyDelay(int channel, int delay);

    // PWM and occupancy.
    static const char* const PWM_FREQ_8;
    static const char* const OCC_DELAY_2;
    static const char* const OCC_DET_QUERY;
    static const char* const OCC_DRIVE_VAL_DET_50;
    static const char* const OCC_START_0;
    static std::string pwmSync(int timeStamp);
    // 0 for the two-channel bridge (item subtype 14), else 1.
    static std::string occPmde(int itemSubtype);
    // The eleven calibration values scaled by the AC threshold settings.
    static std::string occAcLut(const std::vector<int>& calibration, double multiplicator, int offset);

    // Digital trains, decoders and accessories.
    static const char* const DIGI_MODE_DRIVE;
    static const char* const DIGI_MODE_SERVICE;
    static const char* const DIGI_MODE_STOP;
    static const char* const DIGI_TIME_START_NOW;
    static const char* const DIGI_POLARITY_NOT_INVERTED;
    static const char* const DIGI_GET_ADDR;
    static const char* const DIGI_GET_ADDR_MM;
    static const char* const DIGI_ACC_DCC_EMPTY;
    static const char* const DIGI_ACC_MM_EMPTY;
    static std::string digiTimeRestart(int stop, int start);
    // Protocol code 1 DCC, 2 MM1, 3 MM2; any other is "unknown".
    static std::string digiAdd(int protocol, int address, int speedSteps, int slot, int stop, int start);
    static std::string digiRemove(int slot, int stop, int start);
    static std::string digiAddress(int slot, int address);
    static std::string digiProtocolType(int slot, int protocol);
    // Speed steps 14, 28 and 128 give 1, 2, 3; any other number 0.
    static std::string digiSpeedSteps(int slot, int speedSteps);
    static std::string digiDirSpd(int slot, int stop, int start, int direction, int startStep, int endStep,
                                  int rampSteps);
    static std::string digiFnc(int slot, int stop, int start, int functions);
    static std::string digiChgDirMM1(int slot, int stop, int start);
    static std::string digiPolarityInv(int direction);
    static std::string digiSetMmAddrDetOff(int offset);
    static std::string digiGetCv(int cv);
    static std::string digiWrByte(int cv, int value);
    static std::string digiAccDcc(int address, int port, int on, int repetitions);
    static std::string digiAccMm(int address, int slot, int on, int activeTime);

    // Multiplexer box.
    static std::string boxEmc(int channel);
    static std::string boxSmr(int relay);
    static std::string boxMsrec(int channel);
};

} // namespace hardware
} // namespace norvane

#endif
