#ifndef NORVANE_HARDWARE_IPROCESSFACTORY_H
#define NORVANE_HARDWARE_IPROCESSFACTORY_H

#include <string>

#include "hardware/IProcess.h"

namespace norvane {
namespace hardware {

class Brain;

// Builds, inside a forked child, what that child runs for its process kind T.
template <typename T>
class IProcessFactory {
public:
    virtual ~IProcessFactory() {}

    // A new object for the kind `key`, built with the board object and owned
    // by the caller; null when the kind has no process.
    virtual IProcess* getInstance(T key, Brain* brain) = 0;
    // What the supervisor's reports call the process of kind `key`.
    virtual std::string name(T key) const { return "process of kind " + std::to_string(static_cast<int>(key)); }

protected:
    IProcessFactory() {}
};

} // namespace hardware
} // namespace norvane

#endif
