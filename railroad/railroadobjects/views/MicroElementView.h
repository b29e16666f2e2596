#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MICROELEMENTVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MICROELEMENTVIEW_H

#include "railroad/railroadobjects/ConDigiExtension.h"

namespace norvane {
namespace railroadcontrol {

// The view of a micro element (OBJECT_TYPE_TRACKPLANMICROELEMENT): so far the common parameters of a railroad
// object, with no model behind it.
class MicroElementView : public ConDigiExtension {
public:
    MicroElementView() : ConDigiExtension(OBJECT_TYPE_TRACKPLANMICROELEMENT) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
