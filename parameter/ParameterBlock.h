#ifndef NORVANE_PARAMETER_PARAMETERBLOCK_H
#define NORVANE_PARAMETER_PARAMETERBLOCK_H

#include <cstddef>

#include "parameter/IPar.h"
#include "parameter/ParameterDefinition.h"
#include "parameter/SharedName.h"

namespace norvane {
namespace parameter {

// Parameters made together in one piece of memory: an object that makes
// many at once pays for one allocation instead of one each, and neither the
// allocator's nor a head of its own per parameter, and a walk over them finds
// them side by side. Each stays a parameter of its own, deleted as any other
// by the last container that holds it; the memory goes with the last of
// them. A block holds up to 256 parameters; more take several blocks.
class ParameterBlock {
public:
    // Makes a parameter for each of the `count` names into `made`, each with
    // a "value" of the type.
    static void make(const char* const* names, size_t count, norvane_prop_t valueType,
                     norvane_par_visibility_t visibility, IPar** made);
    static void make(const SharedName* names, size_t count, norvane_prop_t valueType,
                     norvane_par_visibility_t visibility, IPar** made);
    // Makes a parameter for each of the `count` definitions into `made`, null for
    // a definition whose kind has no value type.
    static void make(const ParameterDefinition* definitions, size_t count, IPar** made);
};

} // namespace parameter
} // namespace norvane

#endif
