#ifndef NORVANE_TRACKPLAN_NETS_TRACKPOINT_H
#define NORVANE_TRACKPLAN_NETS_TRACKPOINT_H

#include <string>

#include "template/map/TVertex.h"
#include "trackplan/nets/ITrackPoint.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A vertex of a track: a track point whose kind is fixed when it is made.
class TrackPoint : public TVertex<TrackPoint>, public ITrackPoint {
public:
    explicit TrackPoint(track_point_type_t type);
    virtual ~TrackPoint();

    track_point_type_t trackPointType() const override;

    // "pos:<cell> mPos:<point> type:<number>"
    std::string print() const;

private:
    track_point_type_t trackPointType_;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
