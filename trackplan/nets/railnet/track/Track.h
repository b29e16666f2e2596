#ifndef NORVANE_TRACKPLAN_NETS_RAILNET_TRACK_TRACK_H
#define NORVANE_TRACKPLAN_NETS_RAILNET_TRACK_TRACK_H

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "template/map/TEdge.h"
#include "template/map/TMap.h"
#include "trackplan/nets/Intersection.h"
#include "trackplan/nets/TrackPoint.h"
#include "trackplan/nets/TrackPosition.h"
#include "trackplan/nets/TrackSegment.h"
#include "trackplan/nets/railnet/track/TrackIndex.h"
#include "trackplan/position/TrackplanDirection.h"
#include "trackplan/position/TrackplanMicroPosition.h"
#include "trackplan/position/TrackplanPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Block;
class ContactPoint;
class Element;
class Isolator;

// An edge of the rail net: the run of plan elements between two intersections
// without a junction in between. Inside it is a chain of track points (start
// intersection, micro elements met on the way, end intersection) joined by
// track segments that all run FORWARD, from the start towards the end. The
// track owns its segments, neither its points nor its elements. The walks
// read a TrackIndex of the chain, made on first use after the track changed.
class Track : public TEdge<Intersection, Track>, public TMap<TrackPoint, TrackSegment> {
public:
    typedef std::vector<Element*> element_list_t;
    typedef std::vector<TrackPoint*> track_point_list_t;

    Track();
    virtual ~Track();

    // Makes `is` the intersection at p with its own contact point and
    // connects it to this track; the result of the connection.
    int setIntersection(Intersection* is, edge_point_t p);
    int setIntersection(Intersection* is, ContactPoint* cp, edge_point_t p);
    // The intersection at p as a track point, and the contact point there.
    std::pair<TrackPoint*, ContactPoint*> getVertexAndContactPoint(edge_point_t p) const;
    // Where a walk in that direction enters the track and where it leaves it.
    static std::pair<edge_point_t, edge_point_t> translateTrackDirectionToEdgePoint(const TrackplanDirection& dir);
    // The element where a walk in dir enters, resp. leaves the track.
    Element* getStartElement(const TrackplanDirection& dir) const;
    Element* getEndElement(const TrackplanDirection& dir) const;

    bool hasTrackPoint(TrackPoint* tp);
    // The segment leaving tp in dir: FORWARD the one starting at tp, INVERSE
    // the one ending there; null when none.
    TrackSegment* getSegment(TrackPoint* tp, const TrackplanDirection& dir);
    // Where a walk in dir enters the track; throws "NO START POSITION" or
    // "NO SEGMENT".
    TrackPosition getStartPosition(const TrackplanDirection& dir);
    // Every point in walking order; empty with a log line when the chain is
    // broken.
    track_point_list_t getTrackPointList(const TrackplanDirection& dir);
    // The next point of the type beyond pos in dir on this track, or null.
    // Adds the elements passed to *elementsSum when given.
    TrackPoint* getNext(track_point_type_t type, const TrackPosition& pos, const TrackplanDirection& dir,
                        int* elementsSum);
    // The direction along this track in which a train passing iso leaves
    // block into the block on iso's other side; throws
    // "OPPOSITE BLOCK NOT FOUND" or "NO SEGMENT".
    TrackplanDirection getDirection(Isolator* iso, Block* block);
    // FORWARD when `is` starts the track, INVERSE when it ends it; for a
    // track with the same intersection at both ends the contact point decides.
    trackplan_direction_t getDirectionIfStartAt(Intersection* is, ContactPoint* cp);
    // The track's elements by cell, the first listed winning, so that a walk
    // along the track finds the neighbours without searching the list.
    class ElementCells {
    public:
        explicit ElementCells(const Track& track);
        // The track's elements in the cells next to el, in contact-point order.
        element_list_t nextElements(Element* el) const;

    private:
        std::map<TrackplanPosition, Element*> cells__;
    };
    // The track's elements in the cells next to inEl, in contact-point order.
    element_list_t getNextElements(Element* inEl);

    // The cell offset towards the neighbour across a micro position.
    static TrackplanPosition getOffsetNeighbourPosition(TrackplanMicroPosition mp);
    // The cell that touches p at the micro position.
    static TrackplanPosition getNeighbourPosition(TrackplanPosition p, const TrackplanMicroPosition& mp);

    void invertElements();

    // "Track Begin: <start>, End: <end>"
    std::string print() const;

    // The plan elements the track runs over, from its start to its end.
    element_list_t elements;

protected:
    void changed_() override;

private:
    const TrackIndex& indexed__();
    bool sameCellAsIsolator__(TrackPoint* p, Isolator* iso) const;

    std::pair<ContactPoint*, ContactPoint*> contactPoints__;
    std::unique_ptr<TrackIndex> index__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
