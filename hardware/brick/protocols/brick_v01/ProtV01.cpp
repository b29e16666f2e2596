/*
 * Keeps one heap buffer and its length in step: initBuffer() replaces both, and ping() builds its
 * content on top of it.
 */
#include "hardware/brick/protocols/brick_v01/ProtV01.h"

#include <cstddef>

namespace norvane {
namespace hardware {

ProtV01::ProtV01() : data__(nullptr), len__(0) {}

ProtV01::~ProtV01()
{
    delete[] data__;
}

int ProtV01::initBuffer(long len)
{
    // A refused length leaves the old buffer and its length as they were.
    if (len < 0 || len > INT32_MAX) {
        return -1;
    }
    // Pointers obtained earlier from raw() are invalid from here on; length 0 leaves a null
    // buffer.
    delete[] data__;
    data__ = len > 0 ? new uint8_t[static_cast<std::size_t>(len)] : nullptr;
    len__ = static_cast<int32_t>(len);
    return 0;
}

int ProtV01::ping()
{
    initBuffer(1);
    data__[0] = 1;
    return 0;
}

uint8_t* ProtV01::raw()
{
    return data__;
}

long ProtV01::length() const
{
    return len__;
}

} // namespace hardware
} // namespace norvane
