#ifndef NORVANE_GRID_TGRIDELEMENT_H
#define NORVANE_GRID_TGRIDELEMENT_H

#include "grid/CGridObject.h"

namespace norvane {
namespace grid {

// The part of an object of type T that sits on the grid at a position P.
template <class T, class P>
class TGridElement : public CGridObject {
public:
    TGridElement() : position__() {}
    TGridElement(const TGridElement& other) : CGridObject(other), position__(other.position__) {}
    TGridElement& operator=(const TGridElement& other)
    {
        CGridObject::operator=(other);
        position__ = other.position__;
        return *this;
    }
    virtual ~TGridElement() {}

    void setPosition(const P& position)
    {
        position__ = position;
    }

    P getPosition() const
    {
        return position__;
    }

    bool operator<(const TGridElement& other) const
    {
        return position__ < other.position__;
    }

    // The object this grid element is a part of; null for a bare grid element.
    T* getObject()
    {
        return dynamic_cast<T*>(this);
    }

private:
    P position__;
};

} // namespace grid
} // namespace norvane

#endif
