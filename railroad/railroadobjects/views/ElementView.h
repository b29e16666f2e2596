#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ELEMENTVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_ELEMENTVIEW_H

#include <map>
#include <string>

#include "railroad/railroadobjects/views/PlacedElementView.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/elements/ElementGroup.h"

namespace norvane {
namespace railroadcontrol {

// A placed track element (OBJECT_TYPE_TRACKPLANELEMENT): cell, layer,
// rotation and subtype as the browser edits them, and the element group of
// the plan that follows them. Turnout subtypes and layer transitions carry an
// item ("itemID"; for a layer transition the layer it leads to) and the
// connection menu; a bumper names its delimiter and signal micro elements.
// The group is bound by the trackplan and never deleted by the view.
class ElementView : public PlacedElementView, public ViewObject<trackplan::ElementGroup> {
public:
    ElementView();
    ~ElementView() override;

    // newTrackplanElement with subtype, x1, y1, z1, rotation, itemID and layer.
    NewObjectStatement buildNewObjectStatement() override;
    using PlacedElementView::view;
    int view(Json::Value& root, parameter::view_type_t viewType, IWebObject* catalogue) override;
    int unview(Json::Value& root) override;
    // A layer transition gets the geometry towards its target layer; then
    // position and rotation. -1 without a group.
    int updateViewObjectModel() override;
    // Id, position and rotation; -1 without a group.
    int initViewObjectModel() override;
    void processUpdate(Observable* observable) override;

    // A layer transition's difference from its "layer" to its target layer
    // "itemID"; false without a target or when the difference is beyond an
    // int (logged).
    bool layerTransitionDifference(int& difference);

    // The web names of the subtypes ("straight", "curve90", ...).
    const std::map<int, std::string>& translationMapSubtype() const;

private:
    int updateModelPosition__();
    int updateModelRotation__();
    // The browser's web type name as a "subtype" request.
    void unviewType__(const Json::Value& member);
};

} // namespace railroadcontrol
} // namespace norvane

#endif
