#ifndef NORVANE_PHYSICS_TINTEGRATABLE_H
#define NORVANE_PHYSICS_TINTEGRATABLE_H

#include "physics/Value.h"

namespace norvane {
namespace physics {

// R integrated over an S gives a T (velocity over time gives a length).
template <class R, class S, class T>
class TIntegratable : public virtual Value<R> {
public:
    virtual ~TIntegratable() {}

    // Validity is not looked at: the result is always valid.
    T integrate(const Value<S>& by) const
    {
        T result;
        static_cast<Value<T>&>(result).set_(this->getSi() * by.getSi());
        return result;
    }

protected:
    TIntegratable() {}
};

} // namespace physics
} // namespace norvane

#endif
