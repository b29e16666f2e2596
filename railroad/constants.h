#ifndef NORVANE_RAILROAD_CONSTANTS_H
#define NORVANE_RAILROAD_CONSTANTS_H

namespace norvane {
namespace railroadcontrol {

// Locomotive decoder addresses.
const int MIN_BASE_ADDR_DCC = 1;
const int MAX_BASE_ADDR_DCC = 127;
const int MIN_EXT_ADDR_DCC = 0;
const int MAX_EXT_ADDR_DCC = 10239;
// An extended address in its 16-bit form: 0xC000 + address.
const int MIN_EXT_ADDR_DCC_16BIT_FORMAT = 49152;
const int MAX_EXT_ADDR_DCC_16BIT_FORMAT = 59391;
const int MIN_ADDR_MM = 1;
const int MAX_ADDR_MM = 80;

// Accessory decoder addresses: groups of four outputs.
const int MAX_ACC_GRP_ADDR_DCC = 511;
const int MAX_ACC_SINGLE_ADDR_DCC = 2044;
const int MAX_ACC_GRP_ADDR_MM = 80;
const int MAX_ACC_SINGLE_ADDR_MM = 320;
const int MIN_ACC_GRP_ADDR = 1;
const int MIN_ACC_SINGLE_ADDR = 1;

const int PWM_MIN_VALUE = 0;
const int PWM_MAX_VALUE = 1000;

} // namespace railroadcontrol
} // namespace norvane

#endif
