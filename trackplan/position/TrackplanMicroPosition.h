#ifndef NORVANE_TRACKPLAN_POSITION_TRACKPLANMICROPOSITION_H
#define NORVANE_TRACKPLAN_POSITION_TRACKPLANMICROPOSITION_H

#include "grid/threeDGrid/C3DGridPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A point of a cell relative to its centre; the cell is 240 units wide, so
// its border lies at -120 and +120. x grows to the right and y upwards (the
// opposite of the rows). z is not a height but a layer difference: the point
// leads z layers up.
class TrackplanMicroPosition : public grid::C3DGridPosition {
public:
    TrackplanMicroPosition();
    TrackplanMicroPosition(long x, long y, long z);
    TrackplanMicroPosition(const grid::C3DGridPosition& other);
    TrackplanMicroPosition(const TrackplanMicroPosition& other);
    TrackplanMicroPosition& operator=(const TrackplanMicroPosition& other);
    virtual ~TrackplanMicroPosition();
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
