#ifndef NORVANE_SYSTEM_INTERFACES_I2C_CI2CADDRESS_H
#define NORVANE_SYSTEM_INTERFACES_I2C_CI2CADDRESS_H

#include "system/interfaces/IHardwareAddr.h"

namespace norvane {
namespace interfaces {

// The address of a device on an I2C bus: 0 to 127, or 255 for no particular
// device. Validity is only tested, never enforced.
class CI2cAddress : public IHardwareAddr {
public:
    CI2cAddress();
    explicit CI2cAddress(long address);
    virtual ~CI2cAddress();

    interface_type_t type() override;

    long i2c() const;
    int set(long address);
    // Copies the address of another I2C address; -1 for any other kind.
    int set(IHardwareAddr* other);

    bool isValid() const;
    static bool isValid(int address);
    static bool isValid(long address);

private:
    int address__;
};

} // namespace interfaces
} // namespace norvane

#endif
