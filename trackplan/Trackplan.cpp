/*
 * Holds a model railway layout as elements in a grid, with micro elements standing on them, and
 * turns it into segments that carry a railnet of tracks and a blocknet of blocks. Elements and
 * micro elements are added first; save() then ties the micro elements to the elements in their
 * cells and builds the segments. Block lookup, distance records and element counts all work on
 * those segments. Segments are owned here and replaced by each analysis, so registered analysis
 * users have to let go before they are deleted. Distance records are filed in blocks, while new
 * counts go out through the plan manager as measure requests.
 */
#include "trackplan/Trackplan.h"

#include <algorithm>
#include <memory>

#include "template/Settings.h"
#include "trackplan/ITrackplanAnalysisUser.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/abstractelements/SegmentAnalysis.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/blocknet/ListedPointsByBlock.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/nets/railnet/track/Track.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// This text and the next are thrown as plain const char* values, so a handler has to catch const
// char*; one for std::exception does not see them.
const char* const NO_ELEMENTS = "Keine Gleisplanelemente vorhanden!";
const char* const CANNOT_ANALYSE = "GLEISPLAN KANN NICHT ANALYSIERT WERDEN";
// Bounds how many tracks deep one search for a delimiter may go. The start track does not count:
// the search passes through up to 100 tracks, looks along the 101st and then gives up.
const int MAX_TRACKS_TO_VISIT = 100;

bool isDelimiter(const TrackPoint* tp)
{
    return tp->trackPointType() == TRACK_POINT_TYPE_ISOLATOR || tp->trackPointType() == TRACK_POINT_TYPE_CONTACT;
}

bool contains(const Block::isolator_list_t& isolators, const Isolator* isolator)
{
    return std::find(isolators.begin(), isolators.end(), isolator) != isolators.end();
}

// No count yet: no record, or one whose count was never determined.
bool needsCount(const Block* block, int startId, int endId)
{
    // A zero count means "not determined" because storeNumOfElements__ never writes zero: a count
    // of none becomes 0.5 and a failed search leaves a cause code. A pair that failed is therefore
    // not searched again while its record exists.
    const LineDistanceProperties* ldp = block->getLDPs(startId, endId);
    return ldp == nullptr || ldp->numberOfElements == 0;
}

} // namespace

// Orders by id first and by position only among equal ids. A set ordered this way holds two
// elements with the same id at different cells, but refuses a second one with the same id and
// cell. Id and position must not change while an element is in such a set, or it can no longer be
// found.
bool Trackplan::cmpElemColl::operator()(const Element* lhs, const Element* rhs) const
{
    if (lhs->getId() != rhs->getId()) {
        return lhs->getId() < rhs->getId();
    }
    return lhs->getPosition() < rhs->getPosition();
}

Trackplan::Trackplan()
    : microelements(), segments_(), elements_(), grid__(), anyBlockStoreLineDistProps__(false), analysisUsers__()
{
}

Trackplan::~Trackplan()
{
    // The users let go while the segments still exist; only after that may the segments be
    // deleted.
    releaseAnalysisUsers_();
    // Users can outlive the plan. Without the cleared back pointer, a later addAnalysisUser on
    // another plan would call removeAnalysisUser on this destroyed one.
    for (ITrackplanAnalysisUser* user : analysisUsers__) {
        user->trackplan__ = nullptr;
    }
    deleteSegments__();
}

// A user belongs to one plan at a time, and its back pointer and the set here change together.
// Adding it again to the same plan does nothing; adding it to another plan takes it out of the
// former one first.
void Trackplan::addAnalysisUser(ITrackplanAnalysisUser* user)
{
    if (user == nullptr || user->trackplan__ == this) {
        return;
    }
    if (user->trackplan__ != nullptr) {
        user->trackplan__->removeAnalysisUser(user);
    }
    analysisUsers__.insert(user);
    user->trackplan__ = this;
}

void Trackplan::removeAnalysisUser(ITrackplanAnalysisUser* user)
{
    // The back pointer is cleared only if the user was registered here, so a call on the wrong
    // plan leaves the user's tie to its own plan intact.
    if (user != nullptr && analysisUsers__.erase(user) > 0) {
        user->trackplan__ = nullptr;
    }
}

void Trackplan::releaseAnalysisUsers_()
{
    // Copied: a user may leave while it lets go.
    const std::set<ITrackplanAnalysisUser*> users = analysisUsers__;
    for (ITrackplanAnalysisUser* user : users) {
        // The set is asked again for each user, because an earlier user's release may have taken
        // this one out, and the copied pointer may then no longer be valid.
        if (analysisUsers__.count(user) != 0) {
            user->releaseAnalysis();
        }
    }
}

// Keeps the element set and the grid in step: an element is in both or in neither. False is
// returned for null, for an id and cell already taken in the set, and for a refusal by the grid.
bool Trackplan::add(Element* element)
{
    if (element == nullptr) {
        return false;
    }
    if (!elements_.insert(element).second) {
        TRACKPLAN_LOG("insert not successful: %d", 0);
        return false;
    }
    const int result = grid__.add(element);
    if (result < 0) {
        TRACKPLAN_LOG("Not added element :%s ; error: %d", element->position().print().c_str(), result);
        // Takes back the insert above, so that an element the grid refused does not take part in
        // the analysis.
        elements_.erase(element);
        return false;
    }
    return true;
}

bool Trackplan::add(MicroElement* microElement)
{
    return microelements.insert(microElement).second;
}

bool Trackplan::remove(Element* element)
{
    const auto found = element == nullptr ? elements_.end() : elements_.find(element);
    // The lookup compares id and position, not the pointer, so it can hit a different object with
    // the same values. Only the very object passed in is removed.
    if (found == elements_.end() || *found != element) {
        return false;
    }
    elements_.erase(found);
    // The cell is emptied only if it still holds this element, so that another element standing
    // there is not lost.
    if (grid__.get(element->getPosition()) == element) {
        grid__.remove(element->getPosition());
    }
    return true;
}

bool Trackplan::remove(MicroElement* microElement)
{
    return microelements.erase(microElement) > 0;
}

// Elements and micro elements are only dropped from the collections, not deleted; the segments are
// deleted, since the plan owns them. Users are released first because they may still hold on to
// analysis results.
void Trackplan::clear()
{
    releaseAnalysisUsers_();
    elements_.clear();
    microelements.clear();
    deleteSegments__();
    const int result = grid__.clear();
    if (result < 0) {
        TRACKPLAN_LOG("error %d while clearing grid, trying forceClear", result);
        grid__.forceClear();
    }
}

void Trackplan::deleteSegments__()
{
    for (Segment* segment : segments_) {
        delete segment;
    }
    segments_.clear();
}

// Rebuilds the whole analysis from the present elements. The order matters: users let go before
// the segments disappear, and old signal links and micro element ties are cleared before new ones
// are made, or they would pile up from one save to the next. Micro elements that could not be
// placed do not fail the save; it needs at least one valid segment. A plan without elements ends
// in a thrown text, not in -1.
int Trackplan::save()
{
    releaseAnalysisUsers_();
    resetSignals__();
    clearMicroElements__();
    connectMicroElements__();
    return analyse__() >= 0 ? 0 : -1;
}

void Trackplan::resetSignals__()
{
    for (MicroElement* m : microelements) {
        if (Signal* signal = dynamic_cast<Signal*>(m)) {
            signal->resetAnalysisLinks();
        }
    }
}

void Trackplan::clearMicroElements__()
{
    for (Element* element : elements_) {
        element->clearMicroElements();
    }
    TRACKPLAN_LOG("Microelements cleared in %d elements", static_cast<int>(elements_.size()));
}

// Works through every micro element even after a failure; -1 tells that at least one was not
// attached.
int Trackplan::connectMicroElements__()
{
    int result = 0;
    for (MicroElement* m : microelements) {
        Element* element = getElement(m->position());
        if (element == nullptr) {
            // Nothing to stand on: it stays out of the analysis, which goes on.
            TRACKPLAN_WARNING("micro element %d stands on no element at %s and is left out", m->getId(),
                              m->position().print().c_str());
            result = -1;
        } else if (element->addMicroElement(m) != 0) {
            TRACKPLAN_LOG_LINE("Not added");
            result = -1;
        }
    }
    return result;
}

// Returns the number of valid segments less one, so zero or more means success. Three segments of
// which two are valid give 1, a single valid one gives 0, and none gives -1. Invalid segments are
// still kept in segments_. If no segment can be made at all, the run stops with -1 and keeps those
// built so far.
int Trackplan::analyse__()
{
    int result = -1;
    element_collection_t processed;
    deleteSegments__();
    while (Element* entry = getUnprocessedElement__(&processed)) {
        Segment* segment = SegmentAnalysis().run(this, entry);
        if (segment == nullptr) {
            TRACKPLAN_ERROR_LINE("no segment could be created");
            return -1;
        }
        if (segment->isValid()) {
            ++result;
        } else {
            TRACKPLAN_ERROR_LINE("segment invalid");
        }
        segments_.push_back(segment);
        // Everything the segment reached is marked as done, so the next entry comes from a part of
        // the plan not connected so far.
        processed.insert(segment->elements.begin(), segment->elements.end());
    }
    return result;
}

// Picks the entry for the next segment in two passes. Elements without exactly two contact points,
// or without a geometry model, come first; plain two-ended ones are taken only when no other is
// left. In a bare oval the first pass finds nothing and the second returns the first unprocessed
// element. Null means that everything is processed.
Element* Trackplan::getUnprocessedElement__(element_collection_t* processedElementList)
{
    if (elements_.empty()) {
        throw NO_ELEMENTS;
    }
    Element* found = nullptr;
    for (Element* element : elements_) {
        const bool plain = element->geoModel() != nullptr && element->geoModel()->contactPoints().size() == 2;
        if (!plain && processedElementList->count(element) == 0) {
            found = element;
            break;
        }
    }
    for (auto it = elements_.begin(); found == nullptr && it != elements_.end(); ++it) {
        if (processedElementList->count(*it) == 0) {
            found = *it;
        }
    }
    if (found != nullptr) {
        // Marked here already, so the loop in analyse__ moves on even if the segment built from
        // this element does not list it.
        processedElementList->insert(found);
    }
    return found;
}

void Trackplan::task()
{
    for (Segment* segment : segments_) {
        segment->task();
    }
}

Element* Trackplan::getElement(const TrackplanPosition& position)
{
    return grid__.get(position);
}

// Finds what lies across the contact at p. The element must not be null. The pointers may be used
// only if the last value is true; an empty cell and a neighbour without a matching contact both
// give false.
std::tuple<Element*, ContactPoint*, bool> Trackplan::getNeighbour(Element* el, TrackplanMicroPosition p)
{
    Element* neighbour = getElement(Track::getNeighbourPosition(el->position(), p));
    if (neighbour == nullptr) {
        return std::make_tuple(nullptr, nullptr, false);
    }
    // The contact that meets p lies on the opposite side of the neighbour. The half turn about z
    // reverses x and y but leaves z alone, so z is negated separately: (1, 0, 1) is met by (-1, 0,
    // -1).
    const grid::C3DGridPosition turned = p.rotate(180, grid::GRID_AXIS_Z);
    const TrackplanMicroPosition facing(turned.x()->value(), turned.y()->value(), -p.z()->value());
    ContactPoint* cp = neighbour->getContactPoint(facing);
    if (cp == nullptr) {
        return std::make_tuple(nullptr, nullptr, false);
    }
    return std::make_tuple(neighbour, cp, true);
}

Segment* Trackplan::getSegmentOf(Block* block) const
{
    if (block == nullptr) {
        return nullptr;
    }
    for (Segment* segment : segments_) {
        if (segment->blocknet != nullptr && segment->blocknet->find(block)) {
            return segment;
        }
    }
    return nullptr;
}

bool Trackplan::hasAnyBlockLineDistPropsStored() const
{
    return anyBlockStoreLineDistProps__;
}

std::vector<Block*> Trackplan::blocks__() const
{
    std::vector<Block*> all;
    for (Segment* segment : segments_) {
        if (segment->blocknet != nullptr) {
            const Blocknet::block_set_t blocks = segment->blocknet->blocks();
            all.insert(all.end(), blocks.begin(), blocks.end());
        }
    }
    return all;
}

// Needed after every removal, since one block losing its records says nothing about the others.
// Filing a record needs no such scan, because fileLDPs__ can simply set the flag.
void Trackplan::recomputeLdpFlag__()
{
    anyBlockStoreLineDistProps__ = false;
    for (Block* block : blocks__()) {
        if (block->hasLDPsStored()) {
            anyBlockStoreLineDistProps__ = true;
            return;
        }
    }
}

void Trackplan::removeAllLDPsForElV_(parameter::Parameterisable* elementView, ITrackplanManager* tpm)
{
    if (elementView == nullptr) {
        return;
    }
    long coordinates[3] = {0, 0, 0};
    const char* const names[3] = {"x1", "y1", "z1"};
    // All three coordinates are read before any block is touched, so a missing parameter leaves
    // every record in place.
    for (int i = 0; i < 3; ++i) {
        parameter::IProp* value = elementView->getValueP(names[i]);
        if (value == nullptr) {
            TRACKPLAN_LOG("element view without parameter %s, no record removed", names[i]);
            return;
        }
        coordinates[i] = value->asInt();
    }
    const TrackplanPosition cell(coordinates[0], coordinates[1], coordinates[2]);
    for (Block* block : blocks__()) {
        if (block->hasElementAt(cell)) {
            block->removeLDPsFromEG(tpm);
        }
    }
    recomputeLdpFlag__();
}

void Trackplan::removeAllLDPsForMel_(MicroElement* microElement, ITrackplanManager* tpm)
{
    if (microElement == nullptr) {
        return;
    }
    const int id = microElement->getId();
    for (Block* block : blocks__()) {
        if (block->hasLDPsForID(id)) {
            block->removeAllLDPsForMelID(id, tpm);
        }
    }
    recomputeLdpFlag__();
}

// Drops the records that belong to a measure object. Unlike the two removals above, it takes no
// plan manager.
void Trackplan::dropLDPsOfMeasure_(const IMeasureObject* measure)
{
    if (measure == nullptr) {
        return;
    }
    for (Block* block : blocks__()) {
        block->dropLDPsOfMeasure(measure);
    }
    recomputeLdpFlag__();
}

// Gives each track segment the elements it runs over, then its estimated length. Each track is
// followed from its start intersection, segment by segment, and within a segment from cell to
// cell. Some failures leave out just the one track; a missing vertex, a track without edges or a
// cell with more than two neighbours ends the whole run, so later tracks are not treated.
void Trackplan::analyseTrackSegments(Railnet* railnet)
{
    if (railnet == nullptr) {
        TRACKPLAN_LOG_LINE("");
        return;
    }
    TRACKPLAN_LOG_LINE("0000000000000000000000000000000000000000000");
    const Railnet::edge_list_t tracks = railnet->edges();
    TRACKPLAN_LOG("Railnet has %d tracks", static_cast<int>(tracks.size()));
    if (tracks.empty()) {
        TRACKPLAN_LOG_LINE("no track");
        return;
    }
    for (Track* track : tracks) {
        Intersection* startIs = track->getVertex(EDGE_POINT_START);
        Intersection* endIs = track->getVertex(EDGE_POINT_END);
        if (startIs == nullptr || endIs == nullptr) {
            TRACKPLAN_LOG_LINE(" no vertex");
            return;
        }
        TrackPoint* start = startIs;
        TrackPoint* end = endIs;
        const Track::edge_list_t segments = track->edges();
        if (segments.empty()) {
            TRACKPLAN_LOG_LINE("Track has no edges");
            return;
        }
        TrackSegment* segment = track->getSegment(start, TrackplanDirection(TRACKPLAN_DIRECTION_FORWARD));
        if (segment == nullptr) {
            TRACKPLAN_LOG_LINE("no segment leaves the start of the track, track left out");
            TRACKPLAN_LOG_LINE(track->print());
            continue;
        }
        // A segment's own start and end need not match the direction of travel. This tells whether
        // it is passed from its start to its end, and it is updated at every change of segment.
        bool forward = segment->getEdgePoint(start) == EDGE_POINT_START;
        const Track::ElementCells cells(*track);
        // Shared by all segments of the track, so that a later segment cannot lead the walk back
        // over cells of an earlier one.
        std::set<Element*> walked;
        // A sound track passes each of its segments once.
        for (size_t passes = 0; segment != nullptr; ++passes) {
            // Guards against segments that lead in a circle: with three segments, passes 0 to 2
            // are walked and a fourth is refused.
            if (passes == segments.size()) {
                TRACKPLAN_LOG_LINE("the segments of the track do not lead to its end, track left out");
                TRACKPLAN_LOG_LINE(track->print());
                break;
            }
            // Without this, a repeated run would add the same elements to the segment again.
            segment->clearElements();
            TrackPoint* entry = segment->getVertex(forward ? EDGE_POINT_START : EDGE_POINT_END);
            TrackPoint* exit = segment->getVertex(forward ? EDGE_POINT_END : EDGE_POINT_START);
            // Stays null if the segment ends at an intersection. The walk then has no micro
            // element to stop at and ends when no unwalked neighbour is left.
            MicroElement* endMicro =
                exit->trackPointType() == TRACK_POINT_TYPE_INTERSECTION ? nullptr : dynamic_cast<MicroElement*>(exit);
            Element* current = getElement(entry->position());
            while (true) {
                walked.insert(current);
                segment->addElement(current);
                if (endMicro != nullptr && current->hasMicroElement(endMicro)) {
                    // On a loop whose start and end share one element, a segment entered at a
                    // micro element can find its exit on that same element at once. Stopping there
                    // would leave out the whole loop, so the walk goes on until it runs out of
                    // unwalked cells.
                    const bool loopStart = current->position() == end->position() &&
                                           current->position() == start->position() &&
                                           entry->trackPointType() != TRACK_POINT_TYPE_INTERSECTION;
                    if (!loopStart) {
                        break;
                    }
                }
                const Track::element_list_t next = cells.nextElements(current);
                if (next.empty()) {
                    break;
                }
                if (next.size() > 2) {
                    TRACKPLAN_LOG_LINE("tempElList has unallowed size");
                    return;
                }
                if (next.size() == 1) {
                    if (walked.count(next.front()) > 0) {
                        break;
                    }
                    current = next.front();
                    continue;
                }
                Element* front = next.front();
                Element* back = next.back();
                const bool frontWalked = walked.count(front) > 0;
                const bool backWalked = walked.count(back) > 0;
                if (frontWalked && backWalked) {
                    break;
                }
                // The usual step in mid-track: one neighbour is where the walk came from, so the
                // other one is next.
                if (frontWalked != backWalked) {
                    current = frontWalked ? back : front;
                    continue;
                }
                // Neither neighbour has been walked, so the direction is open. If one of them
                // holds the end of the track, the walk takes the other, to go round the long way
                // instead of straight to the end.
                if (end->position() == front->position() || end->position() == back->position()) {
                    current = end->position() == front->position() ? back : front;
                    TRACKPLAN_LOG("use element at %s", current->position().print().c_str());
                } else if (current->position() == end->position() && current->position() == start->position()) {
                    TRACKPLAN_LOG_LINE("track is a loop with current element at the beginning");
                    // On a loop both neighbours look alike, so the contact point of the start
                    // intersection decides. It is turned by the element's rotation to get its side
                    // on the plan, and the cell on that side is the first step.
                    const TrackplanMicroPosition onPlan(
                        startIs->contactPoint()->position.rotate(current->rotation().get(), grid::GRID_AXIS_Z));
                    const TrackplanPosition cell = Track::getNeighbourPosition(current->position(), onPlan);
                    TRACKPLAN_LOG("first neighbour at %s", cell.print().c_str());
                    current = getElement(cell);
                    if (current == nullptr) {
                        TRACKPLAN_LOG_LINE("Kein Element an der Nachbarposition");
                        throw CANNOT_ANALYSE;
                    }
                } else {
                    TRACKPLAN_LOG_LINE("ich muss am Anfang des Tracks starten, sonst weiß ich nicht in welche "
                                       "Richtung ich analysieren soll");
                    // Reached when the walk has two unwalked neighbours, neither holds the end,
                    // and the current element is not a loop's start: nothing tells which way leads
                    // on.
                    throw CANNOT_ANALYSE;
                }
            }
            // Has to come after the walk, when the segment's elements are complete.
            segment->computeEstimatedLength();
            if (exit == end || exit == start) {
                break;
            }
            TrackSegment* following = nullptr;
            for (TrackSegment* candidate : segments) {
                if (candidate == segment) {
                    continue;
                }
                // The next segment touches the exit either with the end that keeps the direction
                // or with the opposite one, in which case the direction flips. Example: travelling
                // forward, a segment whose END lies at the exit is passed from END to START, so
                // forward becomes false.
                const edge_point_t ahead = forward ? EDGE_POINT_START : EDGE_POINT_END;
                const edge_point_t behind = forward ? EDGE_POINT_END : EDGE_POINT_START;
                if (candidate->getVertex(ahead) == exit || candidate->getVertex(behind) == exit) {
                    following = candidate;
                    forward = candidate->getVertex(ahead) == exit ? forward : !forward;
                    break;
                }
            }
            // The null segment assigned below ends the loop over this track; segments already
            // walked keep their elements.
            if (following == nullptr) {
                TRACKPLAN_LOG_LINE("no segment continues the track, track left out");
                TRACKPLAN_LOG_LINE(track->print());
            }
            segment = following;
        }
    }
    TRACKPLAN_LOG_LINE("111111111111111111111111111111111111111111111...end");
}

// The default stands for "not found, limit not reached", which the search returns for unusable
// input.
Trackplan::find_num_elem_start_end_result_t::find_num_elem_start_end_result_t()
    : numOfElements(0), endTpFound(false), maxNumVTReached(false)
{
}

Trackplan::find_num_elem_start_end_result_t::find_num_elem_start_end_result_t(int numOfElements, bool endTpFound,
                                                                              bool maxNumVTReached)
    : numOfElements(numOfElements), endTpFound(endTpFound), maxNumVTReached(maxNumVTReached)
{
}

// Files a distance record in the blocks its two points belong to. At least one point must be a
// delimiter: two delimiters are matched against the block borders, while with a single one the
// other point has to lie inside a bordered block.
rv_add_ldp_t Trackplan::addLineDistanceProperties_(MicroElement* start, MicroElement* end,
                                                   const LineDistanceProperties& ldp)
{
    if (start == nullptr || end == nullptr) {
        TRACKPLAN_LOG("%d: NULL-Pointer", RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK);
        return RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK;
    }
    const bool startIsDelimiter = isDelimiter(start);
    const bool endIsDelimiter = isDelimiter(end);
    if (startIsDelimiter && endIsDelimiter) {
        return addLDPsBetweenDelimiters__(start, end, ldp);
    }
    if (startIsDelimiter || endIsDelimiter) {
        return addLDPsFromDelimiter__(start, end, ldp);
    }
    TRACKPLAN_LOG("%d: Weder Start- noch Endpunkt ist ein Begrenzer", RV_ADD_LDP_ERROR_START_END_NO_DELIMITER);
    return RV_ADD_LDP_ERROR_START_END_NO_DELIMITER;
}

void Trackplan::fileLDPs__(Block* block, MicroElement* start, MicroElement* end, const LineDistanceProperties& ldp)
{
    block->setLDPs(start->getId(), end->getId(), ldp);
    anyBlockStoreLineDistProps__ = true;
}

rv_add_ldp_t Trackplan::addLDPsBetweenDelimiters__(MicroElement* start, MicroElement* end,
                                                   const LineDistanceProperties& ldp)
{
    Isolator* startIso = dynamic_cast<Isolator*>(start);
    Isolator* endIso = dynamic_cast<Isolator*>(end);
    if (startIso == nullptr || endIso == nullptr) {
        TRACKPLAN_LOG("%d: NULL-Pointer", RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK);
        return RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK;
    }
    // The start is tried first, and the other variable always holds the opposite point. If both
    // are sensor switches, the start counts as the sensor and the end as the delimiter.
    SensorSwitch* sensor = dynamic_cast<SensorSwitch*>(startIso);
    Isolator* other = endIso;
    if (sensor == nullptr) {
        sensor = dynamic_cast<SensorSwitch*>(endIso);
        other = startIso;
    }
    const bool mixedWithSensor = sensor != nullptr && !Settings::getInstance()->isPureDigital();
    bool filed = false;
    for (Segment* segment : segments_) {
        if (segment->blocknet == nullptr) {
            continue;
        }
        const Blocknet::block_set_t blocks = segment->blocknet->blocks();
        bool filedInSegment = false;
        // No break after a hit: the record is filed in every block that has this pair as a valid
        // combination, and in all segments.
        for (Block* block : blocks) {
            if (block->isCombiValidInOutDelim(startIso, endIso)) {
                fileLDPs__(block, start, end, ldp);
                filedInSegment = true;
            }
        }
        // In mixed operation a sensor switch need not delimit the block it
        // lies in: file the record where the other one delimits and the
        // sensor switch lies inside.
        if (!filedInSegment && mixedWithSensor && segment->railnet != nullptr) {
            for (Block* block : blocks) {
                if (contains(block->isolators(), other) && segment->railnet->isTrackPointInsideOfBlock(sensor, block)) {
                    fileLDPs__(block, start, end, ldp);
                    filedInSegment = true;
                }
            }
        }
        filed = filed || filedInSegment;
    }
    if (!filed) {
        TRACKPLAN_LOG("%d: Start- UND Endpunkt begrenzen keinen gemeinsamen Block oder sind im Mischbetrieb beides "
                      "Sensoren",
                      RV_ADD_LDP_ERROR_DELIMITERS_NOT_SAME_BLOCK);
        return RV_ADD_LDP_ERROR_DELIMITERS_NOT_SAME_BLOCK;
    }
    return RV_ADD_LDP_SUCCESS;
}

// Expects exactly one of the two points to be a delimiter. The record goes to the first bordered
// block that holds the other point, and the search ends there, unlike with two delimiters.
rv_add_ldp_t Trackplan::addLDPsFromDelimiter__(MicroElement* start, MicroElement* end,
                                               const LineDistanceProperties& ldp)
{
    Isolator* delimiter = dynamic_cast<Isolator*>(start);
    MicroElement* placed = end;
    if (delimiter == nullptr) {
        delimiter = dynamic_cast<Isolator*>(end);
        placed = start;
    }
    if (delimiter == nullptr) {
        TRACKPLAN_LOG("%d: NULL-Pointer", RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK);
        return RV_ADD_LDP_ERROR_NULLPTR_NO_DELIMITER_NO_BLOCK;
    }
    std::vector<Block*> bordered;
    Railnet* railnet = nullptr;
    for (Segment* segment : segments_) {
        if (segment->blocknet == nullptr) {
            continue;
        }
        for (Block* block : segment->blocknet->blocks()) {
            if (contains(block->isolators(), delimiter)) {
                bordered.push_back(block);
                // The blocks bordered by the delimiter share this one railnet below, so they are
                // expected to lie in a single segment.
                railnet = segment->railnet;
            }
        }
    }
    if (bordered.empty() || railnet == nullptr) {
        TRACKPLAN_LOG("%d: Keines der gewählten Objekte ist einem Blockanfang oder -ende zuzuordnen",
                      RV_ADD_LDP_ERROR_DELIMITERS_NOT_BLOCK_START_END);
        return RV_ADD_LDP_ERROR_DELIMITERS_NOT_BLOCK_START_END;
    }
    for (Block* block : bordered) {
        if (railnet->isTrackPointInsideOfBlock(placed, block)) {
            fileLDPs__(block, start, end, ldp);
            return RV_ADD_LDP_SUCCESS;
        }
    }
    TRACKPLAN_LOG("%d: Keinen Block gefunden, zu dem Begrenzer UND MicroElement gehören",
                  RV_ADD_LDP_ERROR_DELIMITER_MELEM_NOT_SAME_BLOCK);
    return RV_ADD_LDP_ERROR_DELIMITER_MELEM_NOT_SAME_BLOCK;
}

// Requests a count of elements for each delimiter pair of each block, and for each listed signal
// and uncoupling track against the delimiters of the block it lies in. Pairs that already have a
// count are skipped, so a repeated call only fills gaps. Segments with fewer than three blocks are
// left out.
void Trackplan::determineStoreNumOfElements_(std::list<Signal*>& signalList,
                                             std::list<Accessory*>& uncouplingTrackList,
                                             ITrackplanManager* tpm) const
{
    TRACKPLAN_LOG_LINE("<<");
    int number = 0;
    for (Segment* segment : segments_) {
        ++number;
        if (segment->blocknet == nullptr || segment->blocknet->blocks().size() < 3) {
            TRACKPLAN_LOG("Segment %d hat weniger als 3 Blöcke! Anzahl Gleisplan-Elemente NICHT bestimmt.", number);
            continue;
        }
        Railnet* railnet = segment->railnet;
        const Blocknet::block_set_t blocks = segment->blocknet->blocks();
        ListedPointsByBlock<Signal> signals(signalList, blocks);
        ListedPointsByBlock<Accessory> uncouplingTracks(uncouplingTrackList, blocks);
        for (Block* block : blocks) {
            for (const auto& combination : block->getDelimiterCombinations()) {
                Isolator* from = combination.first;
                Isolator* to = combination.second;
                if (!needsCount(block, from->getId(), to->getId())) {
                    continue;
                }
                std::set<Track*> visitedTracks;
                // From a delimiter the way into the block is known, so one search is enough. A
                // signal or uncoupling track inside the block has to be tried in both directions.
                const TrackplanDirection dir = railnet->getTpDirFromDelimiterIntoBlock(from, block);
                const find_num_elem_start_end_result_t r = findNumberOfElementsFromStartToEnd__(
                    from, to, railnet, nullptr, dir, visitedTracks, MAX_TRACKS_TO_VISIT);
                int numOfElements = r.endTpFound ? r.numOfElements : NUM_ELEMS_CAUSE_END_NOT_FOUND_ONLY_OTHER;
                // Reaching the limit overrides the "not found" code, so the record shows that the
                // search was cut short.
                if (r.maxNumVTReached) {
                    numOfElements = NUM_ELEMS_CAUSE_MAX_TRACKS_VISITED;
                    TRACKPLAN_WARNING("Begrenzer, numMaxTracks: Start:%d, End:%d, Abbruch bei Block:%d", from->getId(),
                                      to->getId(), block->getLocalId());
                }
                storeNumOfElements__(block, from->getId(), to->getId(), numOfElements, tpm);
            }
            determineStoreNumOfElemsOfListed__(signals, block, railnet, tpm);
            determineStoreNumOfElemsOfListed__(uncouplingTracks, block, railnet, tpm);
        }
    }
    TRACKPLAN_LOG_LINE(">>");
}

template <typename T>
void Trackplan::determineStoreNumOfElemsOfListed__(ListedPointsByBlock<T>& listed, Block* block, Railnet* railnet,
                                                   ITrackplanManager* tpm) const
{
    for (const auto& entry : listed.mayLieIn(block)) {
        // An entry that does not lie inside this block is not taken, so it stays available for the
        // blocks that follow.
        if (railnet->isTrackPointInsideOfBlock(*entry, block)) {
            determineStoreNumOfElemFromMicroElementToBlockDelimiters__(*entry, block, railnet, tpm);
            listed.take(entry);
        }
    }
}

void Trackplan::determineStoreNumOfElemFromMicroElementToBlockDelimiters__(MicroElement* me, Block* block,
                                                                           Railnet* railnet,
                                                                           ITrackplanManager* tpm) const
{
    for (Isolator* delimiter : block->isolators()) {
        if (!needsCount(block, me->getId(), delimiter->getId())) {
            continue;
        }
        int numOfElements = NUM_ELEMS_CAUSE_END_NOT_FOUND_ONLY_OTHER;
        // The first direction that reaches the delimiter wins. Hitting the track limit ends the
        // attempt without trying the other direction.
        for (trackplan_direction_t dir : {TRACKPLAN_DIRECTION_FORWARD, TRACKPLAN_DIRECTION_INVERSE}) {
            // Fresh for each direction, or tracks seen on the way forward would block the way
            // back.
            std::set<Track*> visitedTracks;
            const find_num_elem_start_end_result_t r = findNumberOfElementsFromStartToEnd__(
                me, delimiter, railnet, nullptr, TrackplanDirection(dir), visitedTracks, MAX_TRACKS_TO_VISIT);
            if (r.maxNumVTReached) {
                numOfElements = NUM_ELEMS_CAUSE_MAX_TRACKS_VISITED;
                TRACKPLAN_WARNING("MicroElem type:%d, numMaxTracks: MEl:%d, Begrenzer:%d, Abbruch bei Block:%d",
                                  static_cast<int>(me->type()), me->getId(), delimiter->getId(), block->getLocalId());
                break;
            }
            if (r.endTpFound) {
                numOfElements = r.numOfElements;
                break;
            }
        }
        storeNumOfElements__(block, me->getId(), delimiter->getId(), numOfElements, tpm);
    }
}

// Counts elements from one point to a delimiter, going from track to track by recursion. A result
// without the end point found always carries a count of 0, which lets the caller add the results
// of its branches without checking them.
Trackplan::find_num_elem_start_end_result_t Trackplan::findNumberOfElementsFromStartToEnd__(
    TrackPoint* startTp, TrackPoint* endTp, Railnet* railnet, Track* track, const TrackplanDirection& dir,
    std::set<Track*>& visitedTracks, int maxTracksToVisit) const
{
    find_num_elem_start_end_result_t result;
    if (startTp == nullptr || endTp == nullptr || railnet == nullptr) {
        TRACKPLAN_ERROR_LINE("startTp, endTp oder railnet ist ein nullptr");
        return result;
    }
    const bool pureDigital = Settings::getInstance()->isPureDigital();
    // Only the delimiter type of the current operating mode ends a search: contacts in pure
    // digital operation, isolators in mixed operation. Another type of end point gives "not found"
    // at once.
    const track_point_type_t endType = pureDigital ? TRACK_POINT_TYPE_CONTACT : TRACK_POINT_TYPE_ISOLATOR;
    if (endTp->trackPointType() != endType) {
        TRACKPLAN_LOG_LINE(pureDigital ? "'Rein Digital'! Ende ist KEIN Sensor/Kontakt"
                                       : "Mischbetrieb! Ende ist KEIN Isolator");
        return result;
    }
    // The recursion passes the track along because it starts at an intersection, where several
    // tracks meet; only the first call looks the track up from its point.
    Track* trackOfStartTp = track != nullptr ? track : railnet->getTrackOf(startTp);
    TrackSegment* segment = trackOfStartTp == nullptr ? nullptr : trackOfStartTp->getSegment(startTp, dir);
    if (segment == nullptr) {
        TRACKPLAN_ERROR_LINE("trackofStartTp ist ein nullptr");
        return result;
    }
    const TrackPosition startPosition(segment, physics::Length(0.0, physics::LENGTH_UNIT_METER));
    int count = 0;
    TrackPoint* found = trackOfStartTp->getNext(endType, startPosition, dir, &count);
    if (found != nullptr) {
        // The first delimiter met settles the search. If it is not the wanted one, another
        // delimiter lies in between and the end is not reachable this way.
        return found == endTp ? find_num_elem_start_end_result_t(count, true, false) : result;
    }
    // Tested only after this track has been searched, so an end on the last permitted track is
    // still found. The limit is passed by value and thus measures the depth of one path, not the
    // total over all branches.
    if (maxTracksToVisit == 0) {
        TRACKPLAN_WARNING("%s", "Maximale Anzahl an Tracks durchsucht! Keinen passenden Begrenzer gefunden");
        return find_num_elem_start_end_result_t(0, false, true);
    }
    --maxTracksToVisit;
    count = 0;
    trackOfStartTp->getNext(TRACK_POINT_TYPE_INTERSECTION, startPosition, dir, &count);
    if (railnet->getTrackOf(endTp) == trackOfStartTp) {
        ++count;
    }
    result.numOfElements = count;
    bool lastMaxNumVTReached = false;
    for (const Railnet::get_next_tracks_result_t& next : railnet->getNextTracksAtEndOfTrack(trackOfStartTp, dir)) {
        if (next.track == nullptr) {
            continue;
        }
        // The set is shared by reference through the whole recursion, so tracks that form a circle
        // cannot be followed endlessly.
        if (!visitedTracks.insert(next.track).second) {
            result = find_num_elem_start_end_result_t(0, false, lastMaxNumVTReached);
            break;
        }
        if (next.iSectAtStartOfTrack != nullptr && next.tplDirOnTrack.get() != TRACKPLAN_DIRECTION_UNDEFINED) {
            const find_num_elem_start_end_result_t r = findNumberOfElementsFromStartToEnd__(
                next.iSectAtStartOfTrack, endTp, railnet, next.track, next.tplDirOnTrack, visitedTracks,
                maxTracksToVisit);
            // A failed branch adds 0, so this track's own count survives until a branch succeeds:
            // 4 here, 0 from the first branch and 3 from the second make 7.
            result.numOfElements += r.numOfElements;
            result.endTpFound = r.endTpFound;
            result.maxNumVTReached = r.maxNumVTReached;
            lastMaxNumVTReached = r.maxNumVTReached;
        }
        if (result.endTpFound || result.maxNumVTReached) {
            break;
        }
    }
    if (!result.endTpFound) {
        result.numOfElements = 0;
    }
    return result;
}

void Trackplan::storeNumOfElements__(Block* block, int startId, int endId, int numOfElements,
                                     ITrackplanManager* tpm) const
{
    LineDistanceProperties ldp;
    ldp.startID = startId;
    ldp.endID = endId;
    // 0.5 marks a count of none, so the pair is not counted again.
    ldp.numberOfElements = numOfElements == 0 ? 0.5 : static_cast<double>(numOfElements);
    // The new record takes over the lengths and height already known for the pair, so that adding
    // a count does not lose them.
    if (const LineDistanceProperties* known = block->getLDPs(startId, endId)) {
        ldp.manualLength = known->manualLength;
        ldp.calculatedLength = known->calculatedLength;
        ldp.estimatedLength = known->estimatedLength;
        ldp.verticalHeight = known->verticalHeight;
    }
    if (tpm != nullptr) {
        // If the request fails, the pair still has no count, and the next
        // determineStoreNumOfElements_ tries it again.
        tpm->requestNewMeasure(ldp);
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
