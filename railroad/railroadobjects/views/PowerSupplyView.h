#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_POWERSUPPLYVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_POWERSUPPLYVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/microelements/specifications/PowerSupply.h"

namespace norvane {
namespace railroadcontrol {

// The track power supply of one block (OBJECT_TYPE_POWERSUPPLY), fed by one
// channel of a plug. In the plan manager it drives its model power supply:
// requested settings go to the model, the model's events come back as
// "occupied", "startCalibration", "active" and the isolator ids. The model
// is never deleted by the view; the view leaves its observers when it goes.
class PowerSupplyView : public RailroadObject, public ViewObject<trackplan::PowerSupply> {
public:
    PowerSupplyView();

    // newPowersupply with the id output and seven bound values.
    NewObjectStatement buildNewObjectStatement() override;
    // 12 when the occupancy was written (always in a full view), else 0.
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    // "states"/"state" values of the browser request "occupied". 0.
    int unview(Json::Value& root) override;
    // The requested settings into the model. -1, also after an update:
    // callers take the result as "nothing more to do".
    int updateViewObjectModel() override;
    // Every setting into the model, then observes it; -1 without a model.
    int initViewObjectModel() override;
    void processUpdate(Observable* observable) override;

    // The settings rows of a power supply, full view only; the plug dialog
    // shows them for a power-supply plug as well. 0.
    static int viewSettings(RailroadObject* object, Json::Value& root, parameter::view_type_t type, int group);

private:
    // The pending isolator pair into the model; with onlyRequested, only when
    // either of them is requested.
    void applyIsolators__(bool onlyRequested);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
