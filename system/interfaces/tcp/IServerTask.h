#ifndef NORVANE_SYSTEM_INTERFACES_TCP_ISERVERTASK_H
#define NORVANE_SYSTEM_INTERFACES_TCP_ISERVERTASK_H

#include "system/interfaces/IInterface.h"

namespace norvane {
namespace interfaces {

// A handler of what clients send to a server; it answers through the
// interface it was registered with.
class IServerTask {
public:
    virtual ~IServerTask() {}
    virtual int task(const char* data, int length) = 0;

    void registerInterface(IInterface* interface) { interface_ = interface; }

protected:
    IServerTask() : interface_(nullptr) {}

    IInterface* interface_;
};

} // namespace interfaces
} // namespace norvane

#endif
