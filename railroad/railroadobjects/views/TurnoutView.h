#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_TURNOUTVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_TURNOUTVIEW_H

#include "railroad/railroadobjects/ConDigiExtension.h"

namespace norvane {
namespace railroadcontrol {

// The view of a turnout (OBJECT_TYPE_TURNOUT): so far the common parameters of a railroad
// object, with no model behind it.
class TurnoutView : public ConDigiExtension {
public:
    TurnoutView() : ConDigiExtension(OBJECT_TYPE_TURNOUT) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
