/*
 * Models a multiplexer brick as one track driver that is switched to one channel at a time. Lines
 * for the box are tried first in takeBoxLine__(), and the rest go to CChainTrainBrick. pwm() and
 * direction() read channel 1 of the base class and show it on the active channel while the system
 * mode is a driving one.
 */
#include "simulation/chain/CChainMuxBrick.h"

#include <vector>

namespace norvane {
namespace simulation {

namespace {

// The brick states it drives its channel in, and the one it watches in.
const int DC_STATE = 4;
const int DIGITAL_STATE = 8;
const int DETECTION_STATE = 0;
const uint8_t RELAY_TOGGLED = 1;

} // namespace

CChainMuxBrick::CChainMuxBrick(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock)
    : CChainTrainBrick(description, clock, MUX_CHANNELS), active__(0), relay__(0)
{
}

CChainMuxBrick::~CChainMuxBrick() {}

int CChainMuxBrick::activeChannel() const
{
    return active__;
}

int CChainMuxBrick::relay() const
{
    return relay__;
}

bool CChainMuxBrick::driving__() const
{
    return systemMode() == DC_STATE || systemMode() == DIGITAL_STATE;
}

// Channel 0 is refused explicitly, since active__ is 0 while no channel is selected. A selection
// survives a change to a mode that does not drive, but feeds nothing until the brick drives again.
bool CChainMuxBrick::feeds(int channel)
{
    return channel != 0 && channel == active__ && driving__();
}

int CChainMuxBrick::pwm(int channel)
{
    // The one driver's output, on the channel switched to it.
    return feeds(channel) && systemMode() == DC_STATE ? CChainTrainBrick::pwm(1) : 0;
}

// Also passed on in state 8, where pwm() gives 0.
int CChainMuxBrick::direction(int channel)
{
    return feeds(channel) ? CChainTrainBrick::direction(1) : 0;
}

void CChainMuxBrick::onAsciiCommand(const std::string& command)
{
    // In its bootloader the brick runs no application to take the line.
    if (!bootloader().applicationRunning() || !takeBoxLine__(command)) {
        CChainTrainBrick::onAsciiCommand(command);
    }
}

// True means the line was recognised, even if it was refused, so the caller does not pass it on a
// second time.
bool CChainMuxBrick::takeBoxLine__(const std::string& command)
{
    std::vector<long> n;
    if (command == "ruvo submode detect") {
        CChainDevice::onAsciiCommand(command);
        // Detection has no brick state of its own: no report.
        active__ = 0;
        setSystemMode_(DETECTION_STATE);
        return true;
    }
    if (numbersAfter_(command, "box emc ", n)) {
        CChainDevice::onAsciiCommand(command);
        // In state 4, "box emc 3" selects channel 3; in state 0 the same line is counted as
        // ignored and the old selection stays.
        if (n.size() != 1 || n[0] < 1 || n[0] > MUX_CHANNELS || !driving__()) {
            ignoreOutOfMode_(command);
            return true;
        }
        active__ = static_cast<int>(n[0]);
        reportStatus(protocols::RuvoAppMsg::IT_MUX_ACTIVE_CHANNEL, protocols::RuvoAppMsg::BRICK,
                     {static_cast<uint8_t>(active__)});
        return true;
    }
    n.clear();
    if (numbersAfter_(command, "box smr ", n)) {
        CChainDevice::onAsciiCommand(command);
        if (n.size() == 1 && (n[0] == 0 || n[0] == 1)) {
            relay__ = static_cast<int>(n[0]);
        }
        return true;
    }
    n.clear();
    if (numbersAfter_(command, "box msrec ", n)) {
        CChainDevice::onAsciiCommand(command);
        // With channel 3 active, "box msrec 1 3" sets the relay to 1 and reports it, while another
        // channel number is ignored. The check for 0 stops "box msrec 1 0" from matching when no
        // channel is selected.
        if (n.size() != 2 || n[0] != 1 || n[1] != active__ || active__ == 0) {
            ignoreOutOfMode_(command);
            return true;
        }
        relay__ = 1;
        reportStatus(protocols::RuvoAppMsg::IT_MUX_RELAIS_TOGGLE, protocols::RuvoAppMsg::BRICK, {RELAY_TOGGLED});
        return true;
    }
    return false;
}

} // namespace simulation
} // namespace norvane
