#ifndef NORVANE_TEMPLATE_MAP_TMAP_H
#define NORVANE_TEMPLATE_MAP_TMAP_H

#include <boost/graph/adjacency_list.hpp>

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "template/map/TEdge.h"
#include "template/map/TVertex.h"
#include "tools/CLogger.h"

namespace norvane {

// A directed graph over objects of the program's own vertex and edge classes.
// It only links them: it never creates, copies or deletes one. Vertices are
// found by identity, the first stored copy winning; at most one graph edge
// joins a start to an end. Listings come in the order the graph holds them
// (vertices as added, edges by start vertex, then as added), so every walk
// over a map is repeatable.
template <class V, class E>
class TMap {
public:
    struct vertex_prop_t {
        TVertex<V>* vx;
    };
    struct edge_prop_t {
        TEdge<V, E>* ed;
    };
    typedef boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, vertex_prop_t, edge_prop_t,
                                  boost::no_property, boost::listS>
        norvane_map_t;
    typedef std::vector<V*> vertex_list_t;
    typedef std::vector<E*> edge_list_t;

    TMap() : net_() {}
    virtual ~TMap() {}

    TMap(const TMap&) = delete;
    TMap& operator=(const TMap&) = delete;

    // Appends the vertex, also when it is stored already.
    int add(TVertex<V>* vertex)
    {
        boost::add_vertex(vertex_prop_t{vertex}, net_);
        changed_();
        return 0;
    }

    // Links the edge's start to its end, adding missing end vertices. An edge
    // between an already linked start and end replaces the one carried there.
    int add(TEdge<V, E>* edge)
    {
        const vertex_t start = findOrAdd__(edge->getVertex(EDGE_POINT_START));
        const vertex_t end = findOrAdd__(edge->getVertex(EDGE_POINT_END));
        auto existing = boost::edge(start, end, net_);
        if (existing.second) {
            net_[existing.first].ed = edge;
        } else {
            boost::add_edge(start, end, edge_prop_t{edge}, net_);
        }
        changed_();
        return 0;
    }

    void remove(V* vertex)
    {
        vertex_t found;
        if (find__(vertex, found)) {
            boost::clear_vertex(found, net_);
            boost::remove_vertex(found, net_);
            changed_();
        }
    }

    void remove(E* edge)
    {
        vertex_t start;
        vertex_t end;
        if (find__(edge->getVertex(EDGE_POINT_START), start) && find__(edge->getVertex(EDGE_POINT_END), end)) {
            boost::remove_edge(start, end, net_);
            changed_();
        }
    }

    void clear()
    {
        net_.clear();
        changed_();
    }

    // Every vertex once, in the order it was first added.
    vertex_list_t vertices()
    {
        vertex_list_t result;
        std::unordered_set<const V*> seen;
        for (auto v : boost::make_iterator_range(boost::vertices(net_))) {
            appendOnce__(result, seen, net_[v].vx->element());
        }
        return result;
    }

    edge_list_t edges()
    {
        edge_list_t result;
        std::unordered_set<const E*> seen;
        for (auto e : boost::make_iterator_range(boost::edges(net_))) {
            appendOnce__(result, seen, net_[e].ed->element());
        }
        return result;
    }

    // The targets of the edges leaving the vertex, which must be in the map.
    vertex_list_t getAdjacentVertices(TVertex<V>* vertex)
    {
        vertex_list_t result;
        vertex_t found;
        if (find__(vertex->element(), found)) {
            std::unordered_set<const V*> seen;
            for (auto v : boost::make_iterator_range(boost::adjacent_vertices(found, net_))) {
                appendOnce__(result, seen, net_[v].vx->element());
            }
        }
        return result;
    }

    // getAdjacentVertices of every vertex, in one pass over the graph.
    std::unordered_map<const V*, vertex_list_t> adjacencyLists()
    {
        std::unordered_map<const V*, vertex_list_t> result;
        for (auto v : boost::make_iterator_range(boost::vertices(net_))) {
            // The first stored copy of a vertex carries its edges.
            const auto added = result.emplace(net_[v].vx->element(), vertex_list_t());
            if (!added.second) {
                continue;
            }
            std::unordered_set<const V*> seen;
            for (auto w : boost::make_iterator_range(boost::adjacent_vertices(v, net_))) {
                appendOnce__(added.first->second, seen, net_[w].vx->element());
            }
        }
        return result;
    }

    size_t numVertices() const
    {
        return boost::num_vertices(net_);
    }

    size_t numEdges() const
    {
        return boost::num_edges(net_);
    }

    void netReport() const
    {
        LOGGER(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Knoten: %d;   Kanten: %d",
               static_cast<int>(numVertices()), static_cast<int>(numEdges()));
    }

protected:
    norvane_map_t net_;

    // Called after every change of the graph, so that a derived map can
    // drop what it keeps derived from it.
    virtual void changed_() {}

private:
    typedef typename boost::graph_traits<norvane_map_t>::vertex_descriptor vertex_t;

    bool find__(const V* vertex, vertex_t& found)
    {
        for (auto v : boost::make_iterator_range(boost::vertices(net_))) {
            if (net_[v].vx->element() == vertex) {
                found = v;
                return true;
            }
        }
        return false;
    }

    vertex_t findOrAdd__(V* vertex)
    {
        vertex_t found;
        if (find__(vertex, found)) {
            return found;
        }
        return boost::add_vertex(vertex_prop_t{vertex}, net_);
    }

    // Keeps the first place of an item; `seen` makes a listing linear.
    template <class T>
    static void appendOnce__(std::vector<T*>& list, std::unordered_set<const T*>& seen, T* item)
    {
        if (seen.insert(item).second) {
            list.push_back(item);
        }
    }
};

} // namespace norvane

#endif
