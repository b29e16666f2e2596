#ifndef NORVANE_TOOLS_CRC_CCRC8CALCULATOR_H
#define NORVANE_TOOLS_CRC_CCRC8CALCULATOR_H

#include <array>
#include <cstdint>

#define CRC8_INIT_VALUE 0xFF
#define CRC8_XOR_VALUE 0xFF

namespace norvane {
namespace common {
namespace crc {

// 8-bit CRC of the device bus packet headers: polynomial 0x31 processed least
// significant bit first, start 0xFF. The running register stays
// uncomplemented; the returned checksum is its complement.
class CCrc8Calculator {
public:
    CCrc8Calculator();
    virtual ~CCrc8Calculator();

    // At most 255 bytes per call; longer input is chained through `crc`.
    // With a null `crc` the checksum of this one buffer is computed from the
    // start value; otherwise the register continues from `*crc` and is stored
    // back there.
    uint8_t calculate(const uint8_t* dat, uint8_t len, uint8_t* crc = nullptr) const;

private:
    const std::array<uint8_t, 256> g_crc8LUT__;
};

} // namespace crc
} // namespace common
} // namespace norvane

#endif
