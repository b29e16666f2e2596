#ifndef NORVANE_TRACKPLAN_NETS_TRACKSEGMENT_H
#define NORVANE_TRACKPLAN_NETS_TRACKSEGMENT_H

#include <string>
#include <vector>

#include "physics/si/Length.h"
#include "template/map/TEdge.h"
#include "trackplan/nets/TrackPoint.h"
#include "trackplan/position/TrackplanDirection.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Element;

// An edge inside a track: it joins two consecutive track points, the start
// being the one nearer the track's start, and records the plan elements it
// covers. Without a measured length its length is estimated from them.
class TrackSegment : public TEdge<TrackPoint, TrackSegment> {
public:
    typedef std::vector<Element*> element_vector_t;

    TrackSegment(TrackPoint* start, TrackPoint* end);
    virtual ~TrackSegment();

    TrackSegment(const TrackSegment&) = delete;
    TrackSegment& operator=(const TrackSegment&) = delete;

    // FORWARD: the end point; any other direction: the start point.
    TrackPoint* getNextTrackPoint(trackplan_direction_t direction) const;
    TrackPoint* getNextTrackPoint(const TrackplanDirection* direction) const;

    // Appends; a null element is logged and thrown as "NULLPOINTER".
    void addElement(Element* element);
    // Null for an index outside the list.
    Element* getElement(int index) const;
    int elementsSize() const;
    bool hasElement(const Element* element) const;
    void clearElements();

    // The element length: 1 for one element, n - 1 for n >= 2 (0); -1 with a
    // log line when there is no element.
    int computeEstimatedLength();
    // Estimates first; keeps the last estimate when that fails.
    double elementLength();
    bool hasElementLength() const;
    // The element length in metres when known, else an invalid length.
    physics::Length length() const;

    // Swaps start and end.
    int invert();

    // "Start: <start>; End: <end>", or a text naming the missing end.
    std::string print() const;

private:
    bool hasElementLength__;
    double elementLength__;
    element_vector_t elements__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
