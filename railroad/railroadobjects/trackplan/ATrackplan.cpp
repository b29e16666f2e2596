/*
 * Builds the trackplan from views: add() makes or updates the model behind a view and enters new
 * elements into the base plan. groups__ and microElements__ own what is made for element and micro
 * element views, while the base's sets hold bare pointers, so clear() empties the base before
 * these two lists. The track element catalogue has to be set before the first ElementView is
 * added. The remaining methods work on the base's segments: they make block views, pass on line
 * distances and write text dumps, numbering segments from 1 in the order of segments_.
 */
#include "railroad/railroadobjects/trackplan/ATrackplan.h"

#include <sstream>
#include <string>

#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/catalogues/TrackElementCatalogue.h"
#include "railroad/railroadobjects/trackplan/DumpFile.h"
#include "railroad/railroadobjects/views/BlockView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "trackplan/ITrackplanManager.h"
#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/elements/ElementGroup.h"
#include "trackplan/microelements/MicroElementFactory.h"
#include "trackplan/microelements/MicroElementType.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/nets/TrackSegment.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/Railnet.h"

namespace norvane {
namespace railroadcontrol {

using trackplan::Block;
using trackplan::Element;
using trackplan::ElementGroup;
using trackplan::LineDistanceProperties;
using trackplan::MicroElement;
using trackplan::Segment;
using trackplan::rv_add_ldp_t;

namespace {

// Held as int so that they compare directly with what intOf returns.
const int TRACK_ELEMENT_OBJECT = OBJECT_TYPE_TRACKPLANELEMENT;
const int MICRO_ELEMENT_OBJECT = OBJECT_TYPE_TRACKPLANMICROELEMENT;

// The micro elements accepted as the opposite end when a distance is measured from or to a bumper.
bool isBlockDelimiter(int microElementType)
{
    return microElementType == trackplan::MICRO_ELEMENT_ISOLATOR || microElementType == trackplan::MICRO_ELEMENT_SENSOR;
}

// The integer value of a parameter; 0 when the object lacks it.
int intOf(parameter::IParameterisable* object, const char* name)
{
    // The object itself must not be null. A missing parameter and a stored 0 look the same to the
    // caller; addLineDistanceProperties uses this and reads id 0 as "not connected".
    parameter::IPar* par = object->getPar(name);
    parameter::IProp* value = par != nullptr ? par->getP("value") : nullptr;
    return value != nullptr ? value->asInt() : 0;
}

// The micro element bound to a micro element view, or null.
MicroElement* microElementOf(ITrackplanObject* object)
{
    // A dynamic_cast of a null pointer gives null, so a null object is allowed here.
    MicroElementView* view = dynamic_cast<MicroElementView*>(object);
    return view != nullptr ? view->viewObjectModel() : nullptr;
}

// The line break comes on top of the count: line('-', 3) gives three dashes and a newline. The
// count must not be negative, as the cast would turn it into a huge size.
std::string line(char c, int count)
{
    return std::string(static_cast<size_t>(count), c) + "\n";
}

// Writes a dump between its two log lines.
void writeDump(const char* what, const std::string& fileName, const std::string& text)
{
    const DumpFile file(fileName);
    TRACKPLAN_LOG("Ausgabe %s erfolgt nach: %s", what, file.path().c_str());
    file.write(text);
    TRACKPLAN_LOG("Ausgabe %s beendet", what);
}

} // namespace

ATrackplan::ATrackplan() : trackplan::Trackplan(), trackplanElementCatalogue__(nullptr), groups__(), microElements__()
{
}

// Members are destroyed before the base class. Without the explicit call groups__ and
// microElements__ would free their elements while the base's sets still pointed to them.
ATrackplan::~ATrackplan()
{
    // The segments' blocks still hold the power supplies and signals made
    // here: they go first, in clear()'s order.
    clear();
}

// Stores only the pointer, so the catalogue has to outlive its use here. While it is null, a new
// element view is logged and left without a model.
void ATrackplan::setTrackplanElementCatalogue(TrackElementCatalogue* catalogue)
{
    trackplanElementCatalogue__ = catalogue;
}

int ATrackplan::getNumberOfSegments() const
{
    return static_cast<int>(segments_.size());
}

// --- Building the plan ---

void ATrackplan::add(ElementView* view)
{
    if (view == nullptr) {
        return;
    }
    if (view->viewObjectModel() == nullptr) {
        new__(view);
        return;
    }
    TRACKPLAN_LOG_LINE("update nur??");
    // The plan's sets are ordered by id and cell: an element leaves them
    // before the update may move it and comes back at its new place.
    std::vector<Element*> placed;
    // Only elements whose removal succeeded are noted, so one that the plan did not hold stays out
    // after the update as well.
    for (Element* element : view->viewObjectModel()->getElementList()) {
        if (trackplan::Trackplan::remove(element)) {
            placed.push_back(element);
        }
    }
    view->updateViewObjectModel();
    for (Element* element : placed) {
        if (!trackplan::Trackplan::add(element)) {
            TRACKPLAN_LOG_LINE("error adding element");
        }
    }
}

// Picks the geometry in a fixed order: the scissor and crossover types build their own, then the
// catalogue is asked, and only then does a level transition fall back on the view's layer
// difference. A catalogue entry with lines therefore wins over that difference. The caller owns
// the returned group, gets null when there is no geometry, and must have checked the catalogue
// pointer before.
ElementGroup* ATrackplan::makeGroup__(ElementView* view, int subtype) const
{
    if (subtype == TRACKPLAN_ELEMENT_TYPE_SCISSOR || subtype == TRACKPLAN_ELEMENT_TYPE_CROSSOVER_LEFT ||
        subtype == TRACKPLAN_ELEMENT_TYPE_CROSSOVER_RIGHT) {
        ElementGroup* group = new ElementGroup();
        group->initScissorCrossoverType(static_cast<trackplan_element_type_t>(subtype));
        return group;
    }
    GeoModelView* geometry = trackplanElementCatalogue__->get(subtype);
    // An entry without lines has no geometry to give.
    if (geometry != nullptr && geometry->viewObjectModel() != nullptr) {
        ElementGroup* group = new ElementGroup();
        // The model stays the property of the catalogue, which keeps it for its whole life, also
        // over a refill.
        group->setGeoModel(geometry->viewObjectModel());
        group->setId(view->getID());
        return group;
    }
    if (subtype == TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION) {
        int difference = 0;
        // A view that cannot give its difference gets no group. Unlike an unknown subtype, this
        // exit writes no log line of its own.
        if (!view->layerTransitionDifference(difference)) {
            return nullptr;
        }
        ElementGroup* group = new ElementGroup();
        group->initLayerTransitionType(difference);
        return group;
    }
    TRACKPLAN_LOG("----------- GeoModeView for id %d and subtype %d NOT FOUND -----------", view->getID(), subtype);
    return nullptr;
}

void ATrackplan::new__(ElementView* view)
{
    if (trackplanElementCatalogue__ == nullptr) {
        TRACKPLAN_LOG_LINE("-------- _trackplanElementCatalogue NOT FOUND -------------");
        return;
    }
    if (view->getPar("subtype") == nullptr) {
        TRACKPLAN_LOG_LINE("--------- PARAMETER subtype NOT FOUND ------------");
        return;
    }
    ElementGroup* group = makeGroup__(view, intOf(view, "subtype"));
    // The view stays without a model, so a later add() of the same view tries again from the
    // start.
    if (group == nullptr) {
        return;
    }
    // The list takes ownership before the view and the plan receive bare pointers to the group and
    // its elements.
    groups__.emplace_back(group);
    if (view->setViewObjectModel(group) < 0) {
        TRACKPLAN_LOG_LINE("error setting model");
    }
    // Has to come before the loop below: the plan's sets are ordered by id and cell, so an element
    // must have both when it goes in. A failure is logged and the elements are still entered.
    if (view->initViewObjectModel() < 0) {
        TRACKPLAN_LOG_LINE("error initializing model");
    }
    for (Element* element : group->getElementList()) {
        if (!trackplan::Trackplan::add(element)) {
            TRACKPLAN_LOG_LINE("error adding element");
        }
    }
}

void ATrackplan::add(MicroElementView* view)
{
    if (view == nullptr) {
        return;
    }
    // A view that has its model already keeps it and only has it updated; a second one is not
    // made.
    if (view->viewObjectModel() != nullptr) {
        view->updateViewObjectModel();
        return;
    }
    new__(view);
}

void ATrackplan::new__(MicroElementView* view)
{
    if (view->getPar("subtype") == nullptr) {
        TRACKPLAN_LOG_LINE("----- PARAMETER subtype NOT FOUND ----------");
        return;
    }
    const int type = intOf(view, "subtype");
    // The symbol is held as text, unlike the subtype, and goes through a conversion to a number. A
    // view without the property passes null to it.
    parameter::IProp* symbolValue = view->getValueP("symbolID");
    const int symbol = parameter::ValueConversion::leadingInt(symbolValue != nullptr ? symbolValue->asChar() : nullptr);
    // The factory logs an unknown type itself.
    MicroElement* microElement =
        trackplan::MicroElementFactory::getInstance(static_cast<trackplan::micro_element_type_t>(type), symbol);
    if (microElement == nullptr) {
        return;
    }
    microElements__.emplace_back(microElement);
    // Bound, initialised, then entered: the plan should see the element only once the view has
    // given it its values.
    view->setViewObjectModel(microElement);
    view->initViewObjectModel();
    trackplan::Trackplan::add(microElement);
}

void ATrackplan::add(PowerSupplyView* view)
{
    if (view == nullptr) {
        return;
    }
    // The qualified name calls the template base's version directly and bypasses virtual dispatch.
    // The model is made by the view itself, so neither groups__ nor microElements__ takes part in
    // its ownership.
    view->ViewObject<trackplan::PowerSupply>::createViewObjectModel();
    view->updateViewObjectModel();
    view->deployChange();
}

void ATrackplan::resetSignals__()
{
    // Signals have no list of their own here; they are found by cast among the base's micro
    // elements. The set must still be filled when this runs.
    for (MicroElement* microElement : microelements) {
        if (trackplan::Signal* signal = dynamic_cast<trackplan::Signal*>(microElement)) {
            signal->resetAnalysisLinks();
        }
    }
}

// Works from the users down to the owned objects: links first, then the base's segments and sets,
// and last the elements. Freeing the elements earlier would leave the base with dangling pointers
// while it is still clearing.
void ATrackplan::clear()
{
    // The trackers let go of the signals' links before those are reset.
    releaseAnalysisUsers_();
    // Reads the base's micro element set, so it cannot move behind the base's clear(), which
    // empties that set.
    resetSignals__();
    // The base deletes the segments and empties its sets and the grid.
    trackplan::Trackplan::clear();
    // The groups take their elements with them.
    microElements__.clear();
    groups__.clear();
}

// --- Block views ---

std::set<BlockView*> ATrackplan::buildBlockViews(object_container_t& objects, std::vector<ITrackplanObject*>& toSend)
{
    std::set<BlockView*> made;
    int segmentNumber = 0;
    for (Segment* segment : segments_) {
        // Counted before the blocknet check, so a segment without blocks uses up its number: with
        // three segments and no blocknet in the second, the blocks get 1 and 3. The dumps and the
        // check for manual lengths count the same way, which keeps the numbers comparable.
        ++segmentNumber;
        if (segment->blocknet == nullptr) {
            continue;
        }
        for (Block* block : segment->blocknet->blocks()) {
            // Set ahead of the view's initialisation, so that the block already has its number
            // when the view is initialised.
            block->setSegmentId(segmentNumber);
            BlockView* view = new BlockView();
            view->setViewObjectModel(block);
            view->initViewObjectModel();
            // The same bare pointer goes to the object container, the send list and the returned
            // set. Nothing here deletes the view.
            objects.add(view);
            toSend.push_back(view);
            made.insert(view);
        }
    }
    return made;
}

// --- Line distances ---

rv_add_ldp_t ATrackplan::addLineDistanceProperties(ITrackplanObject* startObj, ITrackplanObject* endObj,
                                                   const LineDistanceProperties& ldp, trackplan::ITrackplanManager* tpm)
{
    if (startObj == nullptr || endObj == nullptr) {
        TRACKPLAN_LOG("%d: Interner Fehler: start-/endObj ist nullptr",
                      trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END);
        return trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END;
    }
    const int startType = intOf(startObj, "type");
    const int endType = intOf(endObj, "type");
    // Two micro elements are handled directly on their models. Everything below this branch deals
    // with a bumper at one end.
    if (startType == MICRO_ELEMENT_OBJECT && endType == MICRO_ELEMENT_OBJECT) {
        MicroElement* start = microElementOf(startObj);
        MicroElement* end = microElementOf(endObj);
        if (start == nullptr || end == nullptr) {
            TRACKPLAN_LOG("%d: Interner Fehler: Start-/End-MeV oder -Me nicht vorhanden",
                          trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END_MEV_ME);
            return trackplan::RV_ADD_LDP_ERROR_INTERNAL_NO_START_END_MEV_ME;
        }
        return addLineDistanceProperties_(start, end, ldp);
    }
    // Neither end is a track element and at least one is no micro element either, so there is
    // nothing to measure between.
    if (startType != TRACK_ELEMENT_OBJECT && endType != TRACK_ELEMENT_OBJECT) {
        TRACKPLAN_LOG("%d: Start-/Endpunkt ist kein zur Bemaßung vorgesehenes Element. Eventuell zuerst Gleisplan "
                      "speichern.",
                      trackplan::RV_ADD_LDP_ERROR_START_END_NOT_VALID);
        return trackplan::RV_ADD_LDP_ERROR_START_END_NOT_VALID;
    }
    if (startType == TRACK_ELEMENT_OBJECT && endType == TRACK_ELEMENT_OBJECT) {
        TRACKPLAN_LOG("%d: Prellbock als Start- und Endpunkt ungültig.", trackplan::RV_ADD_LDP_ERROR_START_END_BUMPER);
        return trackplan::RV_ADD_LDP_ERROR_START_END_BUMPER;
    }
    // Exactly one end is a track element at this point, so looking at the end object is enough: if
    // it is not the one, the start is.
    const bool bumperStarts = endType != TRACK_ELEMENT_OBJECT;
    ITrackplanObject* bumper = bumperStarts ? startObj : endObj;
    ITrackplanObject* other = bumperStarts ? endObj : startObj;
    // The type is tested before the subtype because the subtype numbers are compared with micro
    // element types and would mean something else on another kind of object.
    if (intOf(other, "type") != MICRO_ELEMENT_OBJECT || !isBlockDelimiter(intOf(other, "subtype"))) {
        TRACKPLAN_LOG("%d: Prellbock: Start-/Endpunkt kein Begrenzer", trackplan::RV_ADD_LDP_ERROR_BUMPER_NO_DELIMITER);
        return trackplan::RV_ADD_LDP_ERROR_BUMPER_NO_DELIMITER;
    }
    // A bumper is measured through the two micro elements linked to it, not through itself. A
    // track element that lacks these parameters reads as 0 and is refused below.
    const int signalId = intOf(bumper, "connSigME");
    const int delimiterId = intOf(bumper, "connDelimME");
    if (signalId == 0 || delimiterId == 0) {
        TRACKPLAN_LOG("%d: Interner Fehler: Mit Prellbock verknüpfte Elemente nicht vorhanden, s:%d d:%d",
                      trackplan::RV_ADD_LDP_ERROR_INTERNAL_BUMPER_NO_CONNECTED_ELEMENT, signalId, delimiterId);
        return trackplan::RV_ADD_LDP_ERROR_INTERNAL_BUMPER_NO_CONNECTED_ELEMENT;
    }
    const int otherId = intOf(other, "id");
    const std::vector<int> bumperEnds = {signalId, delimiterId};
    // The direction of the request is kept. A bumper linked to 7 and 8 at the start and an
    // isolator 12 at the end give the pairs 7-12 and 8-12; with the bumper at the end they become
    // 12-7 and 12-8.
    const std::vector<int> starts = bumperStarts ? bumperEnds : std::vector<int>{otherId};
    const std::vector<int> ends = bumperStarts ? std::vector<int>{otherId} : bumperEnds;
    // A working copy, since the caller's record is const. Only the two ids change between the
    // requests; all other values are the same in both.
    LineDistanceProperties request = ldp;
    for (int startId : starts) {
        for (int endId : ends) {
            request.startID = startId;
            request.endID = endId;
            // The pairs go to the manager as new requests instead of being added here. The success
            // code returned afterwards says that they were handed over, not what became of them.
            tpm->requestNewMeasure(request);
        }
    }
    return trackplan::RV_ADD_LDP_SUCCESS_BUMPER;
}

void ATrackplan::removeAllLDPsForObject(ITrackplanObject* object, trackplan::ITrackplanManager* tpm)
{
    // A null object gets type 0 and both casts give null, so it falls through to the log line at
    // the end without being touched.
    const int type = object != nullptr ? intOf(object, "type") : 0;
    ElementView* elementView = dynamic_cast<ElementView*>(object);
    MicroElement* microElement = microElementOf(object);
    if (type == TRACK_ELEMENT_OBJECT && elementView != nullptr && elementView->viewObjectModel() != nullptr) {
        removeAllLDPsForElV_(elementView, tpm);
    } else if (type == MICRO_ELEMENT_OBJECT && microElement != nullptr) {
        removeAllLDPsForMel_(microElement, tpm);
    } else if (object == nullptr || type == TRACK_ELEMENT_OBJECT || type == MICRO_ELEMENT_OBJECT) {
        TRACKPLAN_LOG_LINE("nullptr oder viewObjectModel nicht vorhanden");
    }
}

void ATrackplan::dropLDPsOfMeasure(const trackplan::IMeasureObject* measure)
{
    dropLDPsOfMeasure_(measure);
}

void ATrackplan::determineNumOfElemsAndStoreInDB(std::list<trackplan::Signal*>& signals,
                                                 std::list<trackplan::Accessory*>& uncouplingTracks,
                                                 trackplan::ITrackplanManager* tpm) const
{
    determineStoreNumOfElements_(signals, uncouplingTracks, tpm);
}

// Marks a segment as manual as soon as one delimiter pair in one of its blocks has a stored length
// above zero. The flag is written for false as well, so a mark from an earlier run is taken back
// once the last manual length is gone.
void ATrackplan::checkExistenceOfManualLineLengthAndSet() const
{
    TRACKPLAN_LOG_LINE("<<");
    int segmentNumber = 0;
    for (Segment* segment : segments_) {
        ++segmentNumber;
        if (segment->blocknet == nullptr) {
            continue;
        }
        bool manual = false;
        for (Block* block : segment->blocknet->blocks()) {
            for (const auto& pair : block->getDelimiterCombinations()) {
                const LineDistanceProperties* record = block->getLDPs(pair.first->getId(), pair.second->getId());
                // A pair can be without a record, and a record with a manual length of zero does
                // not count.
                if (record != nullptr && record->manualLength.isGreaterThenZero()) {
                    manual = true;
                    break;
                }
            }
            // The break above leaves only the loop over the pairs; this one ends the loop over the
            // blocks.
            if (manual) {
                break;
            }
        }
        segment->blocknet->setManualLengthPresent(manual);
        TRACKPLAN_LOG("Segment %d, ManualLength vorhanden: %s", segmentNumber, manual ? "ja" : "nein");
    }
    TRACKPLAN_LOG_LINE(">>");
}

// --- Diagnostic dumps ---

void ATrackplan::printInfoForAllBlocks(bool blockElements, bool blockRecords) const
{
    // The text is gathered in memory and handed to writeDump in one piece, as in the other two
    // dumps.
    std::ostringstream out;
    out << line('=', 50) << "                    Block-Info\n" << line('=', 50) << line('-', 50);
    out << "Anzahl Segmente: " << segments_.size() << "\n" << line('-', 50) << "\n";
    int segmentNumber = 0;
    for (Segment* segment : segments_) {
        ++segmentNumber;
        // An empty set stands in for a missing blocknet, so the segment is still printed, with 0
        // blocks.
        const trackplan::Blocknet::block_set_t blocks =
            segment->blocknet != nullptr ? segment->blocknet->blocks() : trackplan::Blocknet::block_set_t();
        out << "\n" << line('=', 50) << "-------------------- Segment " << segmentNumber << " -------------------\n"
            << line('-', 50) << "Anzahl Blöcke: " << blocks.size() << "\n" << line('-', 50) << "\n";
        for (Block* block : blocks) {
            out << line('-', 30) << "----- Block localID " << block->getLocalId() << " -----\n";
            if (blockElements) {
                out << block->print() << "\n";
            }
            if (blockRecords) {
                out << block->printStoredLDPs() << "\n";
            }
        }
    }
    out << line('-', 50);
    writeDump("Block-Info", "blockInfo.txt", out.str());
}

void ATrackplan::printInfoForAllSignals(object_container_t& objects) const
{
    std::vector<trackplan::Signal*> signals;
    for (long i = 0; i < objects.size(); ++i) {
        // Signals are taken from the views in the container, not from the plan's own set. One that
        // lies in no segment is therefore listed too, and one without a view is not.
        MicroElement* microElement = microElementOf(objects[i]);
        if (microElement != nullptr && trackplan::isSignalOrSign(microElement->type())) {
            // The type test alone does not give a Signal pointer; an element that passes it but is
            // of another class is left out.
            if (trackplan::Signal* signal = dynamic_cast<trackplan::Signal*>(microElement)) {
                signals.push_back(signal);
            }
        }
    }
    std::ostringstream out;
    out << line('=', 50) << "                    Signal-Info\n" << line('=', 50) << line('-', 50);
    out << "Anzahl Segmente: " << segments_.size() << "\n" << line('-', 50);
    out << "Anzahl Signale: " << signals.size() << "\n" << line('-', 50) << "\n\n";
    for (trackplan::Signal* signal : signals) {
        out << line('-', 30) << "----- Signal ID: " << signal->getId() << " -----\n";
        // getId() and getID() are two different methods, told apart only by case; mixing them up
        // would print the wrong number.
        out << "SignalView ID: " << signal->getID() << "\n";
        out << "signal_type_t: " << static_cast<int>(signal->getSignalType()) << "\n";
        out << "micro_element_type_t: " << static_cast<int>(signal->type()) << "\n";
        out << "Signal gültig in TrackplanDirection: " << signal->directionalValidityOfSignal().print() << "\n";
        out << "track_point_directional_validity_t: " << signal->printDirectionalValidity() << "\n";
        out << "Pos: " << signal->position().printStr() << "  MicroPos: " << signal->microPosition().printStr()
            << "\n";
        // Walks the segments up to the first one whose railnet has a track for the signal. On the
        // way at most one block is named per segment, and a signal found nowhere gets neither
        // line.
        int segmentNumber = 0;
        for (Segment* segment : segments_) {
            ++segmentNumber;
            trackplan::Railnet* railnet = segment->railnet;
            // Both the block test and the track search go through the railnet, so a segment
            // without one can answer neither.
            if (railnet == nullptr) {
                continue;
            }
            if (segment->blocknet != nullptr) {
                for (Block* block : segment->blocknet->blocks()) {
                    if (railnet->isTrackPointInsideOfBlock(signal, block)) {
                        out << "Segm " << segmentNumber << ", Block localID: " << block->getLocalId() << "\n";
                        break;
                    }
                }
            }
            if (trackplan::Track* track = railnet->getTrackOf(signal)) {
                out << "Segm " << segmentNumber << ", Track: " << track->print() << "\n";
                break;
            }
        }
        out << "\n";
    }
    out << line('-', 26);
    writeDump("Signal-Info", "signalInfo.txt", out.str());
}

void ATrackplan::printInfoForAllTracks() const
{
    std::ostringstream out;
    out << line('=', 50) << "                    Track-Info\n" << line('=', 50) << line('-', 50);
    out << "(Sortierung der Tracks hier entspricht NICHT\n der Reihenfolge, in der sie erstellt wurden!)\n"
        << line('-', 50);
    out << "Anzahl Segmente: " << segments_.size() << "\n" << line('-', 50) << "\n";
    int segmentNumber = 0;
    for (Segment* segment : segments_) {
        ++segmentNumber;
        trackplan::Railnet* railnet = segment->railnet;
        // A missing railnet is shown as an empty track list, so the segment keeps its heading and
        // its number.
        const trackplan::Railnet::edge_list_t tracks =
            railnet != nullptr ? railnet->edges() : trackplan::Railnet::edge_list_t();
        out << "\n" << line('=', 50) << "------------------- Segment " << segmentNumber << " --------------------\n"
            << line('-', 50) << "Anzahl Tracks: " << tracks.size() << "\n" << line('-', 50) << "\n";
        for (trackplan::Track* track : tracks) {
            // Each track is printed twice over: first by its track segments with element count and
            // length, then as a plain list of its elements.
            const trackplan::Track::edge_list_t trackSegments = track->edges();
            out << line('-', 30) << "Track:\n" << track->print() << "\n";
            out << "Anzahl TrackSegmente: " << trackSegments.size() << "\n" << line('-', 15);
            for (trackplan::TrackSegment* trackSegment : trackSegments) {
                out << "TrackSegment:\n" << trackSegment->print() << "\n";
                out << "Anzahl Elemente: " << trackSegment->elementsSize()
                    << ", Segment-Länge: " << trackSegment->elementLength() << "\n";
            }
            out << line('-', 15) << "Elemente des Track:\n";
            for (Element* element : track->elements) {
                out << "ID: " << element->getId() << ", pos: " << element->position().printStr() << "\n";
            }
            out << "\n";
        }
    }
    out << line('-', 50);
    writeDump("Track-Info", "trackInfo.txt", out.str());
}

} // namespace railroadcontrol
} // namespace norvane
