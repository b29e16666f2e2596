/*
 * Abstract access to an element's lines, contact points and states, so that callers need not know
 * the class behind it. The lists come back by value, but the entries of two of them are raw
 * pointers.
 */
#ifndef NORVANE_TRACKPLAN_ELEMENTS_IELEMENTMODELINTERFACE_H
#define NORVANE_TRACKPLAN_ELEMENTS_IELEMENTMODELINTERFACE_H

#include <vector>

#include "statemachine/State.h"
#include "trackplan/elements/ConnectionLine.h"
#include "trackplan/elements/ContactPoint.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// What walking code needs of the geometry of an element.
class IElementModelInterface {
public:
    typedef std::vector<ContactPoint*> contact_points_t;
    typedef std::vector<ConnectionLine*> connections_t;
    typedef std::vector<statemachine::State> states_t;

    virtual ~IElementModelInterface() {}

    virtual connections_t connectionLines(const ContactPoint* cp) = 0;
    virtual connections_t connectionLines() = 0;
    virtual contact_points_t contactPoints() = 0;
    // The one const query: through a const reference neither lines nor contact points can be asked
    // for.
    virtual states_t states() const = 0;

protected:
    IElementModelInterface() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
