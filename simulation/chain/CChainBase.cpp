/*
 * Turns a base's text commands into power for its bricks and for the next base. "rel" and "io" can
 * each set a flag, are answered, and then try the next base, so the two may come in either order.
 * "rst" acts on the brick of one port, and other commands go on to CChainDevice.
 */
#include "simulation/chain/CChainBase.h"

#include <sstream>

namespace norvane {
namespace simulation {

CChainBase::CChainBase(const description_t& description, std::shared_ptr<tools::IMonotonicClock> clock)
    : CChainDevice(UNADDRESSED, clock, identityOf_(HW_TYPE_BASE, description.subtype, description.firmware)),
      ports__(),
      next__(nullptr),
      relay__(false),
      serviceOutput__(false)
{
}

CChainBase::~CChainBase() {}

void CChainBase::plug(int port, std::shared_ptr<CChainBrick> brick)
{
    if (port >= 1 && port <= PORTS) {
        ports__[static_cast<size_t>(port - 1)] = brick;
    }
}

std::shared_ptr<CChainBrick> CChainBase::brick(int port) const
{
    return (port >= 1 && port <= PORTS) ? ports__[static_cast<size_t>(port - 1)] : nullptr;
}

// A bare pointer that is not owned: the next base must outlive its use here.
void CChainBase::setNext(CChainBase* next)
{
    next__ = next;
}

bool CChainBase::relay() const
{
    return relay__;
}

bool CChainBase::serviceOutput() const
{
    return serviceOutput__;
}

// The powered() check keeps a repeated command from restarting the next base, and switching a flag
// off later does not cut its power.
void CChainBase::powerNext__()
{
    if (relay__ && serviceOutput__ && next__ != nullptr && !next__->powered()) {
        next__->powerOn();
    }
}

void CChainBase::onAsciiCommand(const std::string& command)
{
    std::istringstream words(command);
    std::string verb;
    // -1 stays for a number left out, so "rst 3" touches no brick.
    int first = -1;
    int second = -1;
    words >> verb >> first >> second;
    if (verb == "rel" || verb == "io") {
        if (first == 1) {
            (verb == "rel" ? relay__ : serviceOutput__) = second == 1;
        }
        protocols::CAsciiServiceMsg answer(command + " ok");
        queueReply(answer);
        powerNext__();
    } else if (verb == "rst" && first >= 0 && first < PORTS) {
        // The command counts ports from 0: "rst 0 1" powers the brick plugged into port 1.
        std::shared_ptr<CChainBrick> held = ports__[static_cast<size_t>(first)];
        if (held && second == 1) {
            held->powerOn();
        } else if (held && second == 0) {
            held->powerOff();
        }
    } else {
        CChainDevice::onAsciiCommand(command);
    }
}

} // namespace simulation
} // namespace norvane
