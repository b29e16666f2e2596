#ifndef NORVANE_HARDWARE_COMMON_THARDWARECONTAINER_H
#define NORVANE_HARDWARE_COMMON_THARDWARECONTAINER_H

#include <algorithm>
#include <deque>

#include "hardware/common/CSerialComparator.h"

namespace norvane {
namespace protocols {
class CCom;
}

namespace hardware {

// The devices of one kind in the order detection found them, with the bus
// endpoint through which they are reached. Owns neither the devices nor the
// endpoint.
template <typename T>
class THardwareContainer {
public:
    explicit THardwareContainer(protocols::CCom* communicator) : communicator(communicator) {}
    virtual ~THardwareContainer() {}

    // The first device with that serial, or null.
    T get(Serial serial)
    {
        typename std::deque<T>::iterator found =
            std::find_if(elements.begin(), elements.end(), CSerialComparator(serial));
        return found == elements.end() ? nullptr : *found;
    }

    std::deque<T> elements;
    protocols::CCom* communicator;
};

} // namespace hardware
} // namespace norvane

#endif
