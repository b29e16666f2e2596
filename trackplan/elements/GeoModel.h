#ifndef NORVANE_TRACKPLAN_ELEMENTS_GEOMODEL_H
#define NORVANE_TRACKPLAN_ELEMENTS_GEOMODEL_H

#include <boost/graph/adjacency_list.hpp>
#include <json/json.h>

#include <utility>

#include "trackplan/elements/IElementModelInterface.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// The geometry of an element: contact points joined by connection lines, each
// passable in one switch state. Contact points and lines are listed in the
// order they were added. Pointers to contact points stay valid until the next
// contact point is added, pointers to lines as long as the model lives.
class GeoModel : public IElementModelInterface {
public:
    // The state that matches a line of any state.
    static const int ANY_STATE = -1;

    GeoModel();
    virtual ~GeoModel();

    GeoModel(const GeoModel&) = delete;
    GeoModel& operator=(const GeoModel&) = delete;

    // Adds the contact points that are missing, then a line pos1 -> pos2.
    void addConnection(const TrackplanMicroPosition& pos1, const TrackplanMicroPosition& pos2, int state);

    bool hasContactPoint(const TrackplanMicroPosition& position) const;
    // The contact point at exactly that position, or null.
    ContactPoint* getContactPoint(const TrackplanMicroPosition& position);

    contact_points_t contactPoints() override;
    connections_t connectionLines() override;
    connections_t connectionLines(const ContactPoint* cp) override;
    // The geometry keeps no list of states of its own: always empty.
    states_t states() const override;

    // The exit of the first line, in order of addition, that ends at inPoint
    // and is passable in `state` (ANY_STATE: in any). With ANY_STATE the line's
    // state is written to *rightTurnoutState when that is given. Null when no
    // line fits.
    ContactPoint* cross(const ContactPoint* inPoint, const statemachine::State& state, int* rightTurnoutState);

    // The lines as a JSON array of {"p1": {"x","y","z"}, "p2": {...}, "state"}.
    // root must be null or an array.
    void jsonize(Json::Value& root);
    // Adds the lines of such an array. Entries that are not objects, whose
    // "p1" or "p2" is missing or no object, or whose coordinates or state are
    // no integers are skipped with a log line; a missing coordinate or state
    // reads as 0.
    void dejsonize(const Json::Value& root);

private:
    typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::undirectedS, ContactPoint, ConnectionLine,
                                  boost::no_property, boost::listS>
        graph_t;
    typedef boost::graph_traits<graph_t>::vertex_descriptor vertex_t;

    // 0 when a contact point was added, -1 when one had that position.
    int addContactPoint__(const TrackplanMicroPosition& position);
    ConnectionLine* addConnection__(const TrackplanMicroPosition& pos1, const TrackplanMicroPosition& pos2,
                                    const statemachine::State& state);
    std::pair<vertex_t, bool> getContactPoint_(const TrackplanMicroPosition& position) const;

    graph_t model_;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
