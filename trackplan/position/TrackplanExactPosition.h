#ifndef NORVANE_TRACKPLAN_POSITION_TRACKPLANEXACTPOSITION_H
#define NORVANE_TRACKPLAN_POSITION_TRACKPLANEXACTPOSITION_H

#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A cell and a point in it.
class TrackplanExactPosition {
public:
    TrackplanExactPosition(const TrackplanPosition& position, const TrackplanMicroPosition& microPosition);
    virtual ~TrackplanExactPosition();

    TrackplanPosition position() const;
    TrackplanMicroPosition microPosition() const;

private:
    TrackplanPosition position__;
    TrackplanMicroPosition microPosition__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
