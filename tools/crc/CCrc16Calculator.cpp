/*
 * Computes the checksum a byte at a time through a 256-entry table, which each calculator builds
 * in its constructor and afterwards only reads.
 */
#include "tools/crc/CCrc16Calculator.h"

namespace norvane {
namespace common {
namespace crc {

namespace {

const uint16_t POLYNOMIAL = 0x1021;

std::array<uint16_t, 256> makeTable()
{
    std::array<uint16_t, 256> table{};
    for (unsigned int i = 0; i < table.size(); ++i) {
        // The byte enters at the top because the register shifts left: entry 1 starts as 0x0100,
        // reaches 0x8000 after seven shifts and ends as 0x1021.
        uint16_t reg = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            if ((reg & 0x8000) != 0) {
                reg = static_cast<uint16_t>((reg << 1) ^ POLYNOMIAL);
            } else {
                reg = static_cast<uint16_t>(reg << 1);
            }
        }
        table[i] = reg;
    }
    return table;
}

} // namespace

CCrc16Calculator::CCrc16Calculator() : g_crc16LUT__(makeTable()) {}

CCrc16Calculator::~CCrc16Calculator() = default;

uint16_t CCrc16Calculator::calculate(const uint8_t* data, uint32_t dataLen, uint16_t* crc) const
{
    uint16_t reg = (crc != nullptr) ? *crc : static_cast<uint16_t>(CRC16_INIT_VALUE);
    if (data != nullptr) {
        for (uint32_t i = 0; i < dataLen; ++i) {
            reg = static_cast<uint16_t>(g_crc16LUT__[((reg >> 8) ^ data[i]) & 0xFF] ^ ((reg << 8) & 0xFFFF));
        }
    }
    // Stored before the final XOR, so the next call can continue from it. A chain starts with
    // CRC16_INIT_VALUE in *crc.
    if (crc != nullptr) {
        *crc = reg;
    }
    return static_cast<uint16_t>(reg ^ CRC16_XOR_VALUE);
}

} // namespace crc
} // namespace common
} // namespace norvane
