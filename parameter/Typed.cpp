/*
 * Adds an invisible parameter named "type" to the inherited container on construction; type()
 * looks it up by name each time.
 */
#include "parameter/Typed.h"

#include "parameter/ParameterFactory.h"

namespace norvane {
namespace parameter {

Typed::Typed()
{
    parameter_.add(ParameterFactory::getInstance("type", NORVANE_PAR_TYPE, NORVANE_PAR_VISIBILITY_INVISIBLE));
}

Typed::~Typed() {}

IPar* Typed::type()
{
    return parameter_.find("type", FIND_CRITERIA_NAME);
}

} // namespace parameter
} // namespace norvane
