/*
 * Fills a GeoModel with track lines, from database rows or from JSON, and writes it out as JSON.
 * readFromDataset adds one connection for each complete row; ruvoize and deruvoize leave the JSON
 * form to the model. Neither updates nor notifications change the model here.
 */
#include "railroad/railroadobjects/views/GeoModelView.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using parameter::FIND_CRITERIA_NAME;
using parameter::IProp;
using trackplan::TrackplanMicroPosition;

namespace {

// The order is fixed by readFromDataset: values 0 to 2 are the first point, 3 to 5 the second, 6
// the state.
const char* const LINE_COLUMNS[] = {"x1", "y1", "z1", "x2", "y2", "z2", "state"};
const int LINE_COLUMN_COUNT = sizeof(LINE_COLUMNS) / sizeof(LINE_COLUMNS[0]);

} // namespace

GeoModelView::GeoModelView() : ViewObject<trackplan::GeoModel>() {}

GeoModelView::GeoModelView(const GeoModelView& other) : ViewObject<trackplan::GeoModel>()
{
    setViewObjectModel(other.viewObjectModel());
}

GeoModelView& GeoModelView::operator=(const GeoModelView& other)
{
    // Without this test, assigning a view to itself would clear the model before it is read.
    if (this != &other) {
        clearViewObjectModel();
        setViewObjectModel(other.viewObjectModel());
    }
    return *this;
}

GeoModelView::~GeoModelView() = default;

int GeoModelView::readFromDataset(database::CDataset* dataSet)
{
    int values[LINE_COLUMN_COUNT];
    for (int i = 0; i < LINE_COLUMN_COUNT; ++i) {
        IProp* column = dataSet != nullptr ? dataSet->find(LINE_COLUMNS[i], FIND_CRITERIA_NAME) : nullptr;
        if (column == nullptr) {
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                   "geometry row without column \"%s\" skipped", LINE_COLUMNS[i]);
            // Nothing has been added yet, so an incomplete row leaves no partial line. It returns
            // 0 just as a good row does.
            return 0;
        }
        values[i] = column->asInt();
    }
    createViewObjectModel();
    viewObjectModel()->addConnection(TrackplanMicroPosition(values[0], values[1], values[2]),
                                     TrackplanMicroPosition(values[3], values[4], values[5]), values[6]);
    return 0;
}

int GeoModelView::ruvoize(Json::Value& root, ruvoize_type_t)
{
    // Only a null or array root is written to; any other JSON value is left untouched.
    if (hasViewObjectModel() && (root.isNull() || root.isArray())) {
        viewObjectModel()->jsonize(root);
    }
    return 0;
}

int GeoModelView::deruvoize(Json::Value& root)
{
    createViewObjectModel();
    if (!root.isNull()) {
        viewObjectModel()->dejsonize(root);
    }
    return 0;
}

int GeoModelView::initViewObjectModel()
{
    return 0;
}

int GeoModelView::updateViewObjectModel()
{
    return -1;
}

void GeoModelView::processUpdate(Observable*) {}

} // namespace railroadcontrol
} // namespace norvane
