#ifndef NORVANE_SYSTEM_INTERFACES_I2C_CI2C_H
#define NORVANE_SYSTEM_INTERFACES_I2C_CI2C_H

#include <vector>

#include "system/interfaces/CInterface.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "system/interfaces/i2c/CI2cbus.h"

namespace norvane {
namespace interfaces {

// One I2C bus as a channel: open the bus device, select a device by its
// 7-bit address with connect, then raw transfers with send and receive.
class CI2c : public CInterface {
public:
    // `bus`: "0", "1", "2" or an adapter name; the device is not opened yet.
    explicit CI2c(const char* bus);
    virtual ~CI2c();

    int open(interface_connection_type_t role) override;
    int close() override;
    // -1 for a missing or non-I2C address (the selection stays) and when the
    // bus refuses the address (no transfer runs until the next selection).
    int connect(IHardwareAddr* address) override;
    int disconnect() override;
    int send(const char* data, int count) override;
    int receive(char* buffer, int count) override;
    // Sends to the general call address 0, which stays selected.
    int broadcast(const char* data, int count) override;

    std::vector<long> addresses;

    CI2c(const CI2c&) = delete;
    CI2c& operator=(const CI2c&) = delete;

private:
    CI2cbus* i2cbus__;
    CI2cAddress broadcastAddress__;
};

} // namespace interfaces
} // namespace norvane

#endif
