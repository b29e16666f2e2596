#ifndef NORVANE_SYSTEM_INTERFACES_CINTERFACEFACTORY_H
#define NORVANE_SYSTEM_INTERFACES_CINTERFACEFACTORY_H

#include "system/interfaces/IInterface.h"

namespace norvane {
namespace interfaces {

// Makes the channel object of a kind; the caller owns it and opens it.
class CInterfaceFactory {
public:
    // null for an unknown kind and for every TCP name but "Server".
    static IInterface* getInstance(interface_type_t type, const char* name);
};

} // namespace interfaces
} // namespace norvane

#endif
