/*
 * Implements the line's questions about its two ends, comparing contact points by value, so a
 * caller may pass its own copy of a point.
 */
#include "trackplan/elements/ConnectionLine.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

ConnectionLine::ConnectionLine() : start(), end(), state() {}

ConnectionLine::ConnectionLine(const ContactPoint& start, const ContactPoint& end,
                               const statemachine::State& state)
    : start(start), end(end), state(state)
{
}

ConnectionLine::~ConnectionLine() {}

bool ConnectionLine::endsAt(const ContactPoint* cp) const
{
    return cp != nullptr && (start == *cp || end == *cp);
}

// The result points into this line and lasts no longer than it. If both ends are equal, the start
// is returned.
ContactPoint* ConnectionLine::cross(const ContactPoint* cp)
{
    if (cp == nullptr) {
        return nullptr;
    }
    if (end == *cp) {
        return &start;
    }
    if (start == *cp) {
        return &end;
    }
    return nullptr;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
