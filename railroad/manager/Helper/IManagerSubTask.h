#ifndef NORVANE_RAILROAD_MANAGER_HELPER_IMANAGERSUBTASK_H
#define NORVANE_RAILROAD_MANAGER_HELPER_IMANAGERSUBTASK_H

namespace norvane {
namespace railroadcontrol {

// Deferred work that a manager polls once per run turn until it is done.
class IManagerSubTask {
public:
    virtual ~IManagerSubTask() {}
    // 0 while the work is not finished; any other value once it is.
    virtual int task() = 0;

protected:
    IManagerSubTask() {}
};

} // namespace railroadcontrol
} // namespace norvane

#endif
