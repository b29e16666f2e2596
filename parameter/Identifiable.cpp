/*
 * Adds the parameter "id" on construction, so that id() later finds it by name.
 */
#include "parameter/Identifiable.h"

namespace norvane {
namespace parameter {

Identifiable::Identifiable()
{
    addPar("id", NORVANE_PAR_ID, NORVANE_PAR_VISIBILITY_INVISIBLE);
}

Identifiable::~Identifiable() {}

IPar* Identifiable::id()
{
    return getPar("id");
}

} // namespace parameter
} // namespace norvane
