#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ACCESSORYVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ACCESSORYVIEW_H

#include "railroad/railroadobjects/ConDigiExtension.h"

namespace norvane {
namespace railroadcontrol {

// The view of an accessory (OBJECT_TYPE_ACCESSORY): so far the common parameters of a railroad
// object, with no model behind it.
class AccessoryView : public ConDigiExtension {
public:
    AccessoryView() : ConDigiExtension(OBJECT_TYPE_ACCESSORY) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
