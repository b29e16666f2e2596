#ifndef NORVANE_SIMULATION_ISIMULATIONCLOCK_H
#define NORVANE_SIMULATION_ISIMULATIONCLOCK_H

#include <cstdint>

namespace norvane {
namespace simulation {

// The time inside the simulation; tests replace it to make devices late
// without waiting.
class ISimulationClock {
public:
    virtual ~ISimulationClock() {}
    virtual uint64_t nowMicroseconds() = 0;

protected:
    ISimulationClock() {}
};

} // namespace simulation
} // namespace norvane

#endif
