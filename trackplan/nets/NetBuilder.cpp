/*
 * Builds a rail net by a depth-first walk over the track elements, then groups the same elements
 * into blocks. One loop alternates processElement__, which enters, analyses and leaves an element,
 * with findNext__, which steps to the neighbour, or jumpBack__, which returns to an element put
 * aside with exits left. The position, the open track and its direction travel in one
 * RailnetAnalysisState, while the records and the block numbers are shared through members.
 * Isolators and sensor switches passed on the way are noted with the block numbers on their two
 * sides, and buildBlockNet__ turns these pairs into block nets, so it has to run after
 * buildRailnet__.
 */
#include "trackplan/nets/NetBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <tuple>

#include "template/Settings.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/elements/Element.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/nets/railnet/RailnetAnalysisElement.h"
#include "trackplan/nets/railnet/RailnetAnalysisState.h"
#include "trackplan/nets/railnet/track/Track.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// These texts are thrown as const char*, the type that buildNets logs and throws on. An error of
// another type ends in its catch-all handler and comes out as the result -1.
const char* const INIT_FAILED = "Init Build failed!";
const char* const MICRO_ELEMENT_AT_TURNOUT = "SIGNAL, STROMANSCHLUSS, ZUBEHÖR oder PRELLBOCK an einer Weiche";
const char* const NO_BLOCK = "Element hat keinen Block zugewiesen bekommen";
const char* const OPEN_END = "Weichen und Kreuzungen dürfen keine offenen Enden haben";
const char* const ANALYSIS_FAILED = "Gleisplananalyse nicht erfolgreich: Ausnahmefehler";
const char* const PROGRAM_ERROR = "Fehler im Programm";
const char* const WALK_DOES_NOT_END = "Gleisplananalyse nicht erfolgreich: der Weg durch die Elemente endet nicht";
const char* const ENTRY_NOT_DELETED = "Error while deleting entry Point";

// Distance on the plan from a contact point of an element (y growing
// upwards) to a micro element bound there (y growing downwards).
double distanceOnPlan(Element* element, ContactPoint* cp, MicroElement* m)
{
    // The contact point is stored for the unrotated element, so it is turned first. The y values
    // are then added because the two axes point in opposite directions: a contact point at (0,
    // 120) and a micro element at (0, -100) lie 20 apart.
    const grid::C3DGridPosition onPlan = cp->position.rotate(element->rotation().get(), grid::GRID_AXIS_Z);
    const TrackplanMicroPosition mp = m->microPosition();
    return std::hypot(static_cast<double>(onPlan.x()->value() - mp.x()->value()),
                      static_cast<double>(onPlan.y()->value() + mp.y()->value()));
}

bool isCellCentre(const ContactPoint* cp)
{
    // The stored position needs no rotation here, since turning about the z axis leaves the origin
    // where it is.
    return cp->position.x()->value() == 0 && cp->position.y()->value() == 0 && cp->position.z()->value() == 0;
}

size_t contactPointCount(const Element* element)
{
    // An element without a geometry model counts as having no contact points.
    return element->geoModel() == nullptr ? 0 : element->geoModel()->contactPoints().size();
}

TrackPoint* asPoint(Intersection* is)
{
    return is;
}

// The number of a border contact point at a plan micro position; 9 for the
// centre, 0 for any other position.
int contactPointNumber(long x, long y)
{
    struct Place {
        long x;
        long y;
        int number;
    };
    // Here y grows upwards, so 1 to 3 are the upper side from right to left, 4 is right, 5 is
    // left, and 6 to 8 are the lower side from right to left. A number has two positions at
    // different distances from the centre. The match is exact: (0, 120) gives 2, but (0, 121)
    // gives 0.
    static const Place places[] = {
        {85, 85, 1},  {120, 120, 1},  {0, 120, 2},  {0, 170, 2},    {-85, 85, 3},  {-120, 120, 3},
        {120, 0, 4},  {170, 0, 4},    {-120, 0, 5}, {-170, 0, 5},   {85, -85, 6},  {120, -120, 6},
        {0, -120, 7}, {0, -170, 7},   {-85, -85, 8}, {-120, -120, 8}, {0, 0, 9},
    };
    for (const Place& place : places) {
        if (place.x == x && place.y == y) {
            return place.number;
        }
    }
    return 0;
}

// The octant around the cell centre that a point lies in.
int octantOf(long x, long y)
{
    // Here y grows downwards, and the octants run clockwise from the top: (10, -40) is 0, (40,
    // -10) is 1, (30, 40) is 3 and (-40, 10) is 5. Points on a diagonal go to the odd octant, and
    // the centre itself gives 3.
    if (x >= 0 && y < 0) {
        return -y > x ? 0 : 1;
    }
    if (x >= 0) {
        return x > y ? 2 : 3;
    }
    if (y >= 0) {
        return -x < y ? 4 : 5;
    }
    return -x > -y ? 6 : 7;
}

// The octants, as bits, in which a signal applies to a passage from border
// point `in` to border point `out`; 0 for a pair without an entry.
unsigned forwardOctants(int in, int out)
{
    // Rows are the entry point and columns the exit point, both less one; a digit names an octant.
    // From 5 (left) to 4 (right) the entry is "2345", the half below the track and so to the right
    // of the direction of travel. The way back, 4 to 5, has "0167", the half above.
    static const char* const table[8][8] = {
        {"", "0", "07", "0234567", "067", "034567", "04567", "0567"},
        {"1234567", "", "7", "234567", "67", "34567", "4567", "567"},
        {"123456", "0123456", "", "23456", "6", "3456", "456", "56"},
        {"1", "01", "017", "", "0167", "0134567", "014567", "01567"},
        {"12345", "012345", "0123457", "2345", "", "345", "45", "5"},
        {"12", "012", "0127", "2", "01267", "", "0124567", "012567"},
        {"123", "0123", "01237", "23", "012367", "3", "", "0123567"},
        {"1234", "01234", "012347", "234", "0123467", "34", "4", ""},
    };
    // This also rejects the numbers 0 and 9 that contactPointNumber gives for unknown positions
    // and the centre; they would index outside the table.
    if (in < 1 || in > 8 || out < 1 || out > 8) {
        return 0;
    }
    unsigned octants = 0;
    for (const char* c = table[in - 1][out - 1]; *c != '\0'; ++c) {
        // The digits become a bit set, so "2345" yields 4 + 8 + 16 + 32 = 60.
        octants |= 1u << (*c - '0');
    }
    return octants;
}

} // namespace

// The block counters start at 0 and are raised before use, so the first block is number 1 and an
// actual number below 1 means that no block exists yet.
NetBuilder::NetBuilder()
    : stack__(),
      processedElements__(),
      records__(),
      isolators__(),
      sensors__(),
      trackplan__(nullptr),
      railnet__(),
      blocknet__(),
      sensorBlocknet__(),
      entryElement__(nullptr),
      entryContactPoint__(nullptr),
      running__(false),
      steps__(0),
      maxSteps__(0),
      actualBlockID__(0),
      actualSensorBlockID__(0),
      maxBlockID__(0),
      maxSensorBlockID__(0),
      foundTerminalLoop__(false)
{
}

NetBuilder::~NetBuilder()
{
    // The plan and the entry element are borrowed and are not deleted here. Nets that were not
    // handed over go with their unique_ptr members.
    trackplan__ = nullptr;
    entryElement__ = nullptr;
}

int NetBuilder::buildNets(Trackplan* trackplan, Element* el)
{
    TRACKPLAN_LOG_LINE("Start ...");
    int result = -1;
    if (trackplan == nullptr || el == nullptr) {
        TRACKPLAN_LOG_LINE("Null Pointer");
    } else {
        trackplan__ = trackplan;
        entryElement__ = el;
        try {
            // The order matters: the walk fills the delimiter maps and the block numbers of the
            // records that the block net is built from.
            buildRailnet__();
            buildBlockNet__();
            result = 0;
        } catch (const char* message) {
            TRACKPLAN_LOG_LINE(message);
            TRACKPLAN_LOG_LINE("... end");
            throw;
        } catch (...) {
            // Other exceptions end here and the result stays -1. A partly built rail net may
            // remain in the member, so callers have to check the result before using the getters.
            TRACKPLAN_LOG_LINE("unknown error");
        }
    }
    TRACKPLAN_LOG_LINE("... end");
    return result;
}

Railnet* NetBuilder::getRailnet()
{
    // Ownership leaves the builder with release, so a second call returns null.
    return railnet__.release();
}

Blocknet* NetBuilder::getBlocknet()
{
    // The setting is read again here and has to be the same as during the build, because the
    // sensor block net receives its elements only in pure digital operation.
    if (Settings::getInstance()->isPureDigital()) {
        blocknet__.reset();
        return sensorBlocknet__.release();
    }
    sensorBlocknet__.reset();
    return blocknet__.release();
}

Trackplan::element_collection_t NetBuilder::getProcessedElements() const
{
    Trackplan::element_collection_t elements;
    for (RailnetAnalysisElement* record : processedElements__) {
        elements.insert(record->element());
    }
    return elements;
}

int NetBuilder::clearProcessedElements()
{
    const int count = static_cast<int>(records__.size());
    // The list and the stack hold plain pointers to records owned by the map, so they are emptied
    // before the map deletes the records.
    processedElements__.clear();
    stack__ = std::stack<RailnetAnalysisElement*>();
    records__.clear();
    return count;
}

void NetBuilder::buildRailnet__()
{
    TRACKPLAN_LOG_LINE("Start..");
    if (railnet__) {
        TRACKPLAN_LOG_LINE("Deleted old Railnet");
    }
    // The rail net has to exist before initBuild__, which already opens the first track in it.
    railnet__.reset(new Railnet());
    std::unique_ptr<RailnetAnalysisState> state = initBuild__();
    if (entryElement__ != nullptr) {
        TRACKPLAN_LOG_LINE(entryElement__->position().print());
    }
    if (!state) {
        throw INIT_FAILED;
    }
    running__ = true;
    while (isRunning__()) {
        ++steps__;
        // A result of 1 means that the element was left through a contact point and the neighbour
        // is next. A result of 0 means that no exit was left; the walk then resumes at a stacked
        // element, or ends when the stack is empty.
        const int result = processElement__(state.get());
        if (result == 1) {
            findNext__(state.get());
        } else if (result == 0 && jumpBack__(state.get()) != 0) {
            running__ = false;
        }
    }
    try {
        // Joining the two tracks at the entry point is optional. Its own error is thrown before
        // tracks or intersections are changed, so the build goes on with the net as the walk left
        // it.
        checkEntryIntersection__();
    } catch (const char* message) {
        TRACKPLAN_LOG_LINE(message);
    } catch (...) {
        TRACKPLAN_LOG_LINE("unknown error while removing entry element");
    }
    railnet__->netReport();
    state.reset();
    addElementsToBlocks__();

    TRACKPLAN_LOG_LINE("Starting analysing TrackSegments");
    try {
        // The segments are analysed after the tracks at the entry point have been joined, so the
        // joined track is measured and not its two halves.
        trackplan__->analyseTrackSegments(railnet__.get());
    } catch (const char* message) {
        // A rail net whose segments cannot be measured is of no use to the
        // trackers: the build fails with the text.
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                             "error while analysing track segments: %s", message);
        throw;
    } catch (...) {
        tools::CLogger::getInstance()->error("unknown error while analysing track segments", tools::LOG_LEVEL_BASIC,
                                             __FILE__, __LINE__, __func__);
        throw;
    }
    TRACKPLAN_LOG_LINE("Finished analysing TrackSegments");
    TRACKPLAN_LOG_LINE("...end!");
}

std::unique_ptr<RailnetAnalysisState> NetBuilder::initBuild__()
{
    if (entryElement__ == nullptr) {
        TRACKPLAN_LOG_LINE("No entry element given!");
        return nullptr;
    }
    // The step count and its bound are reset before the entry record is made, because recordOf__
    // adds the first share to the bound.
    steps__ = 0;
    maxSteps__ = 0;
    stack__ = std::stack<RailnetAnalysisElement*>();
    if (blocknet__) {
        TRACKPLAN_LOG_LINE("Deleted old blocknet");
    }
    if (sensorBlocknet__) {
        TRACKPLAN_LOG_LINE("Deleted old sensorBlocknet");
    }
    std::unique_ptr<RailnetAnalysisState> state(new RailnetAnalysisState());
    blocknet__.reset(new Blocknet());
    sensorBlocknet__.reset(new Blocknet());
    actualBlockID__ = 0;
    actualSensorBlockID__ = 0;
    // Old records have to go before recordOf__ is called below; otherwise the entry element could
    // get its record from an earlier walk.
    clearProcessedElements();
    isolators__.clear();

    entryContactPoint__ = nullptr;
    if (entryElement__->geoModel() != nullptr && !entryElement__->geoModel()->contactPoints().empty()) {
        // The walk leaves the entry element by its first contact point. checkEntryIntersection__
        // later uses the same point to find the intersection made there.
        entryContactPoint__ = entryElement__->geoModel()->contactPoints().front();
    } else {
        TRACKPLAN_LOG_LINE("no contactPoints present");
    }
    RailnetAnalysisElement* entry = entryContactPoint__ == nullptr ? nullptr : recordOf__(entryElement__);
    if (state->init(entry, entryContactPoint__) != 0) {
        TRACKPLAN_LOG_LINE("could not initialize state");
        return nullptr;
    }
    // The first track is opened before the loop starts, so the first step finds it open and puts
    // the entry element on it.
    openTrack__(state.get());
    // The first numbers have to be drawn after both block nets are created, since a new number is
    // entered in its net at once.
    getNewBlockId__();
    getNewSensorBlockId__();
    return state;
}

bool NetBuilder::isRunning__()
{
    // The bound grows while new elements are met, so it is compared afresh before each step. Ten
    // elements with two contact points allow 10 * 5 = 50 steps. The exception is thrown outside
    // the try blocks of buildRailnet__ and fails the whole build.
    if (running__ && steps__ > maxSteps__) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                             "walk stopped after %ld steps", steps__);
        running__ = false;
        throw WALK_DOES_NOT_END;
    }
    return running__;
}

RailnetAnalysisElement* NetBuilder::recordOf__(Element* element)
{
    // The subscript creates an empty entry for an unknown element, which is filled below. The
    // records live on the heap, so pointers to them stay valid while the map grows.
    std::unique_ptr<RailnetAnalysisElement>& record = records__[element];
    if (!record) {
        record.reset(new RailnetAnalysisElement(element));
        processedElements__.push_back(record.get());
        // An element with two contact points adds 5 steps, one with three adds 7. This happens
        // once per record, so coming back to an element does not raise the bound.
        maxSteps__ += 2 * static_cast<long>(contactPointCount(element)) + 1;
    }
    return record.get();
}

int NetBuilder::processElement__(RailnetAnalysisState* state)
{
    if (state->element == nullptr) {
        return -1;
    }
    if (state->track != nullptr) {
        // The element joins the track before it is entered, because entering may close the track
        // and closeTrack__ judges by the number of elements on it. After a jump back no track is
        // open, and leaveElement__ adds the element to the new one.
        state->track->elements.push_back(state->element->element());
    }
    enterElement__(state);
    // An element is analysed on the first meeting only; a second pass would plug its power
    // supplies in again and put its micro elements on a track twice.
    if (!state->element->analysed()) {
        analyseElement__(state);
    }
    return leaveElement__(state);
}

int NetBuilder::enterElement__(RailnetAnalysisState* state)
{
    // There is no entry point on the first step or after a jump back. Nothing is crossed then, and
    // no track has to be closed.
    if (state->inPoint == nullptr) {
        return 0;
    }
    RailnetAnalysisElement* record = state->element;
    record->visit(state->inPoint);
    // The delimiter at the entry belongs to the track that is arriving, so it is passed before
    // that track is closed below.
    passDelimiter__(state, state->inPoint, true);
    const size_t contactPoints = contactPointCount(record->element());
    if (record->visits() >= 2) {
        // Met before from another side: the walk has closed a loop.
        blocknet__->connectBlocks(actualBlockID__, record->blockId);
        sensorBlocknet__->connectBlocks(actualSensorBlockID__, record->sensorBlockId);
        closeTrackLogged__(state);
    } else if (contactPoints > 2 || contactPoints == 1) {
        // A junction ends the track; so does an element the track cannot
        // leave again.
        closeTrackLogged__(state);
    }
    return 0;
}

int NetBuilder::analyseElement__(RailnetAnalysisState* state)
{
    state->element->analyse();
    return analyseMicroElements__(state);
}

int NetBuilder::analyseMicroElements__(RailnetAnalysisState* state)
{
    // Isolators and sensor switches are left out here because passDelimiter__ puts them on the
    // track at their contact points.
    for (MicroElement* m : state->element->element()->microElements()) {
        const micro_element_type_t type = m->type();
        if (type == MICRO_ELEMENT_POWER) {
            plugInPowerSupply__(state, m);
        } else if (type != MICRO_ELEMENT_ISOLATOR && type != MICRO_ELEMENT_SENSOR) {
            // enterElement__ has closed the track at a junction, so there is none that this micro
            // element could lie on.
            if (state->track == nullptr) {
                throw MICRO_ELEMENT_AT_TURNOUT;
            }
            addTrackPointToTrack__(state, m);
            if (type == MICRO_ELEMENT_SIGNAL) {
                // This has to happen before the element is left, while the coming exit is still
                // unused and can be asked for.
                setSignalDirection__(state, m);
                Signal* signal = dynamic_cast<Signal*>(m);
                if (signal != nullptr) {
                    signal->setRailnet(railnet__.get());
                }
            }
        }
    }
    return 0;
}

void NetBuilder::plugInPowerSupply__(RailnetAnalysisState* state, MicroElement* m)
{
    PowerSupply* ps = dynamic_cast<PowerSupply*>(m);
    if (ps == nullptr) {
        TRACKPLAN_LOG_LINE("Error in Dynamic Cast");
        return;
    }
    RailnetAnalysisElement* record = state->element;
    int blockId = record->blockId;
    int sensorBlockId = record->sensorBlockId;
    // On the first step the entry element has no block number yet, as numbers are given when a
    // contact point is passed. The supply then goes into the current blocks, which the element
    // receives on leaving.
    if (blocknet__->blockMap.find(blockId) == blocknet__->blockMap.end()) {
        if (actualBlockID__ < 1) {
            TRACKPLAN_LOG("Element an %s hat keinen Block zugewiesen bekommen",
                           record->element()->position().print().c_str());
            throw NO_BLOCK;
        }
        blockId = actualBlockID__;
        sensorBlockId = actualSensorBlockID__;
    }
    // The supply is plugged into both nets, since which of them is handed over is decided later.
    for (const auto& net : {std::make_pair(blocknet__.get(), blockId),
                            std::make_pair(sensorBlocknet__.get(), sensorBlockId)}) {
        const auto found = net.first->blockMap.find(net.second);
        if (found != net.first->blockMap.end() && found->second != nullptr) {
            found->second->plugIn(ps);
        }
    }
}

int NetBuilder::leaveElement__(RailnetAnalysisState* state)
{
    RailnetAnalysisElement* record = state->element;
    // The first step keeps the exit set by initBuild__, for which the first track is already open.
    // Later steps ask the record for an unused contact point.
    if (steps__ != 1) {
        state->outPoint = record->getUnusedContactPoint();
    }
    // Nothing is left to leave by. An element without numbers still takes the current ones here,
    // because the block nets are filled from the records.
    if (state->outPoint == nullptr) {
        if (record->blockId == -1) {
            record->blockId = actualBlockID__;
        }
        if (record->sensorBlockId == -1) {
            record->sensorBlockId = actualSensorBlockID__;
        }
        return 0;
    }
    record->visit(state->outPoint);
    // An element with contact points still to visit is put aside, and jumpBack__ comes back to it
    // for the next branch.
    if (!record->done()) {
        stack__.push(record);
    }
    // After a junction or a jump back a new track starts at this element. It has to be open before
    // passDelimiter__, which throws when it finds a delimiter and no track. An exit in the cell
    // centre opens none.
    if (state->track == nullptr && !isCellCentre(state->outPoint) && openTrack__(state) == 0) {
        state->track->elements.push_back(record->element());
    }
    passDelimiter__(state, state->outPoint, false);
    return 1;
}

void NetBuilder::passDelimiter__(RailnetAnalysisState* state, ContactPoint* cp, bool onEntry)
{
    RailnetAnalysisElement* record = state->element;
    Element* element = record->element();
    // An isolator and a sensor switch bound to one contact point enter the
    // track in the order the walk passes them: a sensor switch away from the
    // contact point is bound to one all the same.
    const std::pair<bool, MicroElement*> isolator = element->getIsolator(cp->position);
    const std::pair<bool, MicroElement*> sensorSwitch = element->getSensor(cp->position);
    bool sensorFirst = false;
    if (isolator.first && sensorSwitch.first) {
        const double isolatorDistance = distanceOnPlan(element, cp, isolator.second);
        const double sensorDistance = distanceOnPlan(element, cp, sensorSwitch.second);
        // On entry the walk moves away from the contact point, so the nearer one comes first; on
        // leaving, the farther one does. With the isolator at 10 and the sensor switch at 40, the
        // isolator is first on entry and the sensor switch on leaving. At equal distance the
        // isolator goes first.
        sensorFirst = onEntry ? sensorDistance < isolatorDistance : sensorDistance > isolatorDistance;
    }
    const std::array<bool, 2> order = sensorFirst ? std::array<bool, 2>{true, false} : std::array<bool, 2>{false, true};
    for (const bool sensor : order) {
        int& elementId = sensor ? record->sensorBlockId : record->blockId;
        const int actualId = sensor ? actualSensorBlockID__ : actualBlockID__;
        // The coming number is worked out in advance so that the pair can be stored first; the
        // getNew call below then draws exactly this number.
        const int nextId = (sensor ? maxSensorBlockID__ : maxBlockID__) + 1;
        const std::pair<bool, MicroElement*>& found = sensor ? sensorSwitch : isolator;
        // A delimiter already in checkedIsolators is skipped, so meeting it again from the other
        // side starts no further block.
        const bool present = (sensor ? element->hasSensors() : element->hasIsolators()) && found.first &&
                             state->checkedIsolators.count(found.second) == 0;
        // Leaving, the element lies before the delimiter; entering, behind it.
        if (elementId == -1 && (!onEntry || !present)) {
            elementId = actualId;
        }
        if (!present) {
            continue;
        }
        Isolator* delimiter =
            sensor ? dynamic_cast<SensorSwitch*>(found.second) : dynamic_cast<Isolator*>(found.second);
        // The cast fails when the micro element bound here is not of the expected class, and the
        // build is given up.
        if (delimiter == nullptr) {
            throw ANALYSIS_FAILED;
        }
        addTrackPointToTrack__(state, delimiter);
        // The pair follows the direction of the track, not of the walk. Leaving an element of
        // block 2 when 3 is the highest number stores (2, 4), or (4, 2) on an inverted track. The
        // element keeps 2, and 4 becomes current for the neighbour.
        const int before = onEntry ? actualId : elementId;
        (sensor ? sensors__ : isolators__)[delimiter] =
            state->invertDirection ? std::make_pair(nextId, before) : std::make_pair(before, nextId);
        const int newId = sensor ? getNewSensorBlockId__() : getNewBlockId__();
        // On entry the element lies behind the delimiter and takes the new number. If it already
        // has one from an earlier meeting it keeps that, and enterElement__ connects the two
        // blocks.
        if (elementId == -1) {
            elementId = newId;
        }
        state->checkedIsolators.insert(found.second);
    }
}

int NetBuilder::findNext__(RailnetAnalysisState* state)
{
    Element* element = state->element->element();
    // The neighbour is looked up by the place of the exit on the plan, so the element's rotation
    // has to be applied first.
    const TrackplanMicroPosition onPlan(
        state->outPoint->position.rotate(element->rotation().get(), grid::GRID_AXIS_Z));
    Element* neighbour = nullptr;
    ContactPoint* neighbourPoint = nullptr;
    bool found = false;
    std::tie(neighbour, neighbourPoint, found) = trackplan__->getNeighbour(element, onPlan);
    if (found) {
        state->element = recordOf__(neighbour);
        state->inPoint = neighbourPoint;
    } else {
        // An open end: the track ends here, and the next step finds the
        // element with nothing left to leave by.
        closeTrackLogged__(state);
    }
    return 0;
}

int NetBuilder::jumpBack__(RailnetAnalysisState* state)
{
    if (!stack__.empty()) {
        // The element put aside last is taken first. If it has no exit left by now, the next step
        // returns 0 and the one below it on the stack follows.
        RailnetAnalysisElement* record = stack__.top();
        stack__.pop();
        state->element = record;
        state->inPoint = nullptr;
        state->outPoint = nullptr;
        // The branch starts in the block of the element it leaves from, not in the block where the
        // previous branch ended.
        actualBlockID__ = record->blockId;
        actualSensorBlockID__ = record->sensorBlockId;
        return 0;
    }
    if (state->track != nullptr) {
        TRACKPLAN_LOG_LINE("Offener Track");
        closeTrack__(state);
    }
    return -1;
}

int NetBuilder::openTrack__(RailnetAnalysisState* state)
{
    if (state->track != nullptr) {
        return -1;
    }
    // The result -2 marks a missing exit; -1 means that a track is already open or that the rail
    // net gave none.
    if (state->outPoint == nullptr) {
        return -2;
    }
    const std::pair<Track*, bool> opened = railnet__->openTrack(state->element->element(), state->outPoint);
    if (opened.first == nullptr) {
        return -1;
    }
    state->track = opened.first;
    // An inverted track is walked from its end to its start, so the vertex where the walk begins
    // is its end point.
    state->invertDirection = opened.second;
    // The starting vertex is the first track point. It brings no segment, but the next point is
    // linked to it through state->trackPoint.
    state->trackPoint = asPoint(opened.first->getVertex(opened.second ? EDGE_POINT_END : EDGE_POINT_START));
    state->track->add(state->trackPoint);
    return 0;
}

int NetBuilder::closeTrack__(RailnetAnalysisState* state)
{
    Track* track = state->track;
    if (track == nullptr) {
        return -1;
    }
    Element* element = state->element == nullptr ? nullptr : state->element->element();
    const bool invert = state->invertDirection;
    Intersection* start = track->getVertex(invert ? EDGE_POINT_END : EDGE_POINT_START);
    if (!railnet__ || element == nullptr || start == nullptr || start->element() == nullptr) {
        throw ANALYSIS_FAILED;
    }
    // The walk came back to its start without passing enough elements. An open end has just the
    // element A on its track and is refused, while a real loop such as A, B, A has three entries
    // and goes on.
    if (start->element() == element && track->elements.size() <= 2) {
        TRACKPLAN_LOG("can not close track at the same position %s, start: %s", element->position().print().c_str(),
                       start->print().c_str());
        railnet__->deleteTrack(track);
        // The state pointers are cleared because the track they belong to has just been deleted.
        state->track = nullptr;
        state->trackPoint = nullptr;
        throw OPEN_END;
    }
    const int result = railnet__->closeTrack(track, element, state->inPoint, invert);
    if (result < 0) {
        state->track = nullptr;
        state->trackPoint = nullptr;
        return -1;
    }
    // The value 2 reports a reversing loop. Isolators bordering the current block are marked, with
    // the double begin flag telling whether that block is the first or the second of the pair. A
    // pair with the block on both sides counts as first.
    if (result == 2) {
        TRACKPLAN_LOG("Kehrschleife gefunden, actualBlockID: %d", actualBlockID__);
        foundTerminalLoop__ = true;
        for (const auto& entry : isolators__) {
            if (entry.second.first == actualBlockID__) {
                entry.first->setStrange(true);
                entry.first->setDoubleBegin(true);
            } else if (entry.second.second == actualBlockID__) {
                entry.first->setStrange(true);
                entry.first->setDoubleBegin(false);
            }
        }
    } else if (result != (invert ? 1 : 0)) {
        throw ANALYSIS_FAILED;
    }
    // The elements were gathered in walking order and are turned round to run from the start of
    // the track to its end.
    if (invert) {
        track->invertElements();
    }
    // The closing vertex is linked to the last track point, so this has to come before the state
    // is cleared.
    addTrackPointToTrack__(state, asPoint(track->getVertex(invert ? EDGE_POINT_START : EDGE_POINT_END)));
    state->trackPoint = nullptr;
    state->track = nullptr;
    return 0;
}

void NetBuilder::closeTrackLogged__(RailnetAnalysisState* state)
{
    // A negative result, as when no track is open, is logged and the walk goes on. Exceptions pass
    // through.
    const int result = closeTrack__(state);
    if (result != 0) {
        TRACKPLAN_LOG("closing track: %d", result);
    }
}

void NetBuilder::addTrackPointToTrack__(RailnetAnalysisState* state, TrackPoint* tp)
{
    if (tp == nullptr || state == nullptr || state->trackPoint == nullptr || state->track == nullptr ||
        state->element == nullptr) {
        TRACKPLAN_LOG_LINE("Nullpointer");
        throw PROGRAM_ERROR;
    }
    state->track->add(tp);
    // Segments point along the track. With A as the last point and B as the new one, a normal
    // track gets A to B and an inverted one B to A.
    state->track->add(state->invertDirection ? new TrackSegment(tp, state->trackPoint)
                                             : new TrackSegment(state->trackPoint, tp));
    state->trackPoint = tp;
}

int NetBuilder::setSignalDirection__(RailnetAnalysisState* state, MicroElement* mEl)
{
    if (mEl == nullptr) {
        TRACKPLAN_LOG_LINE("Nullpointer");
        return -1;
    }
    const int octant = octantOf(mEl->microPosition().x()->value(), mEl->microPosition().y()->value());
    // Without an entry point there is no direction of travel, so the signal keeps its validity.
    if (state->inPoint == nullptr) {
        return 0;
    }
    Element* element = state->element->element();
    ContactPoint* out = state->element->getUnusedContactPoint();
    if (out == nullptr) {
        // Nowhere to leave by: the signal keeps its validity.
        return 0;
    }
    const double rotation = element->rotation().get();
    const grid::C3DGridPosition in = state->inPoint->position.rotate(rotation, grid::GRID_AXIS_Z);
    const grid::C3DGridPosition leave = out->position.rotate(rotation, grid::GRID_AXIS_Z);
    const long inX = in.x()->value();
    const long inY = in.y()->value();
    const long outX = leave.x()->value();
    const long outY = leave.y()->value();
    const int inNumber = contactPointNumber(inX, inY);
    const int outNumber = contactPointNumber(outX, outY);
    // Equal numbers can come from two positions on the same side, and they give no direction. The
    // signal is then left as it is and the values are logged.
    const unsigned octants = inNumber == outNumber ? 0 : forwardOctants(inNumber, outNumber);
    if (octants == 0) {
        TRACKPLAN_LOG_LINE("not found");
        for (const long value : {static_cast<long>(inNumber), static_cast<long>(outNumber), inX, inY, outX, outY}) {
            LOGGER(value, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
        TRACKPLAN_LOG_LINE(element->position().print());
        return 0;
    }
    // A signal at (30, 40) lies in octant 3. On a passage from left to right the set is 60, which
    // contains 8, so the signal applies to the walk. On an inverted track the walk runs against
    // the track, and the same signal becomes valid backwards.
    const bool forward = (octants & (1u << octant)) != 0;
    mEl->setDirectionalValidity(forward != state->invertDirection ? TRACK_POINT_DIRECTIONAL_VALIDITY_FORWARDS
                                                                  : TRACK_POINT_DIRECTIONAL_VALIDITY_BACKWARDS);
    return 0;
}

int NetBuilder::getNewBlockId__()
{
    // Numbers come from the highest one and not from the current one, which jumpBack__ may have
    // set back to an older block.
    actualBlockID__ = ++maxBlockID__;
    blocknet__->addNewBlockToBlockMap(actualBlockID__);
    return actualBlockID__;
}

int NetBuilder::getNewSensorBlockId__()
{
    actualSensorBlockID__ = ++maxSensorBlockID__;
    sensorBlocknet__->addNewBlockToBlockMap(actualSensorBlockID__);
    return actualSensorBlockID__;
}

void NetBuilder::checkEntryIntersection__()
{
    // With two contact points the entry element lies inside a line. The walk began there, so the
    // intersection made for it separates two tracks that are really one.
    if (entryElement__->geoModel() == nullptr || contactPointCount(entryElement__) != 2) {
        return;
    }
    TRACKPLAN_LOG_LINE("Gleisoval oder einfache Strecke");
    railnet__->setNoTurnouts(true);
    // With fewer than two intersections the line closes on itself at the entry, and there is no
    // second end to join.
    if (railnet__->numVertices() < 2) {
        TRACKPLAN_LOG_LINE("Sonderfall Gleisoval");
        return;
    }
    TRACKPLAN_LOG("%d intersections", static_cast<int>(railnet__->numVertices()));
    Intersection* entry = railnet__->findIntersection(entryElement__, entryContactPoint__);
    if (entry == nullptr) {
        TRACKPLAN_LOG_LINE("Unknown Intersection");
        return;
    }
    std::vector<Track*> meeting;
    for (Track* track : railnet__->edges()) {
        if (meeting.size() < 2 && (track->getVertex(EDGE_POINT_START) == entry || track->getVertex(EDGE_POINT_END) == entry)) {
            meeting.push_back(track);
        }
    }
    if (meeting.size() < 2) {
        TRACKPLAN_LOG_LINE("Tracks not found");
        return;
    }
    // The part that runs into the entry point comes first, the one leaving
    // it second.
    Track* first = meeting[0]->getVertex(EDGE_POINT_START) == entry ? meeting[1] : meeting[0];
    Track* second = first == meeting[0] ? meeting[1] : meeting[0];
    const TrackplanDirection firstDir(first->getVertex(EDGE_POINT_END) == entry ? TRACKPLAN_DIRECTION_FORWARD
                                                                                 : TRACKPLAN_DIRECTION_INVERSE);
    const TrackplanDirection secondDir(second->getVertex(EDGE_POINT_START) == entry ? TRACKPLAN_DIRECTION_FORWARD
                                                                                     : TRACKPLAN_DIRECTION_INVERSE);
    Intersection* newStart = first->getVertex(firstDir.isForward() ? EDGE_POINT_START : EDGE_POINT_END);
    Intersection* newEnd = second->getVertex(secondDir.isForward() ? EDGE_POINT_END : EDGE_POINT_START);
    // A part that has the entry at both ends leaves no outer end for the joined track. The check
    // comes before the net is changed.
    if (newStart == entry || newEnd == entry) {
        TRACKPLAN_LOG_LINE(ENTRY_NOT_DELETED);
        throw ENTRY_NOT_DELETED;
    }

    Track::element_list_t elements;
    Track::track_point_list_t points;
    for (const auto& part : {std::make_pair(first, firstDir), std::make_pair(second, secondDir)}) {
        Track::element_list_t partElements = part.first->elements;
        if (part.second.isInverse()) {
            std::reverse(partElements.begin(), partElements.end());
        }
        for (Element* element : partElements) {
            // Both parts contain the entry element at the seam, so it is taken once: B, E and E, A
            // become B, E, A.
            if (element != entryElement__ || elements.empty() || elements.back() != entryElement__) {
                elements.push_back(element);
            }
        }
        for (TrackPoint* point : part.first->getTrackPointList(part.second)) {
            // The entry intersection is dropped from the points, and the loop below builds new
            // segments. Points B, s, entry and entry, t, A become B, s, t, A, with one segment
            // from s to t across the gap.
            if (point != asPoint(entry)) {
                points.push_back(point);
            }
        }
    }

    // Elements, points and outer ends have been read by now, so the old intersection and tracks
    // are no longer needed for the joined track.
    railnet__->deleteIntersection(entry);
    Track* joined = railnet__->createTrack();
    joined->elements = elements;
    for (size_t i = 0; i < points.size(); ++i) {
        joined->add(points[i]);
        if (i > 0) {
            joined->add(new TrackSegment(points[i - 1], points[i]));
        }
    }
    joined->setIntersection(newStart, newStart->contactPoint(), EDGE_POINT_START);
    joined->setIntersection(newEnd, newEnd->contactPoint(), EDGE_POINT_END);
    railnet__->add(joined);
    railnet__->deleteTrack(first);
    railnet__->deleteTrack(second);
}

void NetBuilder::addElementsToBlocks__()
{
    if (!blocknet__) {
        return;
    }
    for (RailnetAnalysisElement* record : processedElements__) {
        blocknet__->add(record->element(), record->blockId);
    }
}

void NetBuilder::buildBlockNet__()
{
    TRACKPLAN_LOG_LINE("Start..");
    if (blocknet__) {
        // The isolator net is built first, because the sensor net below depends on what its blocks
        // say about terminal loops and put-on blocks.
        blocknet__->build(isolators__, railnet__.get());
    }
    if (Settings::getInstance()->isPureDigital() && sensorBlocknet__) {
        for (Block* block : blocknet__ ? blocknet__->blocks() : Blocknet::block_set_t()) {
            if (!block->isPureDigitalTerminalLoop() && !block->isPutOnBlock()) {
                continue;
            }
            TRACKPLAN_LOG_LINE("terminal or put-on-block found");
            // Sensor switches must not divide such a block. Those whose element belongs to it have
            // their two sensor blocks connected, the higher number passed first: a pair (3, 7)
            // gives 7 and 3.
            const std::set<int> ids = block->getElementIds();
            for (auto it = sensors__.begin(); it != sensors__.end();) {
                Element* element = trackplan__->getElement(it->first->position());
                if (element != nullptr && ids.count(element->getId()) > 0) {
                    const int connected = sensorBlocknet__->connectBlocks(std::max(it->second.first, it->second.second),
                                                                          std::min(it->second.first, it->second.second));
                    TRACKPLAN_LOG("blocks connected: %d", connected);
                    // An erased pair is no longer a border when the sensor net is built. Erasing
                    // returns the next iterator, so the loop advances by hand in the other branch.
                    it = sensors__.erase(it);
                } else {
                    ++it;
                }
            }
        }
        for (RailnetAnalysisElement* record : processedElements__) {
            sensorBlocknet__->add(record->element(), record->sensorBlockId);
        }
        TRACKPLAN_LOG_LINE("<--- building sensorblocknet");
        sensorBlocknet__->build(sensors__, nullptr);
        TRACKPLAN_LOG_LINE("---> built sensorblocknet");
    }
    TRACKPLAN_LOG_LINE("...end!");
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
