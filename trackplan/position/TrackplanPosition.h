#ifndef NORVANE_TRACKPLAN_POSITION_TRACKPLANPOSITION_H
#define NORVANE_TRACKPLAN_POSITION_TRACKPLANPOSITION_H

#include "grid/threeDGrid/C3DGridPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// One cell of the plan: x is the column (to the right), y the row (downwards),
// z the layer.
class TrackplanPosition : public grid::C3DGridPosition {
public:
    TrackplanPosition();
    TrackplanPosition(long x, long y, long z);
    TrackplanPosition(const grid::C3DGridPosition& other);
    TrackplanPosition(const TrackplanPosition& other);
    TrackplanPosition& operator=(const TrackplanPosition& other);
    virtual ~TrackplanPosition();
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
