#ifndef NORVANE_TRACKPLAN_ELEMENTS_CONNECTIONLINE_H
#define NORVANE_TRACKPLAN_ELEMENTS_CONNECTIONLINE_H

#include "statemachine/State.h"
#include "trackplan/elements/ContactPoint.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A connection between two contact points, passable in one switch state. The
// line keeps copies of its ends.
class ConnectionLine {
public:
    ConnectionLine();
    ConnectionLine(const ContactPoint& start, const ContactPoint& end, const statemachine::State& state);
    virtual ~ConnectionLine();

    // Whether cp (by position) is one of the two ends; false for null.
    bool endsAt(const ContactPoint* cp) const;
    // The other end than cp (by position): the start when cp is the end, the
    // end when cp is the start, else null.
    ContactPoint* cross(const ContactPoint* cp);

    ContactPoint start;
    ContactPoint end;
    statemachine::State state;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
