/*
 * Gives a chain device its power state and its delayed address moves. restartAt_() only notes a
 * move; settle(), called after each bus transfer, carries it out once the count of sent
 * acknowledgements has risen. powerOn() and settle() both end in the virtual announce_(), so a
 * subclass decides what the device sends when it comes up.
 */
#include "simulation/chain/CChainDevice.h"

#include <sstream>

namespace norvane {
namespace simulation {

namespace {
// Lies outside the accepted range of 0 to 127, so 0 can still be requested.
const int NO_ADDRESS = -1;
const int HIGHEST_DEVICE_ADDRESS = 127;
} // namespace

CSimulatedBrick::identity_t CChainDevice::identityOf_(int hwType, int subtype, int firmware)
{
    identity_t identity;
    identity.hwType = hwType;
    identity.hwSubtype = subtype;
    identity.firmwareVersion = firmware;
    return identity;
}

CChainDevice::CChainDevice(int unaddressed, std::shared_ptr<tools::IMonotonicClock> clock, const identity_t& identity)
    : CSimulatedBrick(unaddressed, clock, identity),
      unaddressed__(unaddressed),
      powered__(false),
      requestedAddress__(NO_ADDRESS),
      movePending__(false),
      moveTarget__(NO_ADDRESS),
      acknowledgementsAtMove__(0),
      moveAfterReplies__(false)
{
    setPresent(false);
}

CChainDevice::~CChainDevice() {}

// The address is set before announce_(), which reads it. An earlier move is dropped, or settle()
// would carry it into the new run.
void CChainDevice::powerOn()
{
    port().discardOutgoing();
    setAddress(unaddressed__);
    setPresent(true);
    powered__ = true;
    movePending__ = false;
    requestedAddress__ = NO_ADDRESS;
    announce_();
}

void CChainDevice::powerOff()
{
    port().discardOutgoing();
    setPresent(false);
    powered__ = false;
    movePending__ = false;
}

bool CChainDevice::powered() const
{
    return powered__;
}

int CChainDevice::unaddressed() const
{
    return unaddressed__;
}

void CChainDevice::announce_()
{
    if (address() == unaddressed__) {
        announceInitInfo();
    }
}

void CChainDevice::restartAt_(int address, bool afterReplies)
{
    movePending__ = true;
    moveAfterReplies__ = afterReplies;
    moveTarget__ = address;
    acknowledgementsAtMove__ = port().statistics().acknowledgementsSent;
}

// If restartAt_() noted 5 acknowledgements, the move waits for the sixth and, with
// moveAfterReplies__ set, also until no reply is waiting.
void CChainDevice::settle()
{
    if (!movePending__ || port().statistics().acknowledgementsSent <= acknowledgementsAtMove__ ||
        (moveAfterReplies__ && port().waiting() != 0)) {
        return;
    }
    movePending__ = false;
    setAddress(moveTarget__);
    announce_();
}

void CChainDevice::onAsciiCommand(const std::string& command)
{
    std::istringstream words(command);
    std::string first;
    std::string option;
    words >> first >> option;
    if (first != "i2cHost") {
        CSimulatedBrick::onAsciiCommand(command);
        return;
    }
    if (option == "set") {
        int address = NO_ADDRESS;
        // An address out of range, such as 200, leaves an earlier request standing.
        if (words >> address && address >= 0 && address <= HIGHEST_DEVICE_ADDRESS) {
            requestedAddress__ = address;
        }
    } else if (option == "rst" && requestedAddress__ != NO_ADDRESS) {
        restartAt_(requestedAddress__);
        // The request is used up, so another "rst" needs a new "set" first.
        requestedAddress__ = NO_ADDRESS;
    }
}

} // namespace simulation
} // namespace norvane
