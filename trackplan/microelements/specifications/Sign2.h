#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_SIGN2_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_SIGN2_H

#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A sign of two aspects; placed ones are modelled as signals.
class Sign2 : public MicroElement {
public:
    Sign2();
    virtual ~Sign2();
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
