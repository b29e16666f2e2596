/*
 * Turns a parameter's kind into the type of its "value" through one constant table, then makes the
 * parameter with that type. Single parameters are allocated here one by one, while batches go to
 * ParameterBlock, which for a table of definitions calls back into getProperty for each row. A
 * kind the table lacks makes no parameter on any of these paths. Deletion takes parameters made
 * either way, but only once no container holds them.
 */
#include "parameter/ParameterFactory.h"

#include <cstddef>
#include <iterator>

#include "parameter/Parameter.h"
#include "parameter/ParameterBlock.h"
#include "tools/CLogger.h"

namespace norvane {
namespace parameter {

namespace {

struct ParProp {
    norvane_par_t kind;
    norvane_prop_t property;
};

// Every kind in the order of its number from the first, so that a kind is
// found at its place.
const ParProp parPropMap[] = {
    {NORVANE_PAR_VELOCITY, NORVANE_PROP_TYPE_DOUBLE},
    {NORVANE_PAR_TYPE, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_TEXT, NORVANE_PROP_TYPE_STRING},
    {NORVANE_PAR_DIRECTION, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_FLAG, NORVANE_PROP_TYPE_BOOL},
    {NORVANE_PAR_ID, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_SUBTYPE, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_STATE, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_COORDINATE_ABS, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_NUMBER, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_DECIMAL, NORVANE_PROP_TYPE_DOUBLE},
    {NORVANE_PAR_COLOR_RGB, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_BOOL, NORVANE_PROP_TYPE_BOOL},
    {NORVANE_PAR_NEXT_TURNOUT, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_NEXT_SIGNAL, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_STATES, NORVANE_PROP_TYPE_INTEGER},
    {NORVANE_PAR_COORDINATES_REL, NORVANE_PROP_TYPE_DOUBLE},
    {NORVANE_PAR_PWM, NORVANE_PROP_TYPE_INTEGER},
};

} // namespace

norvane_prop_t ParameterFactory::getProperty(norvane_par_t kind)
{
    // The subtraction is unsigned, so a kind numbered below the first wraps to a huge place and
    // fails the range test. Comparing the row's kind as well turns a table out of step with the
    // enum into UNKNOWN instead of a wrong type. NORVANE_PAR_VELOCITY itself gives place 0 and so
    // DOUBLE.
    const size_t place = static_cast<size_t>(kind) - static_cast<size_t>(NORVANE_PAR_VELOCITY);
    if (place < std::size(parPropMap) && parPropMap[place].kind == kind) {
        return parPropMap[place].property;
    }
    return NORVANE_PROP_TYPE_UNKNOWN;
}

IPar* ParameterFactory::getInstance(const char* name, norvane_par_t kind, norvane_par_visibility_t visibility)
{
    norvane_prop_t property = getProperty(kind);
    if (property == NORVANE_PROP_TYPE_UNKNOWN) {
        return nullptr;
    }
    return new Parameter(name, property, visibility);
}

namespace {

template <typename Name>
bool instances(const Name* names, size_t count, norvane_par_t kind, norvane_par_visibility_t visibility, IPar** made)
{
    // One look-up serves the whole batch and comes before any allocation: on false, `made` is left
    // unwritten.
    norvane_prop_t property = ParameterFactory::getProperty(kind);
    if (property == NORVANE_PROP_TYPE_UNKNOWN) {
        return false;
    }
    ParameterBlock::make(names, count, property, visibility, made);
    return true;
}

} // namespace

bool ParameterFactory::getInstances(const char* const* names, size_t count, norvane_par_t kind,
                                    norvane_par_visibility_t visibility, IPar** made)
{
    return instances(names, count, kind, visibility, made);
}

bool ParameterFactory::getInstances(const SharedName* names, size_t count, norvane_par_t kind,
                                    norvane_par_visibility_t visibility, IPar** made)
{
    return instances(names, count, kind, visibility, made);
}

void ParameterFactory::getInstances(const ParameterDefinition* definitions, size_t count, IPar** made)
{
    ParameterBlock::make(definitions, count, made);
}

int ParameterFactory::deleteInstance(IPar* par)
{
    if (par == nullptr) {
        return 0;
    }
    if (!par->holders__.empty()) {
        tools::CLogger::getInstance()->error(tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "parameter %s is still held by a parameter container, not deleted",
                                             par->name());
        return 0;
    }
    // The virtual destructor also selects the matching operator delete, so a parameter from a
    // block gives up its slot there instead of being freed alone.
    delete par;
    return 0;
}

} // namespace parameter
} // namespace norvane
