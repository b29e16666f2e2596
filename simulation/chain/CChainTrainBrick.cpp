#include "simulation/chain/CChainTrainBrick.h"

#include <sstream>
#include <vector>

namespace norvane {
namespace simulation {

namespace {

const int PWM_MAX = 1000;

// The sub-modes, with the brick state each one runs in.
struct submode_t {
    const char* line;
    int state;
};
const submode_t SUBMODES[] = {{"ruvo submode dc", 4}, {"ruvo submode acSync", 7}, {"ruvo submode digi", 8}};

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
    : CChainBrick(description, clock), detected__{0, 0}
{
}

CChainTrainBrick::~CChainTrainBrick() {}

int CChainTrainBrick::timeStamp()
{
    return static_cast<int>((clock().nanoseconds() / NS_PER_TIMESTAMP) % TIMESTAMPS);
}

void CChainTrainBrick::onAsciiCommand(const std::string& command)
{
    if (!takeDriveLine__(command) && !takeStateLine__(command)) {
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
            reportStatus(protocols::RuvoAppMsg::IT_STATE_CHANGED, protocols::RuvoAppMsg::BRICK,
                         {static_cast<uint8_t>(submode.state)});
            return true;
        }
    }
    if (command == "occ det ?") {
        for (int channel = 1; channel <= CHANNELS; ++channel) {
            reportDetected__(channel, timeStamp());
        }
        return true;
    }
    return false;
}

void CChainTrainBrick::detect(int channel, int state, int timeStamp)
{
    if (!within(channel, 1, CHANNELS) || detected__[channel - 1] == state) {
        return;
    }
    detected__[channel - 1] = state;
    reportDetected__(channel, timeStamp);
}

void CChainTrainBrick::reportDetected__(int channel, int timeStamp)
{
    reportOccupancy(channel == 2 ? protocols::RuvoAppMsg::CA02 : protocols::RuvoAppMsg::CA01, detected__[channel - 1],
                    timeStamp);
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
    n.clear();
    if (numbersAfter(command, "ruvo train dir ", n)) {
        if ((n.size() != 1 && n.size() != 2) || !within(n[0], 0, 1) || (n.size() == 2 && !within(n[1], 1, CHANNELS))) {
            return false;
        }
        const int channel = n.size() == 2 ? static_cast<int>(n[1]) : 1;
        // The polarity turns at once; the PWM stays as it is now.
        drive_t drive;
        drive.direction = static_cast<int>(n[0]);
        drive.startPwm = pwm(channel);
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
