/*
 * Takes text lines for a brick that feeds track and works out from the clock what its channels and
 * decoders give whenever they are read. While the application runs, a line goes to the programming
 * decoder first, then to the take functions, and last to CChainBrick. Drive lines end in
 * schedule__, which keeps one waiting drive per channel or decoder. No timer runs: inForce__ puts
 * a due drive in force when something reads it, and level__ computes its ramp. Track channels and
 * decoder slots share this channel_t mechanism, so a change to it affects both.
 */
#include "simulation/chain/CChainTrainBrick.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "board/pru/CSimulatedPruDriver.h"
#include "tools/CLogger.h"

namespace norvane {
namespace simulation {

namespace {

const int PWM_MAX = 1000;
const uint8_t REASON_ADD_DONE = 5;
const uint8_t REASON_REMOVE_DONE = 6;
const uint8_t REASON_ADD_NO_SPEED_STEPS = 9;
const char* const PROTOCOL_WORDS[] = {"dcc", "mm1", "mm2"};

// The speed-step modes of a decoder, by the protocol and speed steps of its
// add: DCC with 14 or 28 steps stands at step 0; DCC with 128 steps (step 1
// its emergency stop), the mode of any other DCC add, and Motorola stand up
// to step 1.
struct step_mode_t {
    const char* protocol;
    // -1 matches any count of speed steps in the add.
    long speedSteps;
    // The motor gets no power at this step or below it; highestStep must stay above it, since
    // decoderPwm divides by the difference.
    int stopStep;
    int highestStep;
};
// A DCC add with a count not listed here, such as 128 or 27, matches no row and keeps
// DCC_128_STEPS.
const step_mode_t STEP_MODES[] = {{"dcc", 14, 0, 14}, {"dcc", 28, 0, 28}, {"mm1", -1, 1, 15}, {"mm2", -1, 1, 15}};
const step_mode_t DCC_128_STEPS = {"dcc", 128, 1, 127};

// The sub-modes, with the brick state each one runs in.
struct submode_t {
    const char* line;
    int state;
};
// takeStateLine__ picks the digital row by its index 2 for the stamped line, so the order of the
// rows matters. The DC and AC sync states must also equal DC_STATE and AC_SYNC_STATE, against
// which the drive lines are checked.
const submode_t SUBMODES[] = {{"ruvo submode dc", 4}, {"ruvo submode acSync", 7}, {"ruvo submode digi", 8}};
const int DC_STATE = 4;
const int MEASURED_AC_CALIBRATION[] = {50, 80, 100, 130, 160, 190, 240, 280, 330, 420};
const int AC_SYNC_STATE = 7;

// Whole numbers separated by blanks after `prefix`; false when the line does
// not start with it or holds anything else.
bool numbersAfter(const std::string& line, const std::string& prefix, std::vector<long>& numbers)
{
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    // Numbers are appended, so a caller trying several prefixes clears the vector in between. A
    // bare prefix succeeds with no numbers, which is why callers check the size before they index.
    std::istringstream rest(line.substr(prefix.size()));
    long number = 0;
    while (rest >> number) {
        numbers.push_back(number);
    }
    // Reading stops at the end of the line or at the first thing that is no number. "5 7 " reaches
    // the end and passes, "5 x" stops at the x and fails.
    return rest.eof();
}

bool within(long value, long lowest, long highest)
{
    return value >= lowest && value <= highest;
}

} // namespace

CChainTrainBrick::CChainTrainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock)
    : CChainTrainBrick(description, clock, CHANNELS)
{
}

// The size of detected__ is what channels() returns, and it may differ from CHANNELS, the number
// of channels driven. States start at 0, so a first detect() with state 0 reports nothing.
CChainTrainBrick::CChainTrainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock,
                                   int watched)
    : CChainBrick(description, clock), detected__(static_cast<size_t>(watched), 0)
{
}

bool CChainTrainBrick::numbersAfter_(const std::string& line, const std::string& prefix, std::vector<long>& numbers)
{
    return numbersAfter(line, prefix, numbers);
}

int CChainTrainBrick::channels() const
{
    return static_cast<int>(detected__.size());
}

bool CChainTrainBrick::feeds(int channel)
{
    return within(channel, 1, CHANNELS);
}

CChainTrainBrick::~CChainTrainBrick() {}

int CChainTrainBrick::timeStamp()
{
    return hardware::CSimulatedPruDriver::getInstance()->timeStamp();
}

int CChainTrainBrick::lateLines() const
{
    return lateLines__;
}

int CChainTrainBrick::mostLateTicks() const
{
    return mostLateTicks__;
}

void CChainTrainBrick::onAsciiCommand(const std::string& command)
{
    // In its bootloader the brick runs no application to take the line.
    if (!bootloader().applicationRunning()) {
        CChainBrick::onAsciiCommand(command);
        return;
    }
    std::vector<CProgrammingDecoder::reply_t> replies;
    // The programming decoder is asked before the brick's own lines and in every system mode. A
    // line it takes may leave replies empty; it is then recorded and nothing is reported.
    if (programmingDecoder__.answer(command, replies)) {
        CChainDevice::onAsciiCommand(command);
        for (const CProgrammingDecoder::reply_t& reply : replies) {
            reportStatus(reply.type, protocols::RuvoAppMsg::BRICK, reply.data);
        }
        return;
    }
    // The first function that returns true ends the chain. A line with a known prefix but values
    // out of range is refused by its function and ends up in CChainBrick like an unknown one.
    if (!takeDriveLine__(command) && !takeStateLine__(command) && !takeEmergencyLine__(command) &&
        !takeDecoderLine__(command) && !takeDecoderDriveLine__(command) && !takeAcDirectionLine__(command)) {
        CChainBrick::onAsciiCommand(command);
        return;
    }
    // Recorded like every other line it takes.
    CChainDevice::onAsciiCommand(command);
}

bool CChainTrainBrick::takeStateLine__(const std::string& command)
{
    for (const submode_t& submode : SUBMODES) {
        if (command == submode.line) {
            enterSystemMode_(submode.state);
            return true;
        }
    }
    std::vector<long> n;
    // The digital sub-mode from a start stamp, with the direction bit of
    // the track: the brick runs digital from then on.
    if (numbersAfter(command, "ruvo submode digi ", n)) {
        // The direction bit and the stamp are checked for range, the third number only for being
        // there. The stamp is not waited for: the state changes at once.
        if (n.size() != 3 || !within(n[0], 0, 1) || !within(n[1], 0, TIMESTAMPS - 1)) {
            return false;
        }
        // With stayAnalogue set the line still counts as taken, but enterSystemMode_ is not called
        // and the state stays as it was.
        if (!stayAnalogue__) {
            enterSystemMode_(SUBMODES[2].state);
        }
        return true;
    }
    n.clear();
    // The digital signal restarted in step with the other bricks: the
    // simulated decoders keep no signal time.
    if (numbersAfter(command, "digi time restart ", n)) {
        return n.size() == 3 && within(n[0], 0, TIMESTAMPS - 1) && within(n[1], 0, TIMESTAMPS - 1);
    }
    n.clear();
    // The PWM synchronisation point: the brick's PWM follows the board's
    // time base, so only the stamp's timeliness matters.
    if (numbersAfter(command, "pwm sync ", n)) {
        if (n.size() != 1 || !within(n[0], 0, TIMESTAMPS - 1)) {
            return false;
        }
        // Called for its counting and logging alone; the line is taken whether it came in time or
        // late.
        countedLate__(static_cast<int>(n[0]));
        return true;
    }
    // The AC calibration it measures on its track: ten values, low byte
    // first, for the PWM points 100 to 1000.
    if (command == "sysmode calibrate") {
        std::vector<uint8_t> data;
        // Two bytes are needed because the last three values exceed 255: 280 goes out as 24, 1.
        for (int value : MEASURED_AC_CALIBRATION) {
            data.push_back(static_cast<uint8_t>(value & 0xFF));
            data.push_back(static_cast<uint8_t>(value >> 8));
        }
        reportStatus(protocols::RuvoAppMsg::IT_AC_CALIBRATION, protocols::RuvoAppMsg::BRICK, data);
        return true;
    }
    if (command == "occ det ?") {
        // Reports every watched channel, those at state 0 included, with the stamp of now and not
        // that of the last change.
        for (int channel = 1; channel <= channels(); ++channel) {
            reportDetected__(channel, timeStamp());
        }
        return true;
    }
    return false;
}

void CChainTrainBrick::detect(int channel, int state, int timeStamp)
{
    // The range check has to come first, as it guards the index. A repeated state is dropped, so
    // only changes are reported.
    if (!within(channel, 1, channels()) || detected__[static_cast<size_t>(channel - 1)] == state) {
        return;
    }
    // Stored before the report, since reportDetected__ reads the state from here.
    detected__[static_cast<size_t>(channel - 1)] = state;
    reportDetected__(channel, timeStamp);
}

void CChainTrainBrick::reportDetected__(int channel, int timeStamp)
{
    reportOccupancy(static_cast<protocols::RuvoAppMsg::component_assembly_t>(channel),
                    detected__[static_cast<size_t>(channel - 1)], timeStamp);
}

CProgrammingDecoder& CChainTrainBrick::programmingDecoder()
{
    return programmingDecoder__;
}

bool CChainTrainBrick::takeDriveLine__(const std::string& command)
{
    // Outside DC and AC sync the brick drives no PWM: the line is one of
    // another mode.
    if (systemMode() != DC_STATE && systemMode() != AC_SYNC_STATE) {
        return false;
    }
    std::vector<long> n;
    if (numbersAfter(command, "ruvo train chgDirPwm ", n)) {
        // Stamp, direction, start, end, steps, kick and, on a bridge, the channel.
        if ((n.size() != 6 && n.size() != 7) || !within(n[0], -1, TIMESTAMPS - 1) || !within(n[1], 0, 1) ||
            !within(n[2], 0, PWM_MAX) || !within(n[3], 0, PWM_MAX) || !within(n[4], 0, 0xFFFF) ||
            !within(n[5], 0, PWM_MAX) || (n.size() == 7 && !within(n[6], 1, CHANNELS))) {
            return false;
        }
        drive_t drive;
        drive.direction = static_cast<int>(n[1]);
        drive.startPwm = static_cast<int>(n[2]);
        drive.endPwm = static_cast<int>(n[3]);
        drive.steps = static_cast<int>(n[4]);
        drive.kickPwm = static_cast<int>(n[5]);
        // Without a seventh number the line means channel 1. A stamp of -1 makes schedule__ start
        // the drive at once.
        schedule__(channels__[n.size() == 7 ? n[6] - 1 : 0], static_cast<int>(n[0]), drive);
        return true;
    }
    n.clear();
    if (numbersAfter(command, "ruvo train pwm ", n)) {
        if ((n.size() != 1 && n.size() != 2) || !within(n[0], 0, PWM_MAX) ||
            (n.size() == 2 && !within(n[1], 1, CHANNELS))) {
            return false;
        }
        const int channel = n.size() == 2 ? static_cast<int>(n[1]) : 1;
        drive_t drive;
        // Keeps the polarity now in force. The new drive has no steps and no kick, so the level
        // jumps straight to the value, and a drive still waiting for its stamp is replaced.
        drive.direction = inForce__(channels__[channel - 1]).direction;
        drive.startPwm = static_cast<int>(n[0]);
        drive.endPwm = drive.startPwm;
        schedule__(channels__[channel - 1], -1, drive);
        return true;
    }
    n.clear();
    if (numbersAfter(command, "ruvo train dir ", n)) {
        if ((n.size() != 1 && n.size() != 2) || !within(n[0], 0, 1) || (n.size() == 2 && !within(n[1], 1, CHANNELS))) {
            return false;
        }
        const int channel = n.size() == 2 ? static_cast<int>(n[1]) : 1;
        // The polarity turns at once; the PWM stays as it is now.
        drive_t drive;
        drive.direction = static_cast<int>(n[0]);
        // Freezes a running ramp where it stands: on a ramp from 0 to 1000 in 10 steps (500 ms), a
        // turn after 250 ms holds 500.
        drive.startPwm = level__(channels__[channel - 1]);
        drive.endPwm = drive.startPwm;
        schedule__(channels__[channel - 1], -1, drive);
        return true;
    }
    return false;
}

bool CChainTrainBrick::takeDecoderLine__(const std::string& command)
{
    std::vector<long> n;
    if (numbersAfter(command, "digi remove ", n)) {
        // The slot must fit the single byte that carries it in the answer; the other two numbers
        // are not looked at.
        if (n.size() != 3 || !within(n[0], 0, 255)) {
            return false;
        }
        // Erasing an empty slot changes nothing, and the remove is answered as done all the same.
        decoders__.erase(static_cast<int>(n[0]));
        answerDecoder__(REASON_REMOVE_DONE, static_cast<int>(n[0]));
        return true;
    }
    for (const char* word : PROTOCOL_WORDS) {
        n.clear();
        // Address, speed steps, slot, stop and start.
        if (!numbersAfter(command, std::string("digi add ") + word + " ", n)) {
            continue;
        }
        if (n.size() != 5 || !within(n[2], 0, 255)) {
            return false;
        }
        const int slot = static_cast<int>(n[2]);
        // A set refusal wins over the check for missing speed steps and leaves the slot's present
        // decoder in place.
        if (addRefusal__ != 0) {
            answerDecoder__(static_cast<uint8_t>(addRefusal__), slot);
            return true;
        }
        // A DCC decoder's step mode comes from the add alone.
        if (word == std::string("dcc") && n[1] == 0) {
            answerDecoder__(REASON_ADD_NO_SPEED_STEPS, slot);
            return true;
        }
        decoder_t decoder;
        decoder.address = static_cast<int>(n[0]);
        step_mode_t mode = DCC_128_STEPS;
        for (const step_mode_t& known : STEP_MODES) {
            // Compared as std::string, because comparing the two char pointers would compare
            // addresses and not text. "digi add dcc 3 28 5 0 0" finds the 28-step row and puts
            // address 3 into slot 5 with stop step 0 and highest step 28.
            if (word == std::string(known.protocol) && (known.speedSteps == -1 || n[1] == known.speedSteps)) {
                mode = known;
            }
        }
        decoder.stopStep = mode.stopStep;
        decoder.highestStep = mode.highestStep;
        // Replaces any decoder in the slot together with its drive, so the new one begins at step
        // 0, direction 0 and no functions.
        decoders__[slot] = decoder;
        answerDecoder__(REASON_ADD_DONE, slot);
        return true;
    }
    return false;
}

bool CChainTrainBrick::takeEmergencyLine__(const std::string& command)
{
    if (command == "emergency off") {
        emergency__ = false;
        return true;
    }
    if (command != "emergency on") {
        return false;
    }
    emergency__ = true;
    // The decoders' drives are overwritten, waiting ones included, while direction and functions
    // in force are kept. "emergency off" therefore brings no speed back. The channels' drives are
    // not touched: pwm() only masks them, and their ramps run on underneath.
    for (std::pair<const int, decoder_t>& held : decoders__) {
        drive_t standing = inForce__(held.second.drive);
        standing.startPwm = 0;
        standing.endPwm = 0;
        standing.steps = 0;
        standing.kickPwm = 0;
        schedule__(held.second.drive, -1, standing);
    }
    return true;
}

bool CChainTrainBrick::emergency() const
{
    return emergency__;
}

void CChainTrainBrick::answerDecoder__(uint8_t reason, int slot)
{
    if (!decoderSilent__) {
        reportStatus(protocols::RuvoAppMsg::IT_DECODER_SLOT, protocols::RuvoAppMsg::BRICK,
                     {reason, static_cast<uint8_t>(slot)});
    }
}

void CChainTrainBrick::silenceDecoderAnswers(bool silent)
{
    decoderSilent__ = silent;
}

void CChainTrainBrick::stayAnalogue(bool analogue)
{
    stayAnalogue__ = analogue;
}

bool CChainTrainBrick::takeDecoderDriveLine__(const std::string& command)
{
    std::vector<long> n;
    const char* const prefixes[] = {"digi dirSpd ", "digi chgDirMM1 ", "digi fnc "};
    const size_t sizes[] = {7, 3, 4};
    for (size_t kind = 0; kind < 3; ++kind) {
        n.clear();
        if (!numbersAfter(command, prefixes[kind], n)) {
            continue;
        }
        // n[0] is the slot and n[2] the start stamp for all three kinds. Unlike "ruvo train
        // chgDirPwm", -1 is out of range here.
        if (n.size() != sizes[kind] || !within(n[2], 0, TIMESTAMPS - 1)) {
            return false;
        }
        decoder_t* decoder = decoder__(static_cast<int>(n[0]));
        if (decoder == nullptr) {
            // A decoder the brick does not hold: taken, and nothing driven.
            return true;
        }
        // A decoder has room for one waiting drive, so a new line builds on the waiting one
        // instead of losing it. If "digi dirSpd" to step 60 waits for its stamp and "digi fnc"
        // follows, the merged drive keeps step 60, adds the functions and starts at the stamp of
        // the second line.
        drive_t drive = decoder->drive.hasPending ? decoder->drive.pending : inForce__(decoder->drive);
        if (!decoder->drive.hasPending) {
            // The speed reached so far holds on.
            drive.startPwm = level__(decoder->drive);
            drive.endPwm = drive.startPwm;
            drive.steps = 0;
        }
        if (kind == 0) {
            if (!within(n[3], 0, 1) || !within(n[4], 0, 127) || !within(n[5], 0, 127) || !within(n[6], 0, 0xFFFF)) {
                return false;
            }
            drive.direction = static_cast<int>(n[3]);
            drive.startPwm = static_cast<int>(n[4]);
            drive.endPwm = static_cast<int>(n[5]);
            drive.steps = static_cast<int>(n[6]);
        } else if (kind == 1) {
            // Turns relative to the drive built on, so two turns that are both still waiting
            // cancel each other.
            drive.direction = 1 - drive.direction;
        } else {
            // The number replaces all function bits; it is not merged with the earlier ones.
            drive.functions = n[3];
        }
        schedule__(decoder->drive, static_cast<int>(n[2]), drive);
        return true;
    }
    return false;
}

CChainTrainBrick::decoder_t* CChainTrainBrick::decoder__(int slot)
{
    // The pointer goes into the map's own entry, so changes through it reach the held decoder. It
    // lasts until the slot is removed.
    std::map<int, decoder_t>::iterator held = decoders__.find(slot);
    return held == decoders__.end() ? nullptr : &held->second;
}

int CChainTrainBrick::decoderAddress(int slot)
{
    decoder_t* decoder = decoder__(slot);
    return decoder == nullptr ? -1 : decoder->address;
}

int CChainTrainBrick::decoderSpeedStep(int slot)
{
    decoder_t* decoder = decoder__(slot);
    return decoder == nullptr ? 0 : level__(decoder->drive);
}

int CChainTrainBrick::decoderDirection(int slot)
{
    decoder_t* decoder = decoder__(slot);
    return decoder == nullptr ? 0 : inForce__(decoder->drive).direction;
}

int CChainTrainBrick::decoderPwm(int slot)
{
    decoder_t* decoder = decoder__(slot);
    if (decoder == nullptr || emergency__) {
        return 0;
    }
    const int step = level__(decoder->drive);
    if (step <= decoder->stopStep) {
        return 0;
    }
    // A step above the mode's highest counts as the highest. With 128 steps, step 64 gives 1000 *
    // 63 / 126 = 500; multiplying first keeps the integer division from cutting the share to 0.
    const int above = std::min(step, decoder->highestStep) - decoder->stopStep;
    return PWM_MAX * above / (decoder->highestStep - decoder->stopStep);
}

long CChainTrainBrick::decoderFunctions(int slot)
{
    decoder_t* decoder = decoder__(slot);
    return decoder == nullptr ? 0 : inForce__(decoder->drive).functions;
}

void CChainTrainBrick::refuseDecoderAdds(int reason)
{
    addRefusal__ = reason;
}

void CChainTrainBrick::schedule__(channel_t& state, int stamp, const drive_t& drive)
{
    // Moves a drive that is already due into force before its place is overwritten; otherwise the
    // channel would run an outdated drive until the new one starts.
    inForce__(state);
    state.pending = drive;
    state.hasPending = true;
    // A stamp of -1 skips the lateness check, so it is never counted as late. It and a late stamp
    // both wait 0 ns and come into force at the next reading.
    const uint64_t until =
        stamp >= 0 && !countedLate__(stamp) ? hardware::CSimulatedPruDriver::getInstance()->nsUntil(stamp) : 0;
    // Read after the time base: a pause between the two readings makes the
    // line start late by it, never early.
    state.pending.startNs = clock().nanoseconds() + until;
}

bool CChainTrainBrick::countedLate__(int stamp)
{
    // A stamp less than half a cycle behind has passed: its line runs now
    // rather than a whole cycle (5 s) later, and is counted, since the
    // controller sent it too late.
    const int shown = timeStamp();
    // Distance forward around the 999-stamp cycle; adding TIMESTAMPS keeps the remainder from
    // going negative. At stamp 990, stamp 5 is 14 ticks ahead and in time. At stamp 100, stamp 90
    // comes out as 989 ahead, beyond half of 999, and counts as 10 late.
    const int ticksAhead = shown < 0 ? -1 : (stamp - shown + TIMESTAMPS) % TIMESTAMPS;
    if (ticksAhead >= 0 && ticksAhead <= TIMESTAMPS / 2) {
        return false;
    }
    // While the time base does not run there is no distance to measure, so a whole cycle is
    // entered.
    const int late = shown < 0 ? TIMESTAMPS : TIMESTAMPS - ticksAhead;
    ++lateLines__;
    mostLateTicks__ = std::max(mostLateTicks__, late);
    tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                         "simulated brick %s: a line for stamp %d came at stamp %d, %d ticks late",
                                         description().serial.c_str(), stamp, shown, late);
    return true;
}

// Reading changes the state here, so code that needs the current drive must come through this
// function and not read state.current. startNs stays the planned start, so a ramp first read late
// is still at its right place.
const CChainTrainBrick::drive_t& CChainTrainBrick::inForce__(channel_t& state)
{
    if (state.hasPending && clock().nanoseconds() >= state.pending.startNs) {
        state.current = state.pending;
        state.hasPending = false;
    }
    return state.current;
}

int CChainTrainBrick::level__(channel_t& state)
{
    const drive_t& drive = inForce__(state);
    // Read after inForce__, so the clock has reached the drive's start and the unsigned difference
    // does not wrap.
    const uint64_t elapsed = clock().nanoseconds() - drive.startNs;
    // The kick replaces the ramp for the first 50 ms, even in a drive without steps.
    if (drive.kickPwm > 0 && elapsed < NS_PER_RAMP_STEP) {
        return drive.kickPwm;
    }
    const uint64_t length = static_cast<uint64_t>(drive.steps) * NS_PER_RAMP_STEP;
    // Also catches a drive with no steps, whose length is 0, before the division below.
    if (elapsed >= length) {
        return drive.endPwm;
    }
    // From 200 to 600 in 4 steps (200 ms), 150 ms give 200 + 400 * 0.75 = 500. The level moves
    // evenly, not in stairs. Using double keeps a falling ramp's negative difference from turning
    // into a huge unsigned number.
    return drive.startPwm +
           static_cast<int>((drive.endPwm - drive.startPwm) * static_cast<double>(elapsed) / static_cast<double>(length));
}

int CChainTrainBrick::pwm(int channel)
{
    return within(channel, 1, CHANNELS) && !emergency__ ? level__(channels__[channel - 1]) : 0;
}

int CChainTrainBrick::direction(int channel)
{
    if (!within(channel, 1, CHANNELS)) {
        return 0;
    }
    // In AC sync both channels share the polarity given by the pulse count: after 3 changes it is
    // 1. The direction of the channel's own drive is kept and shows again outside AC sync.
    return inAcSync() ? acDirectionChanges__ % 2 : inForce__(channels__[channel - 1]).direction;
}

int CChainTrainBrick::acDirectionChanges() const
{
    return acDirectionChanges__;
}

bool CChainTrainBrick::inAcSync() const
{
    return systemMode() == AC_SYNC_STATE;
}

bool CChainTrainBrick::takeAcDirectionLine__(const std::string& command)
{
    // Outside AC sync the brick emits no switching pulse: the line is one of
    // another mode.
    if (command != "ruvo train chgDirAC" || systemMode() != AC_SYNC_STATE) {
        return false;
    }
    // The count runs on across mode changes, as nothing here resets it.
    ++acDirectionChanges__;
    reportStatus(protocols::RuvoAppMsg::IT_AC_DIRECTION_CHANGE, protocols::RuvoAppMsg::BRICK, {});
    return true;
}

} // namespace simulation
} // namespace norvane
