#ifndef NORVANE_COMM_ADDRESS_CADDRESSABLE_H
#define NORVANE_COMM_ADDRESS_CADDRESSABLE_H

#include <cstdint>

#include "comm/Serial.h"
#include "comm/address/Address.h"

namespace norvane {
namespace railroadcontrol {

// Gives a class a manager address of its own.
class CAddressable {
public:
    CAddressable(hardware::Serial serial, uint8_t responsible);
    virtual ~CAddressable();

protected:
    Address address_;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
