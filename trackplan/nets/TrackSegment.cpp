/*
 * Joins two track points into an edge and estimates its length from the number of elements added
 * to it. The estimate is made on request and then kept: length() merely reads it, so
 * computeEstimatedLength() or elementLength() has to run first.
 */
#include "trackplan/nets/TrackSegment.h"

#include <algorithm>

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

TrackSegment::TrackSegment(TrackPoint* start, TrackPoint* end)
    : hasElementLength__(false), elementLength__(0.0), elements__()
{
    setVertex(start, EDGE_POINT_START);
    setVertex(end, EDGE_POINT_END);
}

TrackSegment::~TrackSegment() {}

TrackPoint* TrackSegment::getNextTrackPoint(trackplan_direction_t direction) const
{
    return getVertex(direction == TRACKPLAN_DIRECTION_FORWARD ? EDGE_POINT_END : EDGE_POINT_START);
}

TrackPoint* TrackSegment::getNextTrackPoint(const TrackplanDirection* direction) const
{
    // A null pointer is treated as UNDEFINED and so leads to the start point, just as any
    // direction but FORWARD does.
    return getNextTrackPoint(direction == nullptr ? TRACKPLAN_DIRECTION_UNDEFINED : direction->get());
}

void TrackSegment::addElement(Element* element)
{
    if (element == nullptr) {
        static const char* const NULLPOINTER = "NULLPOINTER";
        LOGGER(NULLPOINTER, tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // Throws a const char*, so a handler for std::exception does not catch it.
        throw NULLPOINTER;
    }
    elements__.push_back(element);
}

Element* TrackSegment::getElement(int index) const
{
    if (index < 0 || index >= elementsSize()) {
        return nullptr;
    }
    return elements__[static_cast<size_t>(index)];
}

int TrackSegment::elementsSize() const
{
    return static_cast<int>(elements__.size());
}

bool TrackSegment::hasElement(const Element* element) const
{
    return std::find(elements__.begin(), elements__.end(), element) != elements__.end();
}

void TrackSegment::clearElements()
{
    // Drops the pointers without deleting the elements. The last estimate stays, so length() goes
    // on returning it.
    elements__.clear();
}

int TrackSegment::computeEstimatedLength()
{
    if (elements__.empty()) {
        LOGGER("TrackSegment sollte mindestens ein Element haben", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
        return -1;
    }
    // Counts the steps from element to element: 4 elements give 3.0. One element would give 0, so
    // it is set to 1.0. The empty list has to be ruled out above, as size() - 1 is unsigned and
    // would wrap around.
    elementLength__ = elements__.size() == 1 ? 1.0 : static_cast<double>(elements__.size() - 1);
    hasElementLength__ = true;
    return 0;
}

double TrackSegment::elementLength()
{
    // The return code is dropped on purpose of the fallback: with no elements the old value is
    // returned, or 0.0 if there was never an estimate.
    computeEstimatedLength();
    return elementLength__;
}

bool TrackSegment::hasElementLength() const
{
    return hasElementLength__;
}

physics::Length TrackSegment::length() const
{
    if (hasElementLength__) {
        return physics::Length(elementLength__, physics::LENGTH_UNIT_METER);
    }
    return physics::Length();
}

int TrackSegment::invert()
{
    // The start must be saved first, because the next line overwrites it. The order of elements__
    // is not reversed, so getElement(0) is still the element added first.
    TrackPoint* start = getVertex(EDGE_POINT_START);
    setVertex(getVertex(EDGE_POINT_END), EDGE_POINT_START);
    setVertex(start, EDGE_POINT_END);
    return 0;
}

std::string TrackSegment::print() const
{
    const TrackPoint* start = getVertex(EDGE_POINT_START);
    const TrackPoint* end = getVertex(EDGE_POINT_END);
    if (start == nullptr && end == nullptr) {
        return "TrackSegment incomplete: Start and End: nullptr";
    }
    if (start == nullptr) {
        return "TrackSegment incomplete: Start: nullptr; End: " + end->print();
    }
    if (end == nullptr) {
        return "TrackSegment incomplete: Start: " + start->print() + "; End: nullptr";
    }
    return "Start: " + start->print() + "; End: " + end->print();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
