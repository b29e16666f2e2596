/*
 * Extends each send and receive of the simulated bus with a settling step, run in the caller's
 * thread before the transfer's result is returned.
 */
#include "simulation/chain/CChainBus.h"

namespace norvane {
namespace simulation {

CChainBus::CChainBus() {}

CChainBus::~CChainBus() {}

void CChainBus::attachChainDevice(const std::shared_ptr<CChainDevice>& device)
{
    attach(device);
    chainDevices__.push_back(device);
}

void CChainBus::setAfterTransfer(const std::function<void()>& step)
{
    afterTransfer__ = step;
}

int CChainBus::send(const char* data, int length)
{
    int result = CSimulatedBus::send(data, length);
    settle__();
    return result;
}

int CChainBus::receive(char* buffer, int size)
{
    int result = CSimulatedBus::receive(buffer, size);
    settle__();
    return result;
}

// Devices settle first, so the step sees their new addresses. The step must not transfer on this
// bus itself, as that would call it again without end.
void CChainBus::settle__()
{
    for (const std::shared_ptr<CChainDevice>& device : chainDevices__) {
        device->settle();
    }
    if (afterTransfer__) {
        afterTransfer__();
    }
}

} // namespace simulation
} // namespace norvane
