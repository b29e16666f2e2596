/*
 * Keeps a track as a graph of points and segments between two end intersections and answers
 * questions about walks along it. Point lists, searches and segment lookups read an index that is
 * built on first use and dropped when an end is set, so code that changes the graph has to drop it
 * too. getDirection() walks segment by segment from an isolator and weighs the blocks it meets.
 * The neighbour search for elements is independent of the graph and works on cell positions alone.
 */
#include "trackplan/nets/railnet/track/Track.h"

#include <algorithm>

#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/elements/ContactPoint.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/specifications/Isolator.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Reduces a coordinate to a step of one cell: 60 gives 1, -30 gives -1 and 0 stays 0.
long sign(long value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Thrown as a const char*, so callers have to catch that type.
const char* const NO_SEGMENT = "NO SEGMENT";

} // namespace

Track::Track() : elements(), contactPoints__(nullptr, nullptr), index__() {}

// Segments still in the graph are owned by the track; points and elements are not deleted here.
Track::~Track()
{
    for (TrackSegment* segment : edges()) {
        delete segment;
    }
}

// The intersection must not be null, since its own contact point is read here.
int Track::setIntersection(Intersection* is, edge_point_t p)
{
    return setIntersection(is, is->contactPoint(), p);
}

// The contact point is kept beside the vertex because both ends may be the same intersection, and
// then only the contact points tell them apart. The new end is set and the index dropped before
// connect() receives this track.
int Track::setIntersection(Intersection* is, ContactPoint* cp, edge_point_t p)
{
    if (p == EDGE_POINT_START) {
        contactPoints__.first = cp;
    } else {
        contactPoints__.second = cp;
    }
    setVertex(is, p);
    changed_();
    return is->connect(cp, this);
}

std::pair<TrackPoint*, ContactPoint*> Track::getVertexAndContactPoint(edge_point_t p) const
{
    ContactPoint* cp = p == EDGE_POINT_START ? contactPoints__.first : contactPoints__.second;
    return {getVertex(p), cp};
}

// The pair is the edge point a walk comes from and the one it goes to. An undefined direction is
// handled like FORWARD.
std::pair<edge_point_t, edge_point_t> Track::translateTrackDirectionToEdgePoint(const TrackplanDirection& dir)
{
    if (dir.isInverse()) {
        return {EDGE_POINT_END, EDGE_POINT_START};
    }
    return {EDGE_POINT_START, EDGE_POINT_END};
}

// Only FORWARD selects the START vertex, so an undefined direction acts like INVERSE here, whereas
// getSegment() treats it like FORWARD. The result is null while that end is not set.
Element* Track::getStartElement(const TrackplanDirection& dir) const
{
    const Intersection* is = getVertex(dir.isForward() ? EDGE_POINT_START : EDGE_POINT_END);
    return is == nullptr ? nullptr : is->element();
}

Element* Track::getEndElement(const TrackplanDirection& dir) const
{
    const Intersection* is = getVertex(dir.isForward() ? EDGE_POINT_END : EDGE_POINT_START);
    return is == nullptr ? nullptr : is->element();
}

// Not const because the lookup may have to build the index first.
bool Track::hasTrackPoint(TrackPoint* tp)
{
    return tp != nullptr && indexed__().hasVertex(tp);
}

TrackSegment* Track::getSegment(TrackPoint* tp, const TrackplanDirection& dir)
{
    if (tp == nullptr) {
        return nullptr;
    }
    if (!dir.isForward() && !dir.isInverse()) {
        TRACKPLAN_LOG_LINE("TRACKPLAN_DIRECTION_UNKNOWN");
    }
    // Anything but INVERSE counts as forward, including the undefined direction logged above. Null
    // means that no segment leaves the point that way.
    return indexed__().segmentLeaving(tp, !dir.isInverse());
}

// Gives the position at 0 m on the outermost segment of the end where the walk enters. It throws a
// C string when the direction is undefined, the end is not set or no segment leaves it, so the
// returned position has a segment.
TrackPosition Track::getStartPosition(const TrackplanDirection& dir)
{
    Intersection* entry = dir.isForward() ? getVertex(EDGE_POINT_START)
                                          : (dir.isInverse() ? getVertex(EDGE_POINT_END) : nullptr);
    if (entry == nullptr) {
        TRACKPLAN_LOG_LINE("no start position found");
        throw "NO START POSITION";
    }
    TrackSegment* segment = getSegment(entry, dir);
    if (segment == nullptr) {
        TRACKPLAN_LOG_LINE("no segment");
        LOGGER(entry->print(), tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        throw NO_SEGMENT;
    }
    return TrackPosition(segment, physics::Length(0.0, physics::LENGTH_UNIT_METER));
}

Track::track_point_list_t Track::getTrackPointList(const TrackplanDirection& dir)
{
    const TrackIndex& index = indexed__();
    if (index.problem() != nullptr) {
        TRACKPLAN_LOG_LINE(index.problem());
    }
    // A copy, so that reversing it leaves the index in forward order for later calls.
    track_point_list_t list = index.points();
    if (dir.isInverse()) {
        std::reverse(list.begin(), list.end());
    }
    return list;
}

// Finds the next point of the given type after the position, not counting the point the walk
// starts from. elementsSum may be null; otherwise it is added to, not set, and it also grows when
// the search ends without a hit.
TrackPoint* Track::getNext(track_point_type_t type, const TrackPosition& pos, const TrackplanDirection& dir,
                           int* elementsSum)
{
    TrackSegment* segment = pos.trackSegment();
    if (segment == nullptr) {
        return nullptr;
    }
    // The vertex behind the walk, so that the first step crosses the segment the position lies on.
    TrackPoint* reference = segment->getVertex(dir.isInverse() ? EDGE_POINT_END : EDGE_POINT_START);
    const TrackIndex& chain = indexed__();
    if (chain.problem() != nullptr) {
        TRACKPLAN_LOG_LINE(chain.problem());
    }
    // The reference stays valid through the loop because nothing in it changes the track, so
    // getSegment() reuses the same index.
    const track_point_list_t& list = chain.points();

    // On a loop track an INVERSE walk from the shared point begins at the end.
    const bool loopEntry = dir.isInverse() && list.size() > 1 && list.front() == reference &&
                           list.back() == list.front();
    // For the loop list L, p, L an INVERSE walk starts at index 2 instead of 0. An index equal to
    // the list size stands for a point that is not in the list.
    size_t index = loopEntry ? list.size() - 1 : chain.placeOf(reference);
    if (index == list.size()) {
        return nullptr;
    }
    while (true) {
        if (elementsSum != nullptr) {
            // Counted before the step, so the segment leading to the hit is included. Segments of
            // 3, 1 and 2 elements add 2, 0 and 1.
            TrackSegment* passed = getSegment(list[index], dir);
            if (passed != nullptr && passed->elementsSize() > 1) {
                // Consecutive segments share the element at their common point.
                *elementsSum += passed->elementsSize() - 1;
            }
        }
        if (dir.isForward()) {
            if (index + 1 >= list.size()) {
                return nullptr;
            }
            ++index;
        } else if (dir.isInverse()) {
            if (index == 0) {
                return nullptr;
            }
            --index;
        } else {
            return list[index]->trackPointType() == type ? list[index] : nullptr;
        }
        if (list[index]->trackPointType() == type) {
            return list[index];
        }
    }
}

bool Track::sameCellAsIsolator__(TrackPoint* p, Isolator* iso) const
{
    return p->position() == iso->position();
}

// Finds the direction in which the track leaves the block at the isolator. It walks FORWARD first
// and looks for evidence of either block at the isolators on the way and at the end of the track;
// if there is none, it repeats the walk INVERSE. Evidence of the opposite block confirms the
// walking direction, evidence of the block itself reverses it. Throws a C string if the block has
// no opposite at the isolator or the chain breaks off.
TrackplanDirection Track::getDirection(Isolator* iso, Block* block)
{
    if (iso == nullptr || block == nullptr) {
        TRACKPLAN_LOG_LINE("NULLPOINTER");
        return TrackplanDirection(TRACKPLAN_DIRECTION_UNDEFINED);
    }
    Block* opposite = iso->getOppositeBlock(block);
    if (opposite == nullptr) {
        throw "OPPOSITE BLOCK NOT FOUND";
    }
    TrackplanDirection d(TRACKPLAN_DIRECTION_FORWARD);
    bool crossedTwice = false;
    bool turned = false;
    TrackPoint* last = getVertex(EDGE_POINT_END);
    TrackSegment* segment = getSegment(iso, d);

    while (true) {
        if (segment == nullptr) {
            throw NO_SEGMENT;
        }
        TrackPoint* p = segment->getNextTrackPoint(d.get());
        Isolator* delimiter = dynamic_cast<Isolator*>(p);
        if (delimiter != nullptr) {
            const TrackplanPosition cell = p->position();
            const bool delimitsBlock = block->blockDirectionIfStartsAt(delimiter) != -1;
            const bool delimitsOpposite = opposite->blockDirectionIfStartsAt(delimiter) != -1;
            // The cell of the starting isolator cannot tell the two sides apart, so cell evidence
            // counts only elsewhere.
            if (!sameCellAsIsolator__(p, iso)) {
                if (block->hasElementAt(cell)) {
                    // An isolator that also borders the other block is ambiguous, so the cell
                    // decides nothing and the walk goes on with the crossing noted.
                    if (!delimitsOpposite) {
                        return d.inverse();
                    }
                    crossedTwice = true;
                } else if (opposite->hasElementAt(cell)) {
                    if (!delimitsBlock) {
                        return d;
                    }
                    crossedTwice = true;
                }
            }
            // A border of the opposite block alone shows that the walk has left through the
            // opposite block; the case below is its mirror image.
            if (delimitsOpposite && !delimitsBlock) {
                return d;
            }
            if (delimitsBlock && !delimitsOpposite) {
                return d.inverse();
            }
            // Another border between the same two blocks: behind it the walk is back on the side
            // it came from, so evidence at the track end is read the other way round.
            if (delimitsBlock && delimitsOpposite) {
                crossedTwice = true;
            }
            segment = getSegment(p, d);
            continue;
        }
        if (p != last) {
            segment = getSegment(p, d);
            continue;
        }

        const TrackplanPosition cell = last->position();
        // An end in the isolator's own cell is used only after a crossing; otherwise it gives no
        // evidence and the other direction is tried.
        if (cell == iso->position()) {
            if (crossedTwice) {
                TRACKPLAN_LOG_LINE("doubleIsolatorCrossed");
                if (block->hasElementAt(cell)) {
                    return d;
                }
                if (opposite->hasElementAt(cell)) {
                    return d.inverse();
                }
            }
        } else {
            // On a FORWARD walk ending in a cell of the opposite block the answer is FORWARD, or
            // INVERSE if a double border was crossed.
            if (block->hasElementAt(cell)) {
                return crossedTwice ? d : d.inverse();
            }
            if (opposite->hasElementAt(cell)) {
                return crossedTwice ? d.inverse() : d;
            }
            TRACKPLAN_LOG_LINE("Direction could not be determined");
        }
        // Limits the search to two walks, one per direction.
        if (turned) {
            TRACKPLAN_LOG_LINE("beide Richtungen fehlgeschlagen");
            return TrackplanDirection(TRACKPLAN_DIRECTION_UNDEFINED);
        }
        if (cell != iso->position()) {
            TRACKPLAN_LOG_LINE("ändere Richtung");
        }
        // The second walk needs the other end as its goal and must forget the crossing, which
        // belonged to the first walk only.
        d = TrackplanDirection(TRACKPLAN_DIRECTION_INVERSE);
        segment = getSegment(iso, d);
        last = getVertex(EDGE_POINT_START);
        crossedTwice = false;
        turned = true;
    }
}

// With two different ends the intersection alone decides and the contact point is ignored. With
// one intersection at both ends the contact point must match exactly one of them.
trackplan_direction_t Track::getDirectionIfStartAt(Intersection* is, ContactPoint* cp)
{
    Intersection* start = getVertex(EDGE_POINT_START);
    Intersection* end = getVertex(EDGE_POINT_END);
    if (start != end) {
        if (is == start) {
            return TRACKPLAN_DIRECTION_FORWARD;
        }
        return is == end ? TRACKPLAN_DIRECTION_INVERSE : TRACKPLAN_DIRECTION_UNDEFINED;
    }
    if (is != start) {
        return TRACKPLAN_DIRECTION_UNDEFINED;
    }
    ContactPoint* atStart = contactPoints__.first;
    ContactPoint* atEnd = contactPoints__.second;
    // Compared by position, not by pointer, so a different object at the same place matches. If
    // both ends have equal positions, neither case below applies and the result is undefined.
    const bool matchesStart = cp != nullptr && atStart != nullptr && atStart->position == cp->position;
    const bool matchesEnd = cp != nullptr && atEnd != nullptr && atEnd->position == cp->position;
    if (matchesStart && !matchesEnd) {
        return TRACKPLAN_DIRECTION_FORWARD;
    }
    if (matchesEnd && !matchesStart) {
        return TRACKPLAN_DIRECTION_INVERSE;
    }
    TRACKPLAN_LOG_LINE("error getting direction");
    return TRACKPLAN_DIRECTION_UNDEFINED;
}

// Must follow a change of the graph or its ends; otherwise queries would go on using the old
// chain.
void Track::changed_()
{
    index__.reset();
}

// Builds the index on the first query after a change. The reference is valid only until the next
// changed_().
const TrackIndex& Track::indexed__()
{
    if (!index__) {
        index__.reset(new TrackIndex(*this));
    }
    return *index__;
}

Track::ElementCells::ElementCells(const Track& track) : cells__()
{
    for (Element* element : track.elements) {
        if (element != nullptr) {
            // emplace() keeps the first entry, so if two elements share a cell, the one earlier in
            // the list is found.
            cells__.emplace(element->position(), element);
        }
    }
}

Track::element_list_t Track::ElementCells::nextElements(Element* el) const
{
    element_list_t result;
    if (el == nullptr || el->geoModel() == nullptr) {
        return result;
    }
    for (ContactPoint* cp : el->geoModel()->contactPoints()) {
        // Contact points are stored unrotated in the model, so they are turned by the element's
        // rotation before the cell they face is worked out. Results follow the order of the
        // contact points.
        const TrackplanMicroPosition onPlan(cp->position.rotate(el->rotation().get(), grid::GRID_AXIS_Z));
        const auto found = cells__.find(getNeighbourPosition(el->position(), onPlan));
        if (found != cells__.end()) {
            result.push_back(found->second);
        }
    }
    return result;
}

// The cell map is rebuilt on every call, so it reflects the current list at the cost of one pass
// over it. For many lookups on an unchanged list, one ElementCells object can be reused.
Track::element_list_t Track::getNextElements(Element* inEl)
{
    return ElementCells(*this).nextElements(inEl);
}

// The y sign is flipped because cells count y the opposite way; z is already a whole step and is
// taken as it is. Thus (-120, -120, 0) gives (-1, 1, 0).
TrackplanPosition Track::getOffsetNeighbourPosition(TrackplanMicroPosition mp)
{
    return TrackplanPosition(sign(mp.x()->value()), -sign(mp.y()->value()), mp.z()->value());
}

TrackplanPosition Track::getNeighbourPosition(TrackplanPosition p, const TrackplanMicroPosition& mp)
{
    return TrackplanPosition(p + getOffsetNeighbourPosition(mp));
}

// Reverses only the element list; end intersections, segments and the index keep their order.
void Track::invertElements()
{
    std::reverse(elements.begin(), elements.end());
}

// Can be called before the ends are set; a missing one is printed as nullptr.
std::string Track::print() const
{
    const Intersection* start = getVertex(EDGE_POINT_START);
    const Intersection* end = getVertex(EDGE_POINT_END);
    return "Track Begin: " + (start == nullptr ? std::string("nullptr") : start->print()) +
           ", End: " + (end == nullptr ? std::string("nullptr") : end->print());
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
