#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ELEMENTVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ELEMENTVIEW_H

#include "railroad/railroadobjects/ConDigiExtension.h"

namespace norvane {
namespace railroadcontrol {

// The view of a track element (OBJECT_TYPE_TRACKPLANELEMENT): so far the common parameters of a railroad
// object, with no model behind it.
class ElementView : public ConDigiExtension {
public:
    ElementView() : ConDigiExtension(OBJECT_TYPE_TRACKPLANELEMENT) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
