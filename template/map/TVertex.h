#ifndef NORVANE_TEMPLATE_MAP_TVERTEX_H
#define NORVANE_TEMPLATE_MAP_TVERTEX_H

namespace norvane {

// Base of every vertex object of a graph map; V derives from it.
template <class V>
class TVertex {
public:
    virtual ~TVertex() {}

    // This vertex as a V, or null when it is none.
    V* element()
    {
        return dynamic_cast<V*>(this);
    }

protected:
    TVertex() {}
};

} // namespace norvane

#endif
