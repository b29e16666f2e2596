#ifndef NORVANE_HARDWARE_IMANAGER_H
#define NORVANE_HARDWARE_IMANAGER_H

#include "hardware/IProcess.h"

namespace norvane {
namespace railroadcontrol {

// A manager process with a message interpreter and a task. Its module life
// cycle (init, stop, run) comes with `CManager`'s module base: a second
// module base here would make every manager an ambiguous module.
class IManager : public hardware::IProcess {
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
