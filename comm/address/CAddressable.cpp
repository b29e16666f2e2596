/*
 * Builds the address a derived class carries from its board serial and manager id.
 */
#include "comm/address/CAddressable.h"

namespace norvane {
namespace railroadcontrol {

CAddressable::CAddressable(hardware::Serial serial, uint8_t responsible) : address_(serial, responsible) {}

CAddressable::~CAddressable() {}

} // namespace railroadcontrol
} // namespace norvane
