#ifndef NORVANE_COMM_ADDRESS_IADDRESS_H
#define NORVANE_COMM_ADDRESS_IADDRESS_H

#include "comm/message/ISerializable.h"

namespace norvane {
namespace railroadcontrol {

// The address of a manager, travelling as its own text.
class IAddress : public objecttree::conversion::ISerializable {
public:
    virtual ~IAddress() {}

protected:
    IAddress() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
