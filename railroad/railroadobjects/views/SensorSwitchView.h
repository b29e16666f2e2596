#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SENSORSWITCHVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_SENSORSWITCHVIEW_H

#include "parameter/Subtyped.h"
#include "railroad/railroadobjects/RailroadObject.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"

namespace norvane {
namespace railroadcontrol {

// A track sensor (OBJECT_TYPE_SENSOR) read by a sensor plug: a switch track
// that tells the direction of passage, a reed contact or a contact track.
// Its model is the sensor micro element; the plan manager attaches it and
// the view observes it from initViewObjectModel on; detaching it or deleting
// the view ends the observing. "state" shows the pressed state + 1.
class SensorSwitchView : public RailroadObject,
                         public parameter::Subtyped,
                         public ViewObject<trackplan::SensorSwitch> {
public:
    SensorSwitchView();
    ~SensorSwitchView() override;

    // 0 when attached now or attached already; -1, keeping the old one, when
    // another sensor is attached.
    int setViewObjectModel(trackplan::SensorSwitch* model);
    // The model comes from its micro element: nothing is created here.
    int createViewObjectModel() override;
    // Kind from the model; pressed state and channel into it, then observes
    // it. -1 without a model.
    int initViewObjectModel() override;
    // Changed pressed state, channel and "state" into the model. -1 without a model.
    int updateViewObjectModel() override;
    void processUpdate(Observable* observable) override;

    using RailroadObject::view;
    int view(Json::Value& root, parameter::view_type_t viewtype, IWebObject* catalogue) override;
    // Takes "name", "pulseBreak", "channel", "plugID" and "state" only.
    int unview(Json::Value& root) override;
    // newSensor with the current values.
    NewObjectStatement buildNewObjectStatement() override;

    int setPnp(int pnpID);

protected:
    // The shown state: 1 not pressed, 2 pressed forward, 3 pressed backward.
    bool admitsBrowserNumber_(const std::string& name, double number) override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
