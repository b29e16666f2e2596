#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MICROELEMENTVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MICROELEMENTVIEW_H

#include <map>
#include <string>

#include "railroad/railroadobjects/views/PlacedElementView.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/microelements/MicroElement.h"

namespace norvane {
namespace railroadcontrol {

// A symbol placed at a point of a cell (OBJECT_TYPE_TRACKPLANMICROELEMENT):
// isolator, power feed, signal or sign, accessory or sensor. "subtype" is the
// micro element type, "symbolID" the kind within it; "x2" and "y2" place it
// inside the cell (0.0 to 1.0). A micro element that belongs to a bumper
// ("connElem") has no form of its own. The micro element of the plan is bound
// by the trackplan and never deleted by the view.
class MicroElementView : public PlacedElementView, public ViewObject<trackplan::MicroElement> {
public:
    MicroElementView();
    ~MicroElementView() override;

    // The micro grid coordinate of a place inside the cell (0.0 to 1.0),
    // truncated toward zero.
    static long microCoordinate(double place);

    // newTrackplanMicroElement; the layer stands in the place of "z1".
    NewObjectStatement buildNewObjectStatement() override;
    using PlacedElementView::view;
    int view(Json::Value& root, parameter::view_type_t viewType, IWebObject* catalogue) override;
    int unview(Json::Value& root) override;
    // Position and rotation; -1 without a micro element.
    int updateViewObjectModel() override;
    // Position, rotation and id; -1 without a micro element.
    int initViewObjectModel() override;
    void processUpdate(Observable* observable) override;

private:
    int updateModelPosition__();
    int updateModelRotation__();
    int updateId__();
    // The symbol of an accessory as its accessory type; 0 with a warning
    // when it does not begin with a number.
    int accessoryType__();
    // The browser's type choice as "subtype" and "symbolID" requests.
    void unviewType__(const Json::Value& request, const Json::Value& member);

    std::map<std::string, int> translationMapStringToPowerType__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
