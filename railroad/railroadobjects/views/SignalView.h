#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SIGNALVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SIGNALVIEW_H

#include "railroad/railroadobjects/ConDigiExtension.h"

namespace norvane {
namespace railroadcontrol {

// The view of a signal (OBJECT_TYPE_SIGNAL): so far the common parameters of a railroad
// object, with no model behind it.
class SignalView : public ConDigiExtension {
public:
    SignalView() : ConDigiExtension(OBJECT_TYPE_SIGNAL) {}

    int createViewObjectModel() override { return -1; }
};

} // namespace railroadcontrol
} // namespace norvane

#endif
