#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SENSORSWITCHVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SENSORSWITCHVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"

namespace norvane {
namespace railroadcontrol {

// The view of a sensor (OBJECT_TYPE_SENSOR): so far the common parameters of a railroad
// object, with no model behind it.
class SensorSwitchView : public RailroadObject {
public:
    SensorSwitchView() : RailroadObject(OBJECT_TYPE_SENSOR) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
