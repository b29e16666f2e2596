/*
 * Caches where a name lies, keyed by the container's layout.
 */
#include "parameter/ParameterHandle.h"

namespace norvane {
namespace parameter {

ParameterHandle::ParameterHandle(const char* name)
    : name__(name), layout__(0), place__(ParameterNames::NONE)
{
}

void ParameterHandle::lookUp__(CParameterContainer& pars)
{
    // NONE is kept too, sparing repeated misses.
    place__ = pars.placeOf(name__);
    layout__ = pars.layout();
}

} // namespace parameter
} // namespace norvane
