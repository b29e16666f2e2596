#ifndef NORVANE_TRACKPLAN_ROLLING_ROLLING_H
#define NORVANE_TRACKPLAN_ROLLING_ROLLING_H

#include "physics/si/Length.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A piece of rolling stock; its length is unknown until set.
class Rolling {
public:
    Rolling();
    virtual ~Rolling();

    physics::Length length;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
