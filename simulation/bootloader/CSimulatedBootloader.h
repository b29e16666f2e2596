#ifndef NORVANE_SIMULATION_BOOTLOADER_CSIMULATEDBOOTLOADER_H
#define NORVANE_SIMULATION_BOOTLOADER_CSIMULATEDBOOTLOADER_H

#include <memory>

#include "simulation/CSimulatedDevice.h"
#include "simulation/bootloader/CBootloaderModel.h"

namespace norvane {
namespace simulation {

// A device in its bootloader on the simulated bus: bootloader messages
// arrive in binary service messages and the model's replies go back in
// them. An address change is acknowledged and answered at the old address;
// the device moves when `moveToRequestedAddress` is called, which stands for
// the moment its firmware takes the new address once the reply is fetched.
class CSimulatedBootloader : public CSimulatedDevice {
public:
    CSimulatedBootloader(int address, std::shared_ptr<tools::IMonotonicClock> clock);
    CSimulatedBootloader(int address, std::shared_ptr<tools::IMonotonicClock> clock,
                         const CBootloaderModel::identity_t& identity);

    CBootloaderModel& model();
    // Sends the identification a bootloader sends unasked after a reset.
    void announce();
    // Takes the address of a pending address change; false when none is pending.
    bool moveToRequestedAddress();

protected:
    void onApplicationMessage(protocols::IApplicationMsg& msg) override;

private:
    void queueBlock__(const std::vector<uint8_t>& block);

    CBootloaderModel model__;
};

} // namespace simulation
} // namespace norvane

#endif
