#ifndef NORVANE_SIMULATION_CHAIN_CCHAINDEVICE_H
#define NORVANE_SIMULATION_CHAIN_CCHAINDEVICE_H

#include <memory>
#include <string>

#include "simulation/CSimulatedBrick.h"

namespace norvane {
namespace simulation {

// A base or brick of the chain: it comes up at its unaddressed address when
// powered, announces itself, and moves to another address on
// "i2cHost set <n>" followed by "i2cHost rst". A move takes effect once the
// controller has read the acknowledgement of the command that caused it,
// as the device restarts only after it has answered.
class CChainDevice : public CSimulatedBrick {
public:
    CChainDevice(int unaddressed, std::shared_ptr<tools::IMonotonicClock> clock, const identity_t& identity);
    virtual ~CChainDevice();

    // Power (or reset release) on: on the bus at the unaddressed address,
    // announcing itself. Off: gone from the bus.
    void powerOn();
    void powerOff();
    bool powered() const;
    int unaddressed() const;

    // Applies a pending move once its acknowledgement has gone out; the
    // chain's bus calls it after every transfer.
    void settle();

protected:
    // The identity of a chain device of the given hardware type, subtype
    // and firmware version.
    static identity_t identityOf_(int hwType, int subtype, int firmware);

    // What the device sends once it has come up (at `address()`).
    virtual void announce_();
    // Restarts at `address` after the current acknowledgement; with
    // `afterReplies` only once the replies it has queued have been read, as
    // a bootloader answers an address change or a reset before it restarts.
    void restartAt_(int address, bool afterReplies = false);

    void onAsciiCommand(const std::string& command) override;

private:
    int unaddressed__;
    bool powered__;
    int requestedAddress__;
    bool movePending__;
    int moveTarget__;
    int acknowledgementsAtMove__;
    bool moveAfterReplies__;
};

} // namespace simulation
} // namespace norvane

#endif
