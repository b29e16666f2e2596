#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_SIGN3_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_SIGN3_H

#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A sign of three aspects; placed ones are modelled as signals.
class Sign3 : public MicroElement {
public:
    Sign3();
    virtual ~Sign3();
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
