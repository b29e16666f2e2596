/*
 * Starts a record as unknown: both ids and the element count at -1, no measure object, and the
 * four lengths at zero metres, which alone cannot tell measured from unset.
 */
#include "trackplan/abstractelements/LineDistanceProperties.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

LineDistanceProperties::LineDistanceProperties()
    : startID(-1),
      endID(-1),
      measureObj(nullptr),
      manualLength(0.0, physics::LENGTH_UNIT_METER),
      calculatedLength(0.0, physics::LENGTH_UNIT_METER),
      estimatedLength(0.0, physics::LENGTH_UNIT_METER),
      verticalHeight(0.0, physics::LENGTH_UNIT_METER),
      numberOfElements(-1.0)
{
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
