#ifndef NORVANE_HARDWARE_IMANAGER_H
#define NORVANE_HARDWARE_IMANAGER_H

#include "hardware/IProcess.h"
#include "system/modules/IModule.h"

namespace norvane {
namespace railroadcontrol {

// A manager process with a message interpreter and a task, and a module
// (init, stop, run). The module base is virtual: a manager built on the
// module base class is still one module.
class IManager : public hardware::IProcess, public virtual modules::IModule {
public:
    virtual ~IManager() {}
    int run() override = 0;
    virtual int type() = 0;
    virtual void subscribe() = 0;
    virtual void unsubscribe() = 0;
    virtual int task() = 0;
    virtual int interpreter() = 0;

protected:
    IManager() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
