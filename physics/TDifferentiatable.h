#ifndef NORVANE_PHYSICS_TDIFFERENTIATABLE_H
#define NORVANE_PHYSICS_TDIFFERENTIATABLE_H

#include "physics/Value.h"

namespace norvane {
namespace physics {

// R differentiated by an S gives a T (velocity by time gives an acceleration).
template <class R, class S, class T>
class TDifferentiatable : public virtual Value<R> {
public:
    virtual ~TDifferentiatable() {}

    // Validity is not looked at: the result is always valid.
    T differentiate(const Value<S>& by) const
    {
        T result;
        static_cast<Value<T>&>(result).set_(this->getSi() / by.getSi());
        return result;
    }

protected:
    TDifferentiatable() {}
};

} // namespace physics
} // namespace norvane

#endif
