#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_MICROELEMENTFACTORY_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_MICROELEMENTFACTORY_H

#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Makes the model object of a micro-element view.
class MicroElementFactory {
public:
    // A new object of the kind, owned by the caller; subSubType is the kind
    // of signal, accessory or sensor. Null, with a log line, for a kind that
    // has no model object.
    static MicroElement* getInstance(micro_element_type_t type, int subSubType);
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
