#ifndef NORVANE_SIMULATION_CHAIN_CCHAINBUS_H
#define NORVANE_SIMULATION_CHAIN_CCHAINBUS_H

#include <functional>
#include <vector>

#include "simulation/CSimulatedBus.h"
#include "simulation/chain/CChainDevice.h"

namespace norvane {
namespace simulation {

// The simulated bus of a chain: after every transfer it lets the chain's
// devices finish an address change whose acknowledgement has gone out, and
// then lets the world around the devices move on, so that the world moves
// whenever the controller talks to the bus, without a thread of its own.
class CChainBus : public CSimulatedBus {
public:
    CChainBus();
    virtual ~CChainBus();

    // Attaches the device to the bus and settles it after every transfer.
    void attachChainDevice(const std::shared_ptr<CChainDevice>& device);

    // Runs `step` after every transfer from now on; an empty one stops that.
    void setAfterTransfer(const std::function<void()>& step);

    int send(const char* data, int length) override;
    int receive(char* buffer, int size) override;

private:
    void settle__();

    std::vector<std::shared_ptr<CChainDevice>> chainDevices__;
    std::function<void()> afterTransfer__;
};

} // namespace simulation
} // namespace norvane

#endif
