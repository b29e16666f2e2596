/*
 * Owns the tracks and intersections of the rail net, joins them into a graph and walks it.
 * openTrack() makes a track and closeTrack() adds it to the graph; contact types spread across
 * each element so that tracks run from an outpoint at the start to an inpoint at the end. Walks
 * cross the element between two tracks and find the intersection on its other side by position. A
 * table from points to tracks is rebuilt on demand after the tracks have changed. The last methods
 * judge points and directions relative to a block and its delimiters.
 */
#include "trackplan/nets/railnet/Railnet.h"

#include <algorithm>

#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Turnout.h"
#include "trackplan/elements/ContactPoint.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Limits the passes of getNextTrackPoint(). Each pass searches one track from the current
// position, and skipping a point that faces the other way uses up a pass too.
const int WALK_PASSES = 100;
// Entries into an already walked track that are tolerated; the third one ends the search. A single
// track closed on itself is thus searched three times: once at first and once for each of the two
// re-entries.
const int MAX_REENTRIES = 2;

const TrackplanDirection UNDEFINED_DIRECTION(TRACKPLAN_DIRECTION_UNDEFINED);

std::string segmentText(const RailnetPosition& position, const char* whenMissing)
{
    TrackSegment* segment = position.trackPosition().trackSegment();
    return segment == nullptr ? std::string(whenMissing) : segment->print();
}

} // namespace

Railnet::Railnet()
    : intersections__(), intersectionsAt__(), tracks__(), noTurnouts__(false), trackOfPoint__(),
      trackOfPointValid__(false)
{
}

Railnet::~Railnet() {}

// Compares the positions of element and contact point, not their addresses, so another
// ContactPoint object at the same position finds the same intersection. The key is fixed when the
// intersection is made; an element moved later is not found under its new position.
Intersection* Railnet::findIntersection(Element* el, ContactPoint* cp)
{
    if (el == nullptr || cp == nullptr) {
        return nullptr;
    }
    const auto found = intersectionsAt__.find(std::make_pair(el->position(), cp->position));
    return found == intersectionsAt__.end() ? nullptr : found->second;
}

// Finds or makes, so a pair of positions has one intersection. With a null argument the lookup
// cannot match, and each such call makes a new intersection that the net owns but does not index.
Intersection* Railnet::getIntersection(Element* el, ContactPoint* cp)
{
    Intersection* found = findIntersection(el, cp);
    if (found != nullptr) {
        return found;
    }
    intersections__.emplace_back(new Intersection(el, cp));
    Intersection* made = intersections__.back().get();
    add(made);
    if (el != nullptr && cp != nullptr) {
        intersectionsAt__.emplace(std::make_pair(el->position(), cp->position), made);
    }
    return made;
}

// Sets the type and spreads the opposite type to the other ends of the element's lines. Returns 0
// when done, 1 when setType() answers -1 for the given intersection, and -1 when the request is
// refused or spreading fails. Callers can answer a 1 by turning the track round; after -1 the
// types set so far stay as they are.
int Railnet::setIntersectionContactType(Intersection* is, contact_type_t type)
{
    const char* refusal = nullptr;
    if (is == nullptr) {
        refusal = "NULLPOINTER!";
    } else if (is->element() == nullptr) {
        refusal = "NO ELEMENT!";
    } else if (is->contactPoint() == nullptr) {
        refusal = "NO CONTACT POINT";
    } else if (type != CONTACT_POINT_INPOINT && type != CONTACT_POINT_OUTPOINT) {
        refusal = "WRONG CONTACT TYPE";
    }
    if (refusal != nullptr) {
        TRACKPLAN_LOG_LINE(refusal);
        return -1;
    }
    const int result = is->setType(type);
    if (result == -1) {
        return 1;
    }
    // Ends the recursion. The other end of a line spreads back along that same line to the point
    // it was reached from, which would otherwise go on for ever.
    if (result == 1) {
        return 0;
    }
    Element* element = is->element();
    if (element->geoModel() == nullptr) {
        return 0;
    }
    // The ends of every line through this contact point get the other type.
    for (ConnectionLine* line : element->geoModel()->connectionLines(is->contactPoint())) {
        ContactPoint* opposite = line->cross(is->contactPoint());
        if (opposite != nullptr && *opposite == *is->contactPoint()) {
            // A line back to the same point (an element with one contact
            // point) has no other end to give a type.
            continue;
        }
        if (opposite == nullptr) {
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no opposite contact point for point: %s",
                   is->contactPoint()->position.print().c_str());
            continue;
        }
        Intersection* other = getIntersection(element, opposite);
        // Any result but 0 counts as failure, so a clash that gives 1 further along reaches the
        // first caller as -1.
        if (setIntersectionContactType(other, Intersection::invertContactType(type)) != 0) {
            TRACKPLAN_LOG_LINE("???????????????????????????ERROR!????????");
            return -1;
        }
    }
    return 0;
}

// Normally the point becomes an outpoint and the start of the track. If that type is refused with
// 1, the point becomes the end instead and the second value is true; the caller hands this value
// to closeTrack(), which fills the other end. Until then the net owns the track without having
// added it to the graph. On failure the track is deleted, but the intersection stays.
std::pair<Track*, bool> Railnet::openTrack(Element* el, ContactPoint* cp)
{
    Track* track = createTrack();
    Intersection* is = getIntersection(el, cp);
    const int result = setIntersectionContactType(is, CONTACT_POINT_OUTPOINT);
    if (result == -1) {
        deleteTrack(track);
        return {nullptr, false};
    }
    const bool invert = result == 1;
    track->setIntersection(is, invert ? EDGE_POINT_END : EDGE_POINT_START);
    return {track, invert};
}

// With invert the second point becomes the start and should be an outpoint, otherwise the end and
// an inpoint. Returns 0 for a normal track, 1 for an inverted one, 2 if the type clashes at this
// end, where the track is kept all the same, and -1 on failure. After -1 the track has been
// deleted and the caller's pointer must not be used.
int Railnet::closeTrack(Track* track, Element* el, ContactPoint* cp, bool invert)
{
    changed__();
    // A track made elsewhere is taken over before the first check that can fail, so that
    // deleteTrack() frees it on failure too.
    const bool owned = std::any_of(tracks__.begin(), tracks__.end(),
                                   [track](const std::unique_ptr<Track>& t) { return t.get() == track; });
    if (!owned) {
        tracks__.emplace_back(track);
    }
    if (cp == nullptr) {
        deleteTrack(track);
        return -1;
    }
    Intersection* is = getIntersection(el, cp);
    const int result = setIntersectionContactType(is, invert ? CONTACT_POINT_OUTPOINT : CONTACT_POINT_INPOINT);
    if (result == -1) {
        deleteTrack(track);
        return -1;
    }
    track->setIntersection(is, invert ? EDGE_POINT_START : EDGE_POINT_END);
    add(track);
    if (result == 1) {
        return 2;
    }
    return invert ? 1 : 0;
}

Track* Railnet::createTrack()
{
    changed__();
    tracks__.emplace_back(new Track());
    return tracks__.back().get();
}

void Railnet::deleteIntersection(Intersection* is)
{
    changed__();
    // The graph and the index are cleared while the object still exists; erasing the owner at the
    // end frees it.
    remove(is);
    for (auto it = intersectionsAt__.begin(); it != intersectionsAt__.end();) {
        it = it->second == is ? intersectionsAt__.erase(it) : std::next(it);
    }
    intersections__.erase(std::remove_if(intersections__.begin(), intersections__.end(),
                                         [is](const std::unique_ptr<Intersection>& i) { return i.get() == is; }),
                          intersections__.end());
}

void Railnet::deleteTrack(Track* track)
{
    changed__();
    remove(track);
    // No intersection may keep a track that is gone.
    for (const auto& is : intersections__) {
        is->disconnect(track);
    }
    tracks__.erase(std::remove_if(tracks__.begin(), tracks__.end(),
                                  [track](const std::unique_ptr<Track>& t) { return t.get() == track; }),
                   tracks__.end());
}

// The table is filled from the graph's tracks on the first lookup after a change and then reused.
// emplace() keeps the first entry, so a point that lies on two tracks belongs to the one edges()
// lists first.
Track* Railnet::getTrackOf(TrackPoint* tp)
{
    if (tp == nullptr) {
        return nullptr;
    }
    if (!trackOfPointValid__) {
        trackOfPoint__.clear();
        for (Track* track : edges()) {
            for (TrackPoint* point : track->vertices()) {
                trackOfPoint__.emplace(point, track);
            }
        }
        trackOfPointValid__ = true;
    }
    const auto found = trackOfPoint__.find(tp);
    return found == trackOfPoint__.end() ? nullptr : found->second;
}

// Has to run whenever the set of tracks changes, or getTrackOf() could return a deleted track from
// the old table.
void Railnet::changed__()
{
    trackOfPointValid__ = false;
}

Track* Railnet::getTrackOf(Element* el, ContactPoint* cp)
{
    if (el == nullptr) {
        TRACKPLAN_ERROR_LINE("no element given");
        return nullptr;
    }
    if (cp == nullptr) {
        TRACKPLAN_ERROR_LINE("no contact point given");
        return nullptr;
    }
    Intersection* is = findIntersection(el, cp);
    if (is == nullptr) {
        TRACKPLAN_LOG_LINE("no intersection found");
        TRACKPLAN_LOG_LINE(el->position().print());
        TRACKPLAN_LOG_LINE(cp->position.print());
        return nullptr;
    }
    if (is->getConnectedTrack() == nullptr) {
        TRACKPLAN_LOG_LINE("intersection has no connected track");
        TRACKPLAN_LOG_LINE(is->print());
        return nullptr;
    }
    return is->getConnectedTrack();
}

std::vector<Track*> Railnet::getTracksOf(Element* el)
{
    std::vector<Track*> result;
    for (Track* track : edges()) {
        if (std::find(track->elements.begin(), track->elements.end(), el) != track->elements.end()) {
            result.push_back(track);
        }
    }
    return result;
}

void Railnet::setNoTurnouts(bool noTurnouts)
{
    noTurnouts__ = noTurnouts;
}

bool Railnet::noTurnouts() const
{
    return noTurnouts__;
}

RailnetPosition Railnet::getRailnetPosition(TrackPoint* tp, const TrackplanDirection& dir)
{
    Track* track = tp == nullptr ? nullptr : getTrackOf(tp);
    TrackSegment* segment = track == nullptr ? nullptr : track->getSegment(tp, dir);
    if (segment == nullptr) {
        return RailnetPosition();
    }
    return RailnetPosition(track, segment, physics::Length(0.0, physics::LENGTH_UNIT_METER));
}

// Searches the current track and, if nothing fits, crosses to the next one and goes on from its
// entry. elementsSum is handed to each track's search in turn. turnouts collects the turnouts at
// the track ends, including one where the walk gets stuck; wrongTurnouts lists, in walking order,
// those for which a state other than 0 came back. Both may be null. Gives nullptr at a dead end,
// after too many re-entries or when the passes run out.
TrackPoint* Railnet::getNextTrackPoint(track_point_type_t type, const RailnetPosition& pos,
                                       const TrackplanDirection& dir, int* elementsSum,
                                       std::set<Turnout*>* turnouts, wrong_turnouts_t* wrongTurnouts)
{
    Track* track = pos.track();
    if (track == nullptr) {
        return nullptr;
    }
    TrackplanDirection direction = dir;
    TrackPosition position = pos.trackPosition();
    std::set<Track*> walked;
    int reentries = 0;
    TrackPoint* found = nullptr;
    for (int passes = WALK_PASSES; found == nullptr && passes > 0; --passes) {
        walked.insert(track);
        found = track->getNext(type, position, direction, elementsSum);
        if (found != nullptr) {
            // A point valid in one direction counts only for a walk going that way; a forwards
            // point met on an inverse walk is passed over.
            const track_point_directional_validity_t validity = found->directionalValidity();
            if ((validity == TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS && !direction.isForward()) ||
                (validity == TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS && !direction.isInverse())) {
                // Faces the other way: search on behind it.
                position = TrackPosition(track->getSegment(found, direction),
                                         physics::Length(0.0, physics::LENGTH_UNIT_METER));
                found = nullptr;
            }
            continue;
        }
        Turnout* turnout = nullptr;
        int neededState = 0;
        const auto next =
            walkToNextTrack({track, direction}, &turnout, wrongTurnouts != nullptr ? &neededState : nullptr);
        if (walked.count(next.first) != 0) {
            ++reentries;
        }
        if (turnouts != nullptr && turnout != nullptr) {
            turnouts->insert(turnout);
        }
        if (wrongTurnouts != nullptr && turnout != nullptr && neededState != 0) {
            wrongTurnouts->push_back({turnout, neededState});
        }
        if (next.second.get() == TRACKPLAN_DIRECTION_UNDEFINED) {
            return nullptr;
        }
        track = next.first;
        direction = next.second;
        position = track->getStartPosition(direction);
        if (reentries > MAX_REENTRIES) {
            return nullptr;
        }
    }
    return found;
}

// Leaves the track at its end, or at its start when walking inverse, crosses the element there and
// gives the track beyond with the direction to walk it. A null track with an undefined direction
// means there is no way on. The turnout is written before the crossing is tried, so it is known
// even then.
std::pair<Track*, TrackplanDirection> Railnet::walkToNextTrack(const std::pair<Track*, TrackplanDirection>& at,
                                                               Turnout** turnout, int* rightTurnoutState)
{
    const std::pair<Track*, TrackplanDirection> none(nullptr, UNDEFINED_DIRECTION);
    Track* track = at.first;
    const edge_point_t exitPoint = at.second.isInverse() ? EDGE_POINT_START : EDGE_POINT_END;
    Intersection* x = track == nullptr ? nullptr : track->getVertex(exitPoint);
    if (x == nullptr) {
        TRACKPLAN_LOG_LINE("Casting error");
        return none;
    }
    if (turnout != nullptr) {
        *turnout = x->element() == nullptr ? nullptr : dynamic_cast<Turnout*>(x->element()->itemModel());
    }
    ContactPoint* cp = x->cross(track, exitPoint, rightTurnoutState);
    if (cp == nullptr) {
        TRACKPLAN_LOG_LINE("no cp");
        return none;
    }
    Intersection* y = findIntersection(x->element(), cp);
    if (y == nullptr) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "no opposite intersection at %s, %s",
               x->element()->position().print().c_str(), cp->position.print().c_str());
        return none;
    }
    Track* next = y->getConnectedTrack();
    if (next == nullptr) {
        return none;
    }
    // A track that leads back into itself, such as a plain ring, keeps the direction of the walk.
    if (next == track) {
        return {next, at.second};
    }
    Intersection* start = next->getVertex(EDGE_POINT_START);
    Intersection* end = next->getVertex(EDGE_POINT_END);
    // When one intersection is both ends of the next track, it cannot tell which end is entered,
    // so the contact points decide: the start's gives forward, the end's gives inverse.
    if (start == end && start == y) {
        ContactPoint* startCp = next->getVertexAndContactPoint(EDGE_POINT_START).second;
        ContactPoint* endCp = next->getVertexAndContactPoint(EDGE_POINT_END).second;
        if (startCp == endCp) {
            TRACKPLAN_LOG_LINE("track ends and start at exactly the same point. I can't determine the direction");
            return none;
        }
        if (startCp != nullptr && startCp->position == cp->position) {
            return {next, TrackplanDirection(TRACKPLAN_DIRECTION_FORWARD)};
        }
        if (endCp != nullptr && endCp->position == cp->position) {
            return {next, TrackplanDirection(TRACKPLAN_DIRECTION_INVERSE)};
        }
        TRACKPLAN_LOG_LINE("contact point is no end of this track.");
        TRACKPLAN_LOG_LINE(x->position().print());
        TRACKPLAN_LOG_LINE(cp->position.print());
        TRACKPLAN_LOG_LINE(startCp == nullptr ? std::string("nullptr") : startCp->position.print());
        TRACKPLAN_LOG_LINE(endCp == nullptr ? std::string("nullptr") : endCp->position.print());
        return none;
    }
    if (y == start) {
        return {next, TrackplanDirection(TRACKPLAN_DIRECTION_FORWARD)};
    }
    if (y == end) {
        return {next, TrackplanDirection(TRACKPLAN_DIRECTION_INVERSE)};
    }
    TRACKPLAN_LOG_LINE("Intersection is no end of this track.");
    TRACKPLAN_LOG_LINE(y->position().print());
    TRACKPLAN_LOG_LINE(y->microPosition().print());
    return none;
}

// Goes from intersection to intersection until one belongs to a turnout; at other elements it
// crosses over and continues on the track behind them. The walk begins at pos. startPosition only
// counts as already visited, so that coming upon it ends the search. Gives nullptr if the way ends
// or repeats.
Turnout* Railnet::getNextTurnout(const RailnetPosition& pos, const TrackplanDirection& dir, int* elementsSum,
                                 std::set<Turnout*>* turnouts, RailnetPosition* startPosition)
{
    // Every continuation position met so far: a walk that meets one again
    // goes round in circles without a turnout.
    std::vector<RailnetPosition> visited;
    if (startPosition != nullptr) {
        visited.push_back(*startPosition);
    }
    RailnetPosition position = pos;
    TrackplanDirection direction = dir;
    TRACKPLAN_LOG_LINE("");
    if (startPosition != nullptr) {
        TRACKPLAN_LOG_LINE("startPosition is given");
        TRACKPLAN_LOG_LINE(segmentText(*startPosition, "TrackSegment of startPosition is nullptr"));
    }
    Turnout* result = nullptr;
    while (true) {
        TrackPoint* point = getNextTrackPoint(TRACK_POINT_TYPE_INTERSECTION, position, direction, elementsSum,
                                              turnouts, nullptr);
        if (point == nullptr) {
            TRACKPLAN_LOG_LINE("next Intersection not found");
            break;
        }
        Intersection* is = dynamic_cast<Intersection*>(point);
        if (is == nullptr || is->element() == nullptr) {
            TRACKPLAN_LOG_LINE("next trackpoint of type Intersection is not Intersection");
            break;
        }
        Element* element = is->element();
        result = dynamic_cast<Turnout*>(element->itemModel());
        if (result != nullptr) {
            break;
        }
        ContactPoint* cp = element->cross(is->contactPoint(), nullptr);
        if (cp == nullptr) {
            break;
        }
        Intersection* y = findIntersection(element, cp);
        if (y == nullptr) {
            TRACKPLAN_LOG_LINE("wirklich Sackgasse");
            break;
        }
        if (y->getConnectedTrack() == nullptr) {
            TRACKPLAN_LOG_LINE("intersection has no connected track");
            break;
        }
        // openTrack() and closeTrack() put outpoints at the start of a track, so entering at an
        // outpoint means walking forward.
        direction = TrackplanDirection(y->isOutpoint() ? TRACKPLAN_DIRECTION_FORWARD : TRACKPLAN_DIRECTION_INVERSE);
        const RailnetPosition next = getRailnetPosition(y, direction);
        // pos itself is not in visited, so in the first round only the comparison with position
        // notices a walk that comes straight back to it.
        if (next == position || std::find(visited.begin(), visited.end(), next) != visited.end()) {
            TRACKPLAN_LOG_LINE("no next turnout");
            break;
        }
        visited.push_back(next);
        TRACKPLAN_LOG_LINE("next loop");
        TRACKPLAN_LOG_LINE(segmentText(next, "TrackSegment of nextPosition is nullptr"));
        position = next;
    }
    TRACKPLAN_LOG_LINE("..end");
    return result;
}

// Lists the ways on from the track's end without regard to how a turnout is set: each connection
// line at the exit point gives one entry, so two lines give two. A line that leads to no track
// still gives an entry, with a null track, which callers have to check.
std::vector<Railnet::get_next_tracks_result_t> Railnet::getNextTracksAtEndOfTrack(Track* track,
                                                                                 const TrackplanDirection& dir)
{
    std::vector<get_next_tracks_result_t> result;
    const edge_point_t exitPoint = dir.isInverse() ? EDGE_POINT_START : EDGE_POINT_END;
    Intersection* x = track == nullptr ? nullptr : track->getVertex(exitPoint);
    ContactPoint* c = track == nullptr ? nullptr : track->getVertexAndContactPoint(exitPoint).second;
    Element* e = x == nullptr ? nullptr : x->element();
    if (e == nullptr || e->geoModel() == nullptr || c == nullptr) {
        return result;
    }
    for (ConnectionLine* line : e->geoModel()->connectionLines(c)) {
        ContactPoint* c2 = line->cross(c);
        get_next_tracks_result_t entry;
        entry.track = getTrackOf(e, c2);
        entry.iSectAtStartOfTrack = findIntersection(e, c2);
        if (entry.track != nullptr && entry.iSectAtStartOfTrack != nullptr) {
            entry.tplDirOnTrack = TrackplanDirection(entry.track->getDirectionIfStartAt(entry.iSectAtStartOfTrack, c2));
        }
        result.push_back(entry);
    }
    return result;
}

Block* Railnet::getOppositeBlock(Block* block, Isolator* iso)
{
    if (iso == nullptr) {
        return nullptr;
    }
    Block* opposite = iso->getOppositeBlock(block);
    if (opposite == nullptr) {
        TRACKPLAN_LOG_LINE("Block not found");
    }
    return opposite;
}

// Gives the direction in which the track leaves the block through the delimiter. getDirection()
// can throw; this is logged and becomes an undefined direction, so callers need no handler.
// withIds logs both ids as well and needs a block that is not null.
TrackplanDirection Railnet::directionOrUndefined__(Isolator* delimiter, Block* block, bool withIds)
{
    Track* track = getTrackOf(delimiter);
    if (track == nullptr) {
        return UNDEFINED_DIRECTION;
    }
    try {
        return track->getDirection(delimiter, block);
    } catch (const char* text) {
        TRACKPLAN_LOG_LINE("");
        TRACKPLAN_ERROR_LINE(text);
        if (withIds) {
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "InDelimiter: %d,  Block: %d",
                   delimiter->getId(), block->getLocalId());
        }
        TRACKPLAN_LOG_LINE("");
    } catch (...) {
        TRACKPLAN_LOG_LINE("");
        TRACKPLAN_ERROR_LINE("unknown error type from getDirection()");
        TRACKPLAN_LOG_LINE("");
    }
    return UNDEFINED_DIRECTION;
}

// Away from the delimiters the block's elements decide. In a delimiter's cell the order of points
// on the way out of the block does: tp before the delimiter gives true, the delimiter before tp
// gives false. A point at the delimiter's own spot is not inside, nor is one that its track does
// not carry. If several delimiters share the cell, the first one listed is used.
bool Railnet::isTrackPointInsideOfBlock(TrackPoint* tp, Block* block)
{
    if (tp == nullptr || block == nullptr) {
        return false;
    }
    const TrackplanPosition cell = tp->position();
    Isolator* delimiter = nullptr;
    for (Isolator* candidate : block->isolators()) {
        if (candidate->position() == cell) {
            delimiter = candidate;
            break;
        }
    }
    if (delimiter == nullptr) {
        return block->hasElementAt(cell);
    }
    Track* track = getTrackOf(delimiter);
    if (track == nullptr) {
        return false;
    }
    // Leaving the block through the delimiter, the points of its cell met
    // before it are inside.
    const TrackplanDirection out = directionOrUndefined__(delimiter, block, false);
    bool tpFound = false;
    bool delimiterFound = false;
    for (TrackPoint* point : track->getTrackPointList(out)) {
        if (point->position() != cell) {
            continue;
        }
        // Compared by position, so tp need not be the same object as the point on the track.
        const bool isTp = point->microPosition() == tp->microPosition();
        const bool isDelimiter = point->microPosition() == delimiter->microPosition();
        if (isTp && !isDelimiter && !delimiterFound) {
            return true;
        }
        if (isDelimiter && !isTp && !tpFound) {
            return false;
        }
        tpFound = tpFound || isTp;
        delimiterFound = delimiterFound || isDelimiter;
    }
    return false;
}

// Turns round the way out that directionOrUndefined__() finds: if the track leaves the block
// forward, inverse leads in.
TrackplanDirection Railnet::getTpDirFromDelimiterIntoBlock(Isolator* delimiter, Block* block)
{
    if (delimiter == nullptr || block == nullptr) {
        TRACKPLAN_LOG_LINE("Isolator oder Block ist nullptr");
        return UNDEFINED_DIRECTION;
    }
    return directionOrUndefined__(delimiter, block, true).inverse();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
