/*
 * Scales by powers of ten; std::pow receives a non-negative exponent in both branches.
 */
#include "physics/si/PowerOfTen.h"

#include <cmath>

namespace norvane {
namespace physics {

double timesPowerOfTen(double value, int exponent)
{
    if (exponent < 0) {
        return value / std::pow(10.0, -exponent);
    }
    return value * std::pow(10.0, exponent);
}

} // namespace physics
} // namespace norvane
