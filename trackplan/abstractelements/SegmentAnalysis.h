#ifndef NORVANE_TRACKPLAN_ABSTRACTELEMENTS_SEGMENTANALYSIS_H
#define NORVANE_TRACKPLAN_ABSTRACTELEMENTS_SEGMENTANALYSIS_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Element;
class Segment;
class Trackplan;

// Analyses the connected part of the plan that holds one entry element.
class SegmentAnalysis {
public:
    SegmentAnalysis();
    virtual ~SegmentAnalysis();

    // A new segment, owned by the caller, invalid when a net is missing; null
    // when the nets could not be built. Message strings of the net builder
    // pass through.
    Segment* run(Trackplan* trackplan, Element* entryElement);
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
