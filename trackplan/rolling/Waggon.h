#ifndef NORVANE_TRACKPLAN_ROLLING_WAGGON_H
#define NORVANE_TRACKPLAN_ROLLING_WAGGON_H

#include "trackplan/rolling/Rolling.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Rolling stock without a motor.
class Waggon : public Rolling {
public:
    Waggon();
    ~Waggon() override;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
