#ifndef NORVANE_TRACKPLAN_ELEMENTS_IITEMMODEL_H
#define NORVANE_TRACKPLAN_ELEMENTS_IITEMMODEL_H

#include "statemachine/State.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// What gives an element or a micro element its current switch state: the
// turnout that sets it, an accessory, a signal.
class IItemModel {
public:
    virtual ~IItemModel() {}

    virtual statemachine::State state() = 0;

protected:
    IItemModel() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
