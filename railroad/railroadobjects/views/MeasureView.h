#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MEASUREVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_MEASUREVIEW_H

#include "railroad/railroadobjects/RailroadObject.h"
#include "trackplan/abstractelements/IMeasureObject.h"

namespace norvane {
namespace railroadcontrol {

// A measured or learned distance between two micro elements of one block
// (OBJECT_TYPE_MEASURE), lengths in millimetres. Its form is the bare values
// under their web names; it has no model. The trackplan's records name it
// by its "id".
class MeasureView : public RailroadObject, public trackplan::IMeasureObject {
public:
    MeasureView();
    ~MeasureView() override;

    // newTrackMeasurement with the four lengths and the element count as
    // reals, then the start and end ids.
    NewObjectStatement buildNewObjectStatement() override;
    using RailroadObject::view;
    // No header, no form setup: only the values (all, or the undeployed ones).
    int view(Json::Value& root, parameter::view_type_t type, IWebObject* catalogue) override;
    int unview(Json::Value& root) override;
    int updateViewObjectModel() override;
    int initViewObjectModel() override;
    int createViewObjectModel() override;
    int measureId() const override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
