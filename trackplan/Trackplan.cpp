#include "trackplan/Trackplan.h"

#include <map>
#include <memory>

#include "tools/CLogger.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/abstractelements/SegmentAnalysis.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/nets/railnet/Railnet.h"
#include "trackplan/nets/railnet/track/Track.h"

#define TRACKPLAN_LOG(...) LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, __VA_ARGS__)

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

const char* const NO_ELEMENTS = "Keine Gleisplanelemente vorhanden!";
const char* const CANNOT_ANALYSE = "GLEISPLAN KANN NICHT ANALYSIERT WERDEN";

void logLine(const std::string& text)
{
    LOGGER(text, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

void errorLine(const char* text)
{
    tools::CLogger::getInstance()->error(text, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

// The elements of a track by cell, the first listed winning, so that the
// neighbours along the track are found without searching the list.
class TrackCells {
public:
    explicit TrackCells(const Track& track) : cells__()
    {
        for (Element* element : track.elements) {
            if (element != nullptr) {
                cells__.emplace(element->position(), element);
            }
        }
    }

    // The track's elements in the cells next to el, in contact-point order.
    Track::element_list_t nextElements(Element* el) const
    {
        Track::element_list_t result;
        if (el == nullptr || el->geoModel() == nullptr) {
            return result;
        }
        for (ContactPoint* cp : el->geoModel()->contactPoints()) {
            const TrackplanMicroPosition onPlan(cp->position.rotate(el->rotation().get(), grid::GRID_AXIS_Z));
            const auto found = cells__.find(Track::getNeighbourPosition(el->position(), onPlan));
            if (found != cells__.end()) {
                result.push_back(found->second);
            }
        }
        return result;
    }

private:
    std::map<TrackplanPosition, Element*> cells__;
};

} // namespace

bool Trackplan::cmpElemColl::operator()(const Element* lhs, const Element* rhs) const
{
    if (lhs->getId() != rhs->getId()) {
        return lhs->getId() < rhs->getId();
    }
    return lhs->getPosition() < rhs->getPosition();
}

Trackplan::Trackplan()
    : microelements(), segments_(), elements_(), grid__(), anyBlockStoreLineDistProps__(false)
{
}

Trackplan::~Trackplan()
{
    deleteSegments__();
}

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
    if (found == elements_.end() || *found != element) {
        return false;
    }
    elements_.erase(found);
    if (grid__.get(element->getPosition()) == element) {
        grid__.remove(element->getPosition());
    }
    return true;
}

bool Trackplan::remove(MicroElement* microElement)
{
    return microelements.erase(microElement) > 0;
}

void Trackplan::clear()
{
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

int Trackplan::save()
{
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

int Trackplan::connectMicroElements__()
{
    int result = 0;
    for (MicroElement* m : microelements) {
        Element* element = getElement(m->position());
        if (element == nullptr) {
            result = -1;
        } else if (element->addMicroElement(m) != 0) {
            logLine("Not added");
            result = -1;
        }
    }
    return result;
}

int Trackplan::analyse__()
{
    int result = -1;
    element_collection_t processed;
    deleteSegments__();
    while (Element* entry = getUnprocessedElement__(&processed)) {
        Segment* segment = SegmentAnalysis().run(this, entry);
        if (segment == nullptr) {
            errorLine("no segment could be created");
            return -1;
        }
        if (segment->isValid()) {
            ++result;
        } else {
            errorLine("segment invalid");
        }
        segments_.push_back(segment);
        processed.insert(segment->elements.begin(), segment->elements.end());
    }
    return result;
}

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

std::tuple<Element*, ContactPoint*, bool> Trackplan::getNeighbour(Element* el, TrackplanMicroPosition p)
{
    Element* neighbour = getElement(Track::getNeighbourPosition(el->position(), p));
    if (neighbour == nullptr) {
        return std::make_tuple(nullptr, nullptr, false);
    }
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

void Trackplan::analyseTrackSegments(Railnet* railnet)
{
    if (railnet == nullptr) {
        logLine("");
        return;
    }
    logLine("0000000000000000000000000000000000000000000");
    const Railnet::edge_list_t tracks = railnet->edges();
    TRACKPLAN_LOG("Railnet has %d tracks", static_cast<int>(tracks.size()));
    if (tracks.empty()) {
        logLine("no track");
        return;
    }
    for (Track* track : tracks) {
        Intersection* startIs = track->getVertex(EDGE_POINT_START);
        Intersection* endIs = track->getVertex(EDGE_POINT_END);
        if (startIs == nullptr || endIs == nullptr) {
            logLine(" no vertex");
            return;
        }
        TrackPoint* start = startIs;
        TrackPoint* end = endIs;
        const Track::edge_list_t segments = track->edges();
        if (segments.empty()) {
            logLine("Track has no edges");
            return;
        }
        TrackSegment* segment = track->getSegment(start, TrackplanDirection(TRACKPLAN_DIRECTION_FORWARD));
        if (segment == nullptr) {
            logLine("no segment leaves the start of the track, track left out");
            logLine(track->print());
            continue;
        }
        bool forward = segment->getEdgePoint(start) == EDGE_POINT_START;
        const TrackCells cells(*track);
        std::set<Element*> walked;
        // A sound track passes each of its segments once.
        for (size_t passes = 0; segment != nullptr; ++passes) {
            if (passes == segments.size()) {
                logLine("the segments of the track do not lead to its end, track left out");
                logLine(track->print());
                break;
            }
            segment->clearElements();
            TrackPoint* entry = segment->getVertex(forward ? EDGE_POINT_START : EDGE_POINT_END);
            TrackPoint* exit = segment->getVertex(forward ? EDGE_POINT_END : EDGE_POINT_START);
            MicroElement* endMicro =
                exit->trackPointType() == TRACK_POINT_TYPE_INTERSECTION ? nullptr : dynamic_cast<MicroElement*>(exit);
            Element* current = getElement(entry->position());
            while (true) {
                walked.insert(current);
                segment->addElement(current);
                if (endMicro != nullptr && current->hasMicroElement(endMicro)) {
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
                    logLine("tempElList has unallowed size");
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
                if (frontWalked != backWalked) {
                    current = frontWalked ? back : front;
                    continue;
                }
                if (end->position() == front->position() || end->position() == back->position()) {
                    current = end->position() == front->position() ? back : front;
                    TRACKPLAN_LOG("use element at %s", current->position().print().c_str());
                } else if (current->position() == end->position() && current->position() == start->position()) {
                    logLine("track is a loop with current element at the beginning");
                    const TrackplanMicroPosition onPlan(
                        startIs->contactPoint()->position.rotate(current->rotation().get(), grid::GRID_AXIS_Z));
                    const TrackplanPosition cell = Track::getNeighbourPosition(current->position(), onPlan);
                    TRACKPLAN_LOG("first neighbour at %s", cell.print().c_str());
                    current = getElement(cell);
                    if (current == nullptr) {
                        logLine("Kein Element an der Nachbarposition");
                        throw CANNOT_ANALYSE;
                    }
                } else {
                    logLine("ich muss am Anfang des Tracks starten, sonst weiß ich nicht in welche Richtung ich "
                            "analysieren soll");
                    throw CANNOT_ANALYSE;
                }
            }
            segment->computeEstimatedLength();
            if (exit == end || exit == start) {
                break;
            }
            TrackSegment* following = nullptr;
            for (TrackSegment* candidate : segments) {
                if (candidate == segment) {
                    continue;
                }
                const edge_point_t ahead = forward ? EDGE_POINT_START : EDGE_POINT_END;
                const edge_point_t behind = forward ? EDGE_POINT_END : EDGE_POINT_START;
                if (candidate->getVertex(ahead) == exit || candidate->getVertex(behind) == exit) {
                    following = candidate;
                    forward = candidate->getVertex(ahead) == exit ? forward : !forward;
                    break;
                }
            }
            if (following == nullptr) {
                logLine("no segment continues the track, track left out");
                logLine(track->print());
            }
            segment = following;
        }
    }
    logLine("111111111111111111111111111111111111111111111...end");
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
