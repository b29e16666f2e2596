/*
 * Reads parameters of a manager object by going from the object to the parameter to its "value"
 * property, with a null check on the way. The object itself must not be null, since it is
 * dereferenced at once.
 */
#include "railroad/manager/web/WebObjectValues.h"

namespace norvane {
namespace railroadcontrol {

parameter::IProp* WebObjectValues::valueOf(IManagerObject* obj, const char* name)
{
    parameter::IPar* par = obj->getPar(name);
    return par != nullptr ? par->getP("value") : nullptr;
}

int WebObjectValues::intOf(IManagerObject* obj, const char* name)
{
    // A result of 0 can mean a missing parameter or a stored 0; valueOf tells them apart.
    parameter::IProp* value = valueOf(obj, name);
    return value != nullptr ? value->asInt() : 0;
}

int WebObjectValues::typeOf(IManagerObject* obj)
{
    // The type has its own accessor instead of a name, so valueOf does not serve here.
    parameter::IProp* value = obj->type() != nullptr ? obj->type()->getP("value") : nullptr;
    return value != nullptr ? value->asInt() : 0;
}

int WebObjectValues::idOf(IManagerObject* obj)
{
    parameter::IProp* value = obj->id() != nullptr ? obj->id()->getP("value") : nullptr;
    return value != nullptr ? value->asInt() : 0;
}

bool WebObjectValues::requested(IManagerObject* obj, const char* name)
{
    parameter::IProp* value = valueOf(obj, name);
    return value != nullptr && value->requested();
}

bool WebObjectValues::undeployed(IManagerObject* obj, const char* name)
{
    parameter::IProp* value = valueOf(obj, name);
    return value != nullptr && value->undeployed();
}

} // namespace railroadcontrol
} // namespace norvane
