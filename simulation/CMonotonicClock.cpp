#include "simulation/CMonotonicClock.h"

#include <chrono>

namespace norvane {
namespace simulation {

uint64_t CMonotonicClock::nowMicroseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

} // namespace simulation
} // namespace norvane
