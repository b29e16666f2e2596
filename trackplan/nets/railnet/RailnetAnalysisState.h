#ifndef NORVANE_TRACKPLAN_NETS_RAILNET_RAILNETANALYSISSTATE_H
#define NORVANE_TRACKPLAN_NETS_RAILNET_RAILNETANALYSISSTATE_H

#include <set>

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class ContactPoint;
class MicroElement;
class RailnetAnalysisElement;
class Track;
class TrackPoint;
class TrackSegment;

// Where the net builder's walk stands: the current element, how it entered
// and will leave it, and the track it is laying. It owns none of them.
class RailnetAnalysisState {
public:
    RailnetAnalysisState();
    virtual ~RailnetAnalysisState();

    RailnetAnalysisState(const RailnetAnalysisState&) = delete;
    RailnetAnalysisState& operator=(const RailnetAnalysisState&) = delete;

    // Starts at `record`, to be left through cp: 0, or -1 when either is null.
    int init(RailnetAnalysisElement* record, ContactPoint* cp);

    RailnetAnalysisElement* element;
    // Null at the entry element and after a jump back.
    ContactPoint* inPoint;
    ContactPoint* outPoint;
    Track* track;
    // The last point put on the open track.
    TrackPoint* trackPoint;
    TrackSegment* trackSegment;
    // Isolators and sensor switches handled already.
    std::set<MicroElement*> checkedIsolators;
    // The open track runs against the walk.
    bool invertDirection;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
