#ifndef NORVANE_TOOLS_OWNEDBYTES_H
#define NORVANE_TOOLS_OWNEDBYTES_H

#include <cstdint>
#include <cstring>

namespace norvane {
namespace tools {

// A byte array that its holder owns, kept as a pointer and a length.
class OwnedBytes {
public:
    // Replaces the array (and its length) by a copy of `count` bytes of
    // `data`; null data or a count of 0 or less leave it empty.
    template <typename L>
    static void replace(uint8_t*& bytes, L& length, const uint8_t* data, long count)
    {
        delete[] bytes;
        bytes = nullptr;
        length = 0;
        if (data != nullptr && count > 0) {
            bytes = new uint8_t[count];
            std::memcpy(bytes, data, static_cast<size_t>(count));
            length = static_cast<L>(count);
        }
    }
};

} // namespace tools
} // namespace norvane

#endif
