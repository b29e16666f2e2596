/*
 * Holds the track lines of an element as an undirected graph, with contact points as vertices and
 * connection lines as edges. Lines come in through addConnection, also when read from JSON: it
 * makes sure both ends exist and then joins them. Position is the key to a contact point, so lines
 * that meet share a vertex. Crossing scans the lines in the order they were added, so that order
 * decides which exit wins when several fit.
 */
#include "trackplan/elements/GeoModel.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Reads an optional integer member; false when it is there but no integer.
bool readInt(const Json::Value& object, const char* name, int& value)
{
    const Json::Value* member = object.find(name, name + std::char_traits<char>::length(name));
    if (member == nullptr) {
        value = 0;
        return true;
    }
    // asInt throws on a value it cannot convert, so the type is checked first. An explicit null is
    // present but no integer and is refused, unlike a missing member.
    if (!member->isInt()) {
        return false;
    }
    value = member->asInt();
    return true;
}

// Reads the point object `name` of a line; false when it is missing, no
// object, or holds a coordinate that is no integer.
bool readPoint(const Json::Value& line, const char* name, TrackplanMicroPosition& point)
{
    const Json::Value* member = line.find(name, name + std::char_traits<char>::length(name));
    if (member == nullptr || !member->isObject()) {
        return false;
    }
    int x = 0;
    int y = 0;
    int z = 0;
    if (!readInt(*member, "x", x) || !readInt(*member, "y", y) || !readInt(*member, "z", z)) {
        return false;
    }
    // Set only once all three are read, so a failure leaves the point unchanged.
    point.set(x, y, z);
    return true;
}

Json::Value pointToJson(const TrackplanMicroPosition& point)
{
    Json::Value json(Json::objectValue);
    json["x"] = static_cast<Json::Int>(point.x()->value());
    json["y"] = static_cast<Json::Int>(point.y()->value());
    json["z"] = static_cast<Json::Int>(point.z()->value());
    return json;
}

} // namespace

GeoModel::GeoModel() : model_() {}

GeoModel::~GeoModel() {}

void GeoModel::addConnection(const TrackplanMicroPosition& pos1, const TrackplanMicroPosition& pos2, int state)
{
    // Both ends must be in the graph before addConnection__ looks them up, since it does not check
    // for a miss. The -1 for a point already there is no failure: two lines from one point give
    // three contact points, not four.
    addContactPoint__(pos1);
    addContactPoint__(pos2);
    addConnection__(pos1, pos2, statemachine::State(state));
}

bool GeoModel::hasContactPoint(const TrackplanMicroPosition& position) const
{
    return getContactPoint_(position).second;
}

ContactPoint* GeoModel::getContactPoint(const TrackplanMicroPosition& position)
{
    const auto found = getContactPoint_(position);
    return found.second ? &model_[found.first] : nullptr;
}

IElementModelInterface::contact_points_t GeoModel::contactPoints()
{
    contact_points_t result;
    for (vertex_t v : boost::make_iterator_range(boost::vertices(model_))) {
        result.push_back(&model_[v]);
    }
    return result;
}

IElementModelInterface::connections_t GeoModel::connectionLines()
{
    connections_t result;
    // The graph keeps its edges in a std::list, which preserves the order of addition and leaves
    // these pointers valid when more lines are added.
    for (auto e : boost::make_iterator_range(boost::edges(model_))) {
        result.push_back(&model_[e]);
    }
    return result;
}

IElementModelInterface::connections_t GeoModel::connectionLines(const ContactPoint* cp)
{
    connections_t result;
    for (ConnectionLine* line : connectionLines()) {
        if (line->endsAt(cp)) {
            result.push_back(line);
        }
    }
    return result;
}

IElementModelInterface::states_t GeoModel::states() const
{
    return states_t();
}

ContactPoint* GeoModel::cross(const ContactPoint* inPoint, const statemachine::State& state, int* rightTurnoutState)
{
    const bool anyState = state.asInt() == ANY_STATE;
    for (ConnectionLine* line : connectionLines()) {
        // A line can be entered from either end. With lines S to L in state 4 and S to M in state
        // 3, added in that order, entering at S gives L and reports 4 under ANY_STATE; under state
        // 3 it gives M and reports nothing.
        if ((anyState || line->state == state) && line->endsAt(inPoint)) {
            if (anyState && rightTurnoutState != nullptr) {
                *rightTurnoutState = line->state.asInt();
            }
            return line->cross(inPoint);
        }
    }
    return nullptr;
}

void GeoModel::jsonize(Json::Value& root)
{
    // Writing starts at index 0, so entries already in root are overwritten from the front.
    // Contact points need no list of their own, because each was added as the end of a line.
    Json::ArrayIndex index = 0;
    for (ConnectionLine* line : connectionLines()) {
        Json::Value& entry = root[index++];
        entry["state"] = line->state.asInt();
        entry["p1"] = pointToJson(line->start.position);
        entry["p2"] = pointToJson(line->end.position);
    }
}

void GeoModel::dejsonize(const Json::Value& root)
{
    if (!root.isArray()) {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
               "geometric model is no array of connection lines: ignored");
        return;
    }
    // Lines are added to those already held, and a malformed entry does not stop the ones after
    // it.
    for (Json::ArrayIndex i = 0; i < root.size(); ++i) {
        const Json::Value& line = root[i];
        TrackplanMicroPosition p1;
        TrackplanMicroPosition p2;
        int state = 0;
        // The object test comes first because readPoint looks up members. An entry with only "y"
        // -120 in "p1" and "y" 120 in "p2" passes and gives a line from (0, -120, 0) to (0, 120,
        // 0) in state 0.
        if (!line.isObject() || !readPoint(line, "p1", p1) || !readPoint(line, "p2", p2) ||
            !readInt(line, "state", state)) {
            LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                   "connection line %u of the geometric model is malformed: skipped", i);
            continue;
        }
        addConnection(p1, p2, state);
    }
}

int GeoModel::addContactPoint__(const TrackplanMicroPosition& position)
{
    // Keeps positions unique, so the first match in getContactPoint_ is also the only one.
    if (hasContactPoint(position)) {
        return -1;
    }
    boost::add_vertex(ContactPoint(position), model_);
    return 0;
}

ConnectionLine* GeoModel::addConnection__(const TrackplanMicroPosition& pos1, const TrackplanMicroPosition& pos2,
                                          const statemachine::State& state)
{
    const vertex_t v1 = getContactPoint_(pos1).first;
    const vertex_t v2 = getContactPoint_(pos2).first;
    // The graph allows parallel edges, so two lines between the same points are both kept. The
    // line is built with contact points of its own, equal to the vertices but separate objects, so
    // compare them by position and not by address.
    const auto edge = boost::add_edge(v1, v2, ConnectionLine(ContactPoint(pos1), ContactPoint(pos2), state), model_);
    return &model_[edge.first];
}

std::pair<GeoModel::vertex_t, bool> GeoModel::getContactPoint_(const TrackplanMicroPosition& position) const
{
    for (vertex_t v : boost::make_iterator_range(boost::vertices(model_))) {
        if (model_[v].position == position) {
            return {v, true};
        }
    }
    // vertex_t() is 0, which is also the index of the first contact point, so the flag and not the
    // vertex tells a miss.
    return {vertex_t(), false};
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
