#ifndef NORVANE_PARAMETER_SUBTYPED_H
#define NORVANE_PARAMETER_SUBTYPED_H

#include "parameter/Parameterisable.h"

namespace norvane {
namespace parameter {

// Gives an object its visible parameter "subtype"; the owner sets its value.
class Subtyped : public virtual Parameterisable {
public:
    Subtyped();
    ~Subtyped() override;

    IPar* subtype();
};

} // namespace parameter
} // namespace norvane

#endif
