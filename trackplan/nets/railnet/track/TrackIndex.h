#ifndef NORVANE_TRACKPLAN_NETS_RAILNET_TRACK_TRACKINDEX_H
#define NORVANE_TRACKPLAN_NETS_RAILNET_TRACK_TRACKINDEX_H

#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "trackplan/nets/TrackPoint.h"
#include "trackplan/nets/TrackSegment.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Track;

// What the walks along a track read, made once from the track's graph: its
// points in order from start to end and where each one stands, and the
// segment leaving each point either way. A track drops it whenever its graph
// or its ends change.
class TrackIndex {
public:
    typedef std::vector<TrackPoint*> track_point_list_t;

    explicit TrackIndex(Track& track);
    TrackIndex(const TrackIndex&) = delete;
    TrackIndex& operator=(const TrackIndex&) = delete;

    // From the start along the segments to the end, each point once but the
    // end, which may also be the start. Empty when the chain is broken, up
    // to the break when it ends elsewhere than at the end.
    const track_point_list_t& points() const;
    // Why the chain is broken or ends early, null when it does not.
    const char* problem() const;
    // The first place of tp in points(), points().size() when it is not there.
    size_t placeOf(const TrackPoint* tp) const;
    // Whether tp is a vertex of the track's graph, listed or not.
    bool hasVertex(const TrackPoint* tp) const;
    // The first segment, in the graph's order, that starts (forward) or ends
    // (not forward) at tp; null when none does.
    TrackSegment* segmentLeaving(const TrackPoint* tp, bool forward) const;

private:
    typedef std::unordered_map<const TrackPoint*, TrackSegment*> segment_by_point_t;

    void chain__(Track& track);

    std::unordered_set<const TrackPoint*> vertices__;
    segment_by_point_t startingAt__;
    segment_by_point_t endingAt__;
    track_point_list_t points__;
    std::unordered_map<const TrackPoint*, size_t> places__;
    const char* problem__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
