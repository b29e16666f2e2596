#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_POWERSUPPLYVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_POWERSUPPLYVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"

namespace norvane {
namespace railroadcontrol {

// The view of a power supply (OBJECT_TYPE_POWERSUPPLY): so far the common parameters of a railroad
// object, with no model behind it.
class PowerSupplyView : public RailroadObject {
public:
    PowerSupplyView() : RailroadObject(OBJECT_TYPE_POWERSUPPLY) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
