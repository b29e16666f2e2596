#ifndef NORVANE_TOOLS_CRC_CCRC16CALCULATOR_H
#define NORVANE_TOOLS_CRC_CCRC16CALCULATOR_H

#include <array>
#include <cstdint>

#define CRC16_INIT_VALUE 0xFFFF
#define CRC16_XOR_VALUE 0xFFFF

namespace norvane {
namespace common {
namespace crc {

// 16-bit CRC of the device bus data blocks: polynomial 0x1021, most
// significant bit first, start 0xFFFF. The running register stays
// uncomplemented; the returned checksum is its complement.
class CCrc16Calculator {
public:
    CCrc16Calculator();
    virtual ~CCrc16Calculator();

    // With a null `crc` the checksum of this one buffer is computed from the
    // start value; otherwise the register continues from `*crc` and is stored
    // back there, so several buffers can be chained.
    uint16_t calculate(const uint8_t* data, uint32_t dataLen, uint16_t* crc = nullptr) const;

private:
    const std::array<uint16_t, 256> g_crc16LUT__;
};

} // namespace crc
} // namespace common
} // namespace norvane

#endif
