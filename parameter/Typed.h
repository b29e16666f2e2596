#ifndef NORVANE_PARAMETER_TYPED_H
#define NORVANE_PARAMETER_TYPED_H

#include "parameter/ITyped.h"
#include "parameter/Parameterisable.h"

namespace norvane {
namespace parameter {

// Gives an object its invisible parameter "type".
class Typed : public virtual Parameterisable, public ITyped {
public:
    Typed();
    ~Typed() override;

    IPar* type() override;
};

} // namespace parameter
} // namespace norvane

#endif
