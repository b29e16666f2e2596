#ifndef NORVANE_TRACKPLAN_TRACKPLAN_H
#define NORVANE_TRACKPLAN_TRACKPLAN_H

#include <set>
#include <tuple>
#include <vector>

#include "grid/T3DGrid.h"
#include "trackplan/elements/Element.h"
#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Block;
class MicroElement;
class Railnet;
class Segment;

// The root of the layout model: the placed elements by grid cell, the micro
// elements, and after an analysis one segment per connected part of the plan,
// each with its rail net and block net. The plan manager fills it, analyses
// it with save() and steps it with task() every turn. Elements and micro
// elements belong to the plan manager; the segments belong to the root.
class Trackplan {
public:
    // Elements by id, then by cell (z, then y, then x).
    struct cmpElemColl {
        bool operator()(const Element* lhs, const Element* rhs) const;
    };
    typedef std::set<Element*, cmpElemColl> element_collection_t;
    typedef std::set<MicroElement*> microelement_collection_t;
    typedef std::vector<Segment*> segment_collection_t;

    Trackplan();
    virtual ~Trackplan();

    Trackplan(const Trackplan&) = delete;
    Trackplan& operator=(const Trackplan&) = delete;

    // False for null, for an element added already and for an occupied cell;
    // a refused element is not kept.
    bool add(Element* element);
    // True when it was not there yet; it is bound to its element in save().
    bool add(MicroElement* microElement);
    // Removes the element and its own grid entry; false when it was not added.
    bool remove(Element* element);
    bool remove(MicroElement* microElement);
    // Empties the plan and deletes the segments. Signals still linked to
    // them must be deleted or reset (Signal::resetAnalysisLinks) first: the
    // root cannot know whether its micro elements still live.
    void clear();

    // Binds the micro elements to the elements of their cells and analyses
    // every connected part into a segment, replacing the segments of an
    // earlier analysis: 0 when at least one segment is valid and every part
    // could be analysed, else -1. Its signals drop every link into the
    // earlier analysis first. Throws the message string of a plan without
    // elements or of a layout the net builder cannot analyse.
    int save();
    // Steps every segment.
    void task();

    Element* getElement(const TrackplanPosition& position);
    // The element across a border point of el (plan orientation) and its
    // contact point facing back; (null, null, false) when there is none.
    std::tuple<Element*, ContactPoint*, bool> getNeighbour(Element* el, TrackplanMicroPosition p);
    // The first segment whose block net holds the block, or null.
    Segment* getSegmentOf(Block* block) const;
    bool hasAnyBlockLineDistPropsStored() const;

    // Gives every track segment of the rail net the elements it covers and
    // its estimated length. Throws "GLEISPLAN KANN NICHT ANALYSIERT WERDEN"
    // when a track cannot be walked from its start.
    void analyseTrackSegments(Railnet* railnet);

    microelement_collection_t microelements;

protected:
    segment_collection_t segments_;
    element_collection_t elements_;

private:
    void resetSignals__();
    void clearMicroElements__();
    int connectMicroElements__();
    int analyse__();
    void deleteSegments__();
    Element* getUnprocessedElement__(element_collection_t* processedElementList);

    grid::T3DGrid<Element> grid__;
    bool anyBlockStoreLineDistProps__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
