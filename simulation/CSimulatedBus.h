#ifndef NORVANE_SIMULATION_CSIMULATEDBUS_H
#define NORVANE_SIMULATION_CSIMULATEDBUS_H

#include <cstdint>
#include <memory>
#include <vector>

#include "simulation/CSimulatedDevice.h"
#include "system/interfaces/CInterface.h"

namespace norvane {
namespace simulation {

// An I2C bus in the process: the channel below the bus endpoint on a machine
// without the board. Each transfer goes to the present device that answers
// on the selected address; a transfer to an address nobody answers fails as
// a real bus does when no device acknowledges. Address 0 (general call)
// reaches every present device and is answered by none.
class CSimulatedBus : public interfaces::CInterface {
public:
    // Transfers and bytes since the last reset, for measurements.
    struct statistics_t {
        long writes = 0;
        long reads = 0;
        long bytesWritten = 0;
        long bytesRead = 0;
    };

    // One transfer as it went over the bus.
    struct transfer_t {
        bool write;
        long address;
        std::vector<uint8_t> bytes;
    };

    CSimulatedBus();
    virtual ~CSimulatedBus();

    // The bus shares the devices with whoever else holds them.
    void attach(std::shared_ptr<CSimulatedDevice> device);
    void detach(const std::shared_ptr<CSimulatedDevice>& device);
    // The first present device on `address`, or null.
    CSimulatedDevice* find(int address) const;

    int open(interfaces::interface_connection_type_t role) override;
    int close() override;
    int connect(interfaces::IHardwareAddr* address) override;
    int disconnect() override;
    int send(const char* data, int length) override;
    int receive(char* buffer, int size) override;
    int broadcast(const char* data, int length) override;

    const statistics_t& statistics() const;
    void resetStatistics();

    // Keeps every transfer from now on, until switched off.
    void setRecording(bool on);
    const std::vector<transfer_t>& transfers() const;
    void clearTransfers();

private:
    std::vector<std::shared_ptr<CSimulatedDevice>> devices__;
    bool open__;
    long selected__;
    statistics_t statistics__;
    bool recording__;
    std::vector<transfer_t> transfers__;

    void record__(bool write, const char* data, int length);
};

} // namespace simulation
} // namespace norvane

#endif
