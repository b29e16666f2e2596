#ifndef NORVANE_SYSTEM_INTERFACES_CINTERFACE_H
#define NORVANE_SYSTEM_INTERFACES_CINTERFACE_H

#include "system/interfaces/IHardwareAddr.h"
#include "system/interfaces/IInterface.h"

namespace norvane {
namespace interfaces {

// Common base of the concrete channels: keeps the kind.
class CInterface : public IInterface {
public:
    virtual ~CInterface();
    interface_type_t type() override;

protected:
    explicit CInterface(interface_type_t type);

    interface_type_t type_;
};

} // namespace interfaces
} // namespace norvane

#endif
