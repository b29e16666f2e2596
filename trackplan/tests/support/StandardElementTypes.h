#ifndef NORVANE_TRACKPLAN_TESTS_SUPPORT_STANDARDELEMENTTYPES_H
#define NORVANE_TRACKPLAN_TESTS_SUPPORT_STANDARDELEMENTTYPES_H

#include <map>
#include <memory>
#include <vector>

#include "trackplan/elements/GeoModel.h"
#include "trackplan/elements/TrackplanElementType.h"
#include "trackplan/position/TrackplanMicroPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// Switch states of the standard turnouts.
const int STATE_PLAIN = 0;
const int STATE_LEFT = 1;
const int STATE_RIGHT = 2;
const int STATE_STRAIGHT = 3;

// One connection line of a standard element type, in the element's own frame
// (y up, entry at the bottom border).
struct StandardLine {
    trackplan_element_type_t type;
    TrackplanMicroPosition p1;
    TrackplanMicroPosition p2;
    int state;
};

// The geometry of the standard element types, line by line in the order of
// addition: straight, 45 and 90 degree curves, two- and three-way turnouts,
// crossing and bumper.
const std::vector<StandardLine>& standardElementLines();

// One shared geometry per standard type, built from the table with
// addConnection; it owns them as the catalogue does in the product.
class StandardGeoModels {
public:
    StandardGeoModels();

    // The geometry of the type; null for a type outside the table.
    GeoModel* get(trackplan_element_type_t type) const;

private:
    std::map<trackplan_element_type_t, std::unique_ptr<GeoModel>> geoModels_;
};

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
