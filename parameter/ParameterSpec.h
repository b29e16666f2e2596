#ifndef NORVANE_PARAMETER_PARAMETERSPEC_H
#define NORVANE_PARAMETER_PARAMETERSPEC_H

#include "parameter/IPar.h"
#include "parameter/SharedName.h"

namespace norvane {
namespace parameter {

// What a parameter is made with: its name, kind and visibility. A table of
// them makes the parameters of an object all at once.
struct ParameterSpec {
    SharedName name;
    norvane_par_t kind;
    norvane_par_visibility_t visibility;
};

} // namespace parameter
} // namespace norvane

#endif
