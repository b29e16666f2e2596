#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_GEOMODELVIEW_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_GEOMODELVIEW_H

#include <json/json.h>

#include "comm/IRuvoizable.h"
#include "db/CDataset.h"
#include "template/viewobject/ViewObject.h"
#include "trackplan/elements/GeoModel.h"

namespace norvane {
namespace railroadcontrol {

// The geometric model of one track element type. Copies share the model;
// the view never deletes it (the track element catalogue keeps the models).
class GeoModelView : public ViewObject<trackplan::GeoModel>, public IRuvoizable {
public:
    GeoModelView();
    GeoModelView(const GeoModelView& other);
    GeoModelView& operator=(const GeoModelView& other);
    ~GeoModelView() override;

    // Adds the line ("x1", "y1", "z1") -> ("x2", "y2", "z2") in switch state
    // "state", creating the model first when there is none. A row that lacks
    // one of these columns is skipped with a log line.
    int readFromDataset(database::CDataset* dataSet);
    // The lines as an array of {"p1", "p2", "state"}; without a model, or
    // with a model without lines, `root` stays null.
    int ruvoize(Json::Value& root, ruvoize_type_t type) override;
    // Adds the lines of such an array, creating the model first when there
    // is none.
    int deruvoize(Json::Value& root) override;

    int initViewObjectModel() override;
    int updateViewObjectModel() override;
    void processUpdate(Observable* observable) override;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
