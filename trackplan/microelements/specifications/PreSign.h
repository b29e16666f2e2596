#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_PRESIGN_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_SPECIFICATIONS_PRESIGN_H

#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A pre-sign; placed pre-signs are modelled as signals, see the factory.
class PreSign : public MicroElement {
public:
    PreSign();
    virtual ~PreSign();
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
