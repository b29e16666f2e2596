/*
 * Holds a microsecond count that starts at zero; advance() adds to it, while set() may also move
 * it back.
 */
#include "simulation/CManualClock.h"

namespace norvane {
namespace simulation {

CManualClock::CManualClock() : now__(0) {}

uint64_t CManualClock::nowMicroseconds()
{
    return now__;
}

void CManualClock::advance(uint64_t microseconds)
{
    now__ += microseconds;
}

void CManualClock::set(uint64_t microseconds)
{
    now__ = microseconds;
}

} // namespace simulation
} // namespace norvane
