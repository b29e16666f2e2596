/*
 * Registers a visible parameter named "subtype" at construction and finds it again by that name.
 */
#include "parameter/Subtyped.h"

namespace norvane {
namespace parameter {

Subtyped::Subtyped()
{
    addPar("subtype", NORVANE_PAR_SUBTYPE, NORVANE_PAR_VISIBILITY_VISIBLE);
}

Subtyped::~Subtyped() {}

IPar* Subtyped::subtype()
{
    return getPar("subtype");
}

} // namespace parameter
} // namespace norvane
