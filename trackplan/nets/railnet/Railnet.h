#ifndef NORVANE_TRACKPLAN_NETS_RAILNET_RAILNET_H
#define NORVANE_TRACKPLAN_NETS_RAILNET_RAILNET_H

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "template/map/TMap.h"
#include "trackplan/nets/Intersection.h"
#include "trackplan/nets/RailnetPosition.h"
#include "trackplan/nets/railnet/track/Track.h"
#include "trackplan/position/TrackplanDirection.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class Block;
class ContactPoint;
class Element;
class Isolator;
class Turnout;

// The rail net of one plan segment: intersections joined by tracks. It
// creates and owns both; they go with the rail net, so whoever keeps one of
// them (signals, trackers) must let go of it when the net is rebuilt.
class Railnet : public TMap<Intersection, Track> {
public:
    // One track behind the end of another.
    struct get_next_tracks_result_t {
        Track* track = nullptr;
        Intersection* iSectAtStartOfTrack = nullptr;
        TrackplanDirection tplDirOnTrack = TrackplanDirection(TRACKPLAN_DIRECTION_UNDEFINED);
    };
    typedef std::vector<std::pair<Turnout*, int>> wrong_turnouts_t;

    Railnet();
    virtual ~Railnet();

    // The intersection at (element, contact point), compared by cell and
    // micro position; null when there is none.
    Intersection* findIntersection(Element* el, ContactPoint* cp);
    // As findIntersection, making a new one when there is none.
    Intersection* getIntersection(Element* el, ContactPoint* cp);
    // Gives `is` its type and its element's other contact points the opposite
    // one: 0, 1 when `is` holds the opposite type already, -1 on failure.
    int setIntersectionContactType(Intersection* is, contact_type_t type);
    // A new track leaving el at cp, and whether it runs against the walk
    // (it then ends there); (null, false) on failure.
    std::pair<Track*, bool> openTrack(Element* el, ContactPoint* cp);
    // Ends the track at el's cp and adds it to the net: 0, 1 when inverted, 2
    // when the walk came back against the orientation, -1 on failure (the
    // track is then deleted).
    int closeTrack(Track* track, Element* el, ContactPoint* cp, bool invert);
    // A new empty track owned by the net, not yet part of the graph.
    Track* createTrack();
    // Takes the track out of the graph and deletes it.
    void deleteTrack(Track* track);
    // Takes the intersection and every track ending at it out of the graph,
    // and deletes the intersection.
    void deleteIntersection(Intersection* is);

    // The first track, in the net's order, that has the point. Looked up in
    // an index that the net's own changes renew; points put on a track
    // after its last change through the net are not seen.
    Track* getTrackOf(TrackPoint* tp);
    Track* getTrackOf(Element* el, ContactPoint* cp);
    std::vector<Track*> getTracksOf(Element* el);

    void setNoTurnouts(bool noTurnouts);
    bool noTurnouts() const;

    // (track of tp, segment leaving tp in dir, 0 m); invalid when any is
    // missing.
    RailnetPosition getRailnetPosition(TrackPoint* tp, const TrackplanDirection& dir);
    // The first point of the type ahead of pos whose directional validity
    // fits; null at a dead end, at the third re-entry into a walked track or
    // after 100 passes. Counts elements and collects the turnouts passed, and
    // those set against the way with the state they would need.
    TrackPoint* getNextTrackPoint(track_point_type_t type, const RailnetPosition& pos, const TrackplanDirection& dir,
                                  int* elementsSum, std::set<Turnout*>* turnouts, wrong_turnouts_t* wrongTurnouts);
    // Crosses the element at the far end of the track: the track behind it
    // and the direction to walk it, (null, UNDEFINED) when there is none.
    std::pair<Track*, TrackplanDirection> walkToNextTrack(const std::pair<Track*, TrackplanDirection>& at,
                                                          Turnout** turnout, int* rightTurnoutState);
    // The turnout at the next junction ahead that has one; null at a dead end
    // or when the walk comes back. Callers pass null as startPosition.
    Turnout* getNextTurnout(const RailnetPosition& pos, const TrackplanDirection& dir, int* elementsSum,
                            std::set<Turnout*>* turnouts, RailnetPosition* startPosition);
    // One entry per connection line of the element at the far end of track,
    // whatever the turnout states.
    std::vector<get_next_tracks_result_t> getNextTracksAtEndOfTrack(Track* track, const TrackplanDirection& dir);
    Block* getOppositeBlock(Block* block, Isolator* iso);
    // Whether a train leaving block through the delimiter in tp's cell passes
    // tp before the delimiter; without a delimiter there, whether the block
    // has the cell.
    bool isTrackPointInsideOfBlock(TrackPoint* tp, Block* block);
    // The direction in which a train passes the delimiter into block.
    TrackplanDirection getTpDirFromDelimiterIntoBlock(Isolator* delimiter, Block* block);

private:
    std::vector<std::unique_ptr<Intersection>> intersections__;
    // The intersections by cell and contact point position, for lookups that
    // do not grow with the net.
    std::map<std::pair<TrackplanPosition, TrackplanMicroPosition>, Intersection*> intersectionsAt__;
    std::vector<std::unique_ptr<Track>> tracks__;
    bool noTurnouts__;
    // The track of every track point, the first in the order of the tracks
    // winning; made on the first lookup after the net last changed.
    std::map<const TrackPoint*, Track*> trackOfPoint__;
    bool trackOfPointValid__;

    void changed__();

    TrackplanDirection directionOrUndefined__(Isolator* delimiter, Block* block, bool withIds);
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
