#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_LAYERVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_LAYERVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"

namespace norvane {
namespace railroadcontrol {

// The view of a layer (OBJECT_TYPE_LAYER): so far the common parameters of a railroad
// object, with no model behind it.
class LayerView : public RailroadObject {
public:
    LayerView() : RailroadObject(OBJECT_TYPE_LAYER) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
