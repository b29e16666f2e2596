#ifndef NORVANE_TEMPLATE_MAP_TEDGE_H
#define NORVANE_TEMPLATE_MAP_TEDGE_H

#include <utility>

enum edge_point_t : int {
    EDGE_POINT_START = 0,
    EDGE_POINT_END = 1,
    EDGE_POINT_UNKNOWN = 2,
    EDGE_POINT_BOTH = 3
};

// Base of every edge object of a graph map; E derives from it. An edge runs
// from its start vertex to its end vertex; it does not own them.
template <class V, class E>
class TEdge {
public:
    virtual ~TEdge()
    {
        endPoints__.first = nullptr;
        endPoints__.second = nullptr;
    }

    // The vertex at that end; null for any other edge point.
    V* getVertex(edge_point_t point) const
    {
        switch (point) {
        case EDGE_POINT_START:
            return endPoints__.first;
        case EDGE_POINT_END:
            return endPoints__.second;
        default:
            return nullptr;
        }
    }

    // 0, or -1 for an edge point other than START and END.
    int setVertex(V* vertex, edge_point_t point)
    {
        switch (point) {
        case EDGE_POINT_START:
            endPoints__.first = vertex;
            return 0;
        case EDGE_POINT_END:
            endPoints__.second = vertex;
            return 0;
        default:
            return -1;
        }
    }

    // Which end the vertex is; START wins for an edge from a vertex to itself.
    edge_point_t getEdgePoint(const V* vertex) const
    {
        if (vertex == endPoints__.first) {
            return EDGE_POINT_START;
        }
        if (vertex == endPoints__.second) {
            return EDGE_POINT_END;
        }
        return EDGE_POINT_UNKNOWN;
    }

    // This edge as an E, or null when it is none.
    E* element()
    {
        return dynamic_cast<E*>(this);
    }

protected:
    TEdge() : endPoints__(nullptr, nullptr) {}

private:
    std::pair<V*, V*> endPoints__;
};

#endif
