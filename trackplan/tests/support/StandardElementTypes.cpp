/*
 * Holds a fixed table of the connection lines of the standard track elements and builds geometry
 * from it. Each row gives one line's type, two end points and switch state; the constructor of
 * StandardGeoModels walks the rows and gathers those of one type in one GeoModel. Lookups then
 * hand out pointers to these shared models, so the table has to be right before the first model is
 * built.
 */
#include "trackplan/tests/support/StandardElementTypes.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

namespace {
// Points lie 120 units from the centre along each axis, so a corner such as TOP_LEFT is (-120,
// 120).
const TrackplanMicroPosition BOTTOM(0, -120, 0);
const TrackplanMicroPosition TOP(0, 120, 0);
const TrackplanMicroPosition LEFT(-120, 0, 0);
const TrackplanMicroPosition RIGHT(120, 0, 0);
const TrackplanMicroPosition TOP_LEFT(-120, 120, 0);
const TrackplanMicroPosition TOP_RIGHT(120, 120, 0);
const TrackplanMicroPosition CENTRE(0, 0, 0);
} // namespace

const std::vector<StandardLine>& standardElementLines()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<StandardLine> lines = {
        {TRACKPLAN_ELEMENT_TYPE_STRAIGHT, BOTTOM, TOP, STATE_PLAIN},
        {TRACKPLAN_ELEMENT_TYPE_CURVE45, BOTTOM, TOP_RIGHT, STATE_PLAIN},
        {TRACKPLAN_ELEMENT_TYPE_CURVE90, BOTTOM, RIGHT, STATE_PLAIN},
        {TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, BOTTOM, TOP, STATE_STRAIGHT},
        {TRACKPLAN_ELEMENT_TYPE_2WAYLEFT, BOTTOM, TOP_LEFT, STATE_LEFT},
        {TRACKPLAN_ELEMENT_TYPE_2WAYRIGHT, BOTTOM, TOP, STATE_STRAIGHT},
        {TRACKPLAN_ELEMENT_TYPE_2WAYRIGHT, BOTTOM, TOP_RIGHT, STATE_RIGHT},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, BOTTOM, TOP, STATE_STRAIGHT},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, BOTTOM, TOP_LEFT, STATE_LEFT},
        {TRACKPLAN_ELEMENT_TYPE_3WAY, BOTTOM, TOP_RIGHT, STATE_RIGHT},
        {TRACKPLAN_ELEMENT_TYPE_FIXEDCROSSING, BOTTOM, TOP, STATE_PLAIN},
        {TRACKPLAN_ELEMENT_TYPE_FIXEDCROSSING, LEFT, RIGHT, STATE_PLAIN},
        // The track ends at the centre, whose neighbour is the bumper itself.
        {TRACKPLAN_ELEMENT_TYPE_BUMPER, BOTTOM, CENTRE, STATE_PLAIN},
    };
    return lines;
}

StandardGeoModels::StandardGeoModels() : geoModels_()
{
    for (const StandardLine& line : standardElementLines()) {
        // The first row of a type creates an empty slot here and fills it below; later rows add to
        // the same model, so the three 3WAY rows end as one model with three connections.
        std::unique_ptr<GeoModel>& geoModel = geoModels_[line.type];
        if (!geoModel) {
            geoModel.reset(new GeoModel());
        }
        geoModel->addConnection(line.p1, line.p2, line.state);
    }
}

GeoModel* StandardGeoModels::get(trackplan_element_type_t type) const
{
    // A lookup with find leaves the map unchanged for an unknown type. The pointer returned stays
    // owned by this object and must not outlive it.
    const auto found = geoModels_.find(type);
    return found == geoModels_.end() ? nullptr : found->second.get();
}

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
