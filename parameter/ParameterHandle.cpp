#include "parameter/ParameterHandle.h"

namespace norvane {
namespace parameter {

ParameterHandle::ParameterHandle(const char* name) : name__(name), layout__(0), par__(nullptr) {}

void ParameterHandle::lookUp__(Parameterisable& owner)
{
    par__ = owner.getPar(name__);
    layout__ = owner.layout();
}

} // namespace parameter
} // namespace norvane
