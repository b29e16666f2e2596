#include "parameter/ParameterHandle.h"

#include "parameter/Parameterisable.h"

namespace norvane {
namespace parameter {

ParameterHandle::ParameterHandle(const char* name) : name__(name), layout__(0), par__(nullptr) {}

IPar* ParameterHandle::get(Parameterisable& owner)
{
    if (owner.layout() != layout__) {
        par__ = owner.getPar(name__);
        layout__ = owner.layout();
    }
    return par__;
}

IProp* ParameterHandle::value(Parameterisable& owner)
{
    IPar* par = get(owner);
    return par == nullptr ? nullptr : par->getP("value");
}

} // namespace parameter
} // namespace norvane
