#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MEASUREVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MEASUREVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"

namespace norvane {
namespace railroadcontrol {

// The view of a measure (OBJECT_TYPE_MEASURE): so far the common parameters of a railroad
// object, with no model behind it.
class MeasureView : public RailroadObject {
public:
    MeasureView() : RailroadObject(OBJECT_TYPE_MEASURE) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
