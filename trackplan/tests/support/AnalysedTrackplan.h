#ifndef NORVANE_TRACKPLAN_TESTS_SUPPORT_ANALYSEDTRACKPLAN_H
#define NORVANE_TRACKPLAN_TESTS_SUPPORT_ANALYSEDTRACKPLAN_H

#include <string>

#include "trackplan/Trackplan.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/Railnet.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// A trackplan whose segments the test reads, as the control-side trackplan
// of the plan manager does.
class AnalysedTrackplan : public Trackplan {
public:
    const segment_collection_t& segments() const
    {
        return segments_;
    }

    // "<tracks> tracks, <intersections> intersections, <blocks> blocks,
    // <elements> elements, segments [<n> <n> | <n> ...]": per track in the
    // rail net's order the number of elements of each of its track segments
    // from its start to its end.
    static std::string summary(Segment* segment)
    {
        std::string text = std::to_string(segment->railnet->numEdges()) + " tracks, " +
                           std::to_string(segment->railnet->numVertices()) + " intersections, " +
                           std::to_string(segment->blocknet == nullptr ? 0 : segment->blocknet->blocks().size()) +
                           " blocks, " + std::to_string(segment->elements.size()) + " elements, segments [";
        const TrackplanDirection forward(TRACKPLAN_DIRECTION_FORWARD);
        bool firstTrack = true;
        for (Track* track : segment->railnet->edges()) {
            text += firstTrack ? "" : " |";
            firstTrack = false;
            const Track::track_point_list_t points = track->getTrackPointList(forward);
            for (size_t i = 0; i + 1 < points.size(); ++i) {
                TrackSegment* trackSegment = track->getSegment(points[i], forward);
                text += " " + (trackSegment == nullptr ? std::string("?") : std::to_string(trackSegment->elementsSize()));
            }
        }
        return text + " ]";
    }
};

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
