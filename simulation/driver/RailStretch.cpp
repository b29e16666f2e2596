/*
 * Measures a stretch and mirrors it for the opposite walk: on a 100 mm track, 20..50 becomes
 * 50..80.
 */
#include "simulation/driver/RailStretch.h"

namespace norvane {
namespace simulation {

double RailStretch::length() const
{
    return to - from;
}

RailStretch RailStretch::reversed(double trackLength) const
{
    return RailStretch{track, direction.inverse(), trackLength - to, trackLength - from, block};
}

} // namespace simulation
} // namespace norvane
