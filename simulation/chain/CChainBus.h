#ifndef NORVANE_SIMULATION_CHAIN_CCHAINBUS_H
#define NORVANE_SIMULATION_CHAIN_CCHAINBUS_H

#include <vector>

#include "simulation/CSimulatedBus.h"
#include "simulation/chain/CChainDevice.h"

namespace norvane {
namespace simulation {

// The simulated bus of a chain: after every transfer it lets the chain's
// devices finish an address change whose acknowledgement has gone out.
class CChainBus : public CSimulatedBus {
public:
    CChainBus();
    virtual ~CChainBus();

    // Attaches the device to the bus and settles it after every transfer.
    void attachChainDevice(const std::shared_ptr<CChainDevice>& device);

    int send(const char* data, int length) override;
    int receive(char* buffer, int size) override;

private:
    void settle__();

    std::vector<std::shared_ptr<CChainDevice>> chainDevices__;
};

} // namespace simulation
} // namespace norvane

#endif
