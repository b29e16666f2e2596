#ifndef NORVANE_PHYSICS_SI_LENGTH_H
#define NORVANE_PHYSICS_SI_LENGTH_H

#include "physics/Value.h"

namespace norvane {
namespace physics {

// The exponent of ten of each unit relative to the metre.
enum length_unit_t {
    LENGTH_UNIT_KILOMETER = 3,
    LENGTH_UNIT_METER = 0,
    LENGTH_UNIT_DECIMETER = -1,
    LENGTH_UNIT_CENTIMETER = -2,
    LENGTH_UNIT_MILLIMETER = -3,
    LENGTH_UNIT_MICROMETER = -6,
    LENGTH_UNIT_NANOMETER = -9
};

// A length in metres.
class Length : public Value<Length> {
public:
    Length();
    Length(double value, length_unit_t unit);
    virtual ~Length();

    int set(double value, length_unit_t unit);
    double get(length_unit_t unit) const;

    static double transformUnit(double value, length_unit_t fromUnit, length_unit_t toUnit);
};

} // namespace physics
} // namespace norvane

#endif
