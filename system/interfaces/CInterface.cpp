/*
 * Takes the kind from the derived channel's constructor and returns it from type().
 */
#include "system/interfaces/CInterface.h"

namespace norvane {
namespace interfaces {

CInterface::CInterface(interface_type_t type) : type_(type) {}

CInterface::~CInterface() {}

interface_type_t CInterface::type()
{
    return type_;
}

} // namespace interfaces
} // namespace norvane
