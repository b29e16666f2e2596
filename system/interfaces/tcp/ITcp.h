#ifndef NORVANE_SYSTEM_INTERFACES_TCP_ITCP_H
#define NORVANE_SYSTEM_INTERFACES_TCP_ITCP_H

#include "system/interfaces/IInterface.h"

namespace norvane {
namespace interfaces {

// A TCP channel as the TCP client factory hands it out.
class ITcp : public IInterface {
protected:
    ITcp() {}
};

} // namespace interfaces
} // namespace norvane

#endif
