#ifndef NORVANE_TRACKPLAN_ROLLING_INTERNALSPEED_H
#define NORVANE_TRACKPLAN_ROLLING_INTERNALSPEED_H

#include "parameter/TVal.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The step that stands for the top speed of a locomotive.
const unsigned int INTERNAL_SPEED_MAX = 1000;

// An internal speed step, 0 to INTERNAL_SPEED_MAX by convention; nothing
// clamps it. Sums and differences wrap as unsigned 32-bit numbers.
class InternalSpeed : public parameter::TVal<unsigned int> {
public:
    InternalSpeed(unsigned int value);
    virtual ~InternalSpeed();

    InternalSpeed operator+(const InternalSpeed& other) const;
    InternalSpeed operator-(const InternalSpeed& other) const;
    InternalSpeed operator/(int divisor) const;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
