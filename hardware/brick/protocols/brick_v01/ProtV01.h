#ifndef NORVANE_HARDWARE_BRICK_PROTOCOLS_BRICK_V01_PROTV01_H
#define NORVANE_HARDWARE_BRICK_PROTOCOLS_BRICK_V01_PROTV01_H

#include <cstdint>

namespace norvane {
namespace hardware {

// A byte buffer of the first brick protocol version.
class ProtV01 {
public:
    ProtV01();
    virtual ~ProtV01();

    // A buffer of `len` bytes, contents undefined; 0, or -1 for a negative length.
    int initBuffer(long len);
    // A one-byte buffer holding 1.
    int ping();
    uint8_t* raw();
    long length() const;

    ProtV01(const ProtV01&) = delete;
    ProtV01& operator=(const ProtV01&) = delete;

private:
    uint8_t* data__;
    int32_t len__;
};

} // namespace hardware
} // namespace norvane

#endif
