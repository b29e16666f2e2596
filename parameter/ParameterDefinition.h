#ifndef NORVANE_PARAMETER_PARAMETERDEFINITION_H
#define NORVANE_PARAMETER_PARAMETERDEFINITION_H

#include "parameter/IPar.h"
#include "parameter/SharedName.h"

namespace norvane {
namespace parameter {

// What a parameter is made with: its name, kind and visibility. A table of
// them makes the parameters of an object all at once.
struct ParameterDefinition {
    SharedName name;
    norvane_par_t kind;
    norvane_par_visibility_t visibility;
};

} // namespace parameter
} // namespace norvane

#endif
