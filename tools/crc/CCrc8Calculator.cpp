/*
 * Computes the 8-bit checksum by table lookup, one step per byte, from a table filled once in the
 * constructor.
 */
#include "tools/crc/CCrc8Calculator.h"

namespace norvane {
namespace common {
namespace crc {

namespace {

// 0x31 bit-reversed, for the least-significant-bit-first register.
const uint8_t REFLECTED_POLYNOMIAL = 0x8C;

std::array<uint8_t, 256> makeTable()
{
    std::array<uint8_t, 256> table{};
    for (unsigned int i = 0; i < table.size(); ++i) {
        // The byte needs no shift into place, since bits leave at the low end: entry 0x80 becomes
        // 0x01 after seven shifts and ends as 0x8C.
        uint8_t reg = static_cast<uint8_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            if ((reg & 0x01) != 0) {
                reg = static_cast<uint8_t>((reg >> 1) ^ REFLECTED_POLYNOMIAL);
            } else {
                reg = static_cast<uint8_t>(reg >> 1);
            }
        }
        table[i] = reg;
    }
    return table;
}

} // namespace

CCrc8Calculator::CCrc8Calculator() : g_crc8LUT__(makeTable()) {}

CCrc8Calculator::~CCrc8Calculator() = default;

uint8_t CCrc8Calculator::calculate(const uint8_t* dat, uint8_t len, uint8_t* crc) const
{
    uint8_t reg = (crc != nullptr) ? *crc : static_cast<uint8_t>(CRC8_INIT_VALUE);
    if (dat != nullptr) {
        for (unsigned int i = 0; i < len; ++i) {
            // The register is one byte wide, so the entry replaces it whole and no remaining part
            // has to be shifted in.
            reg = g_crc8LUT__[dat[i] ^ reg];
        }
    }
    if (crc != nullptr) {
        *crc = reg;
    }
    return static_cast<uint8_t>(reg ^ CRC8_XOR_VALUE);
}

} // namespace crc
} // namespace common
} // namespace norvane
