#include "simulation/chain/CChainTrainBrick.h"

#include <sstream>
#include <vector>

namespace norvane {
namespace simulation {

namespace {

const int PWM_MAX = 1000;
const int SYSTEM_MODE_DIGITAL = 8;

// Whole numbers separated by blanks after `prefix`; false when the line does
// not start with it or holds anything else.
bool numbersAfter(const std::string& line, const std::string& prefix, std::vector<long>& numbers)
{
    if (line.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    std::istringstream rest(line.substr(prefix.size()));
    long number = 0;
    while (rest >> number) {
        numbers.push_back(number);
    }
    return rest.eof();
}

bool within(long value, long lowest, long highest)
{
    return value >= lowest && value <= highest;
}

} // namespace

CChainTrainBrick::CChainTrainBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock)
    : CChainBrick(description, clock)
{
}

CChainTrainBrick::~CChainTrainBrick() {}

int CChainTrainBrick::timeStamp()
{
    return static_cast<int>((clock().nanoseconds() / NS_PER_TIMESTAMP) % TIMESTAMPS);
}

void CChainTrainBrick::onAsciiCommand(const std::string& command)
{
    std::vector<CProgrammingDecoder::reply_t> replies;
    if (command == "ruvo submode digi") {
        CChainDevice::onAsciiCommand(command);
        enterSystemMode_(SYSTEM_MODE_DIGITAL);
        return;
    }
    if (decoder__.answer(command, replies)) {
        CChainDevice::onAsciiCommand(command);
        for (const CProgrammingDecoder::reply_t& reply : replies) {
            reportStatus(reply.type, protocols::RuvoAppMsg::BRICK, reply.data);
        }
        return;
    }
    if (!takeDriveLine__(command)) {
        CChainBrick::onAsciiCommand(command);
        return;
    }
    // Recorded like every other line it takes.
    CChainDevice::onAsciiCommand(command);
}

CProgrammingDecoder& CChainTrainBrick::decoder()
{
    return decoder__;
}

bool CChainTrainBrick::takeDriveLine__(const std::string& command)
{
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
        schedule__(n.size() == 7 ? static_cast<int>(n[6]) : 1, static_cast<int>(n[0]), drive);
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
        drive.direction = inForce__(channel).direction;
        drive.startPwm = static_cast<int>(n[0]);
        drive.endPwm = drive.startPwm;
        schedule__(channel, -1, drive);
        return true;
    }
    return false;
}

void CChainTrainBrick::schedule__(int channel, int stamp, const drive_t& drive)
{
    const uint64_t now = clock().nanoseconds();
    inForce__(channel);
    channel_t& state = channels__[channel - 1];
    state.pending = drive;
    state.pending.startNs = now;
    if (stamp >= 0) {
        // The next moment the time base shows the stamp.
        const uint64_t ticksAhead = static_cast<uint64_t>((stamp - timeStamp() + TIMESTAMPS) % TIMESTAMPS);
        state.pending.startNs = (now / NS_PER_TIMESTAMP + ticksAhead) * NS_PER_TIMESTAMP;
        if (state.pending.startNs < now) {
            state.pending.startNs = now;
        }
    }
    state.hasPending = true;
}

const CChainTrainBrick::drive_t& CChainTrainBrick::inForce__(int channel)
{
    channel_t& state = channels__[channel - 1];
    if (state.hasPending && clock().nanoseconds() >= state.pending.startNs) {
        state.current = state.pending;
        state.hasPending = false;
    }
    return state.current;
}

int CChainTrainBrick::pwm(int channel)
{
    if (!within(channel, 1, CHANNELS)) {
        return 0;
    }
    const drive_t& drive = inForce__(channel);
    const uint64_t elapsed = clock().nanoseconds() - drive.startNs;
    if (drive.kickPwm > 0 && elapsed < NS_PER_RAMP_STEP) {
        return drive.kickPwm;
    }
    const uint64_t length = static_cast<uint64_t>(drive.steps) * NS_PER_RAMP_STEP;
    if (elapsed >= length) {
        return drive.endPwm;
    }
    return drive.startPwm +
           static_cast<int>((drive.endPwm - drive.startPwm) * static_cast<double>(elapsed) / static_cast<double>(length));
}

int CChainTrainBrick::direction(int channel)
{
    return within(channel, 1, CHANNELS) ? inForce__(channel).direction : 0;
}

} // namespace simulation
} // namespace norvane
