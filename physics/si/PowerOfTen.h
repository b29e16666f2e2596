#ifndef NORVANE_PHYSICS_SI_POWEROFTEN_H
#define NORVANE_PHYSICS_SI_POWEROFTEN_H

namespace norvane {
namespace physics {

// value × 10^exponent. Negative exponents divide by the exact power of ten,
// so that 250 ms reads as exactly 0.25 s and not one rounding step beside it.
double timesPowerOfTen(double value, int exponent);

} // namespace physics
} // namespace norvane

#endif
