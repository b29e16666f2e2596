#ifndef NORVANE_RAILROAD_MANAGER_HELPER_MANAGERSUBTASKRESTARTIN1MIN_H
#define NORVANE_RAILROAD_MANAGER_HELPER_MANAGERSUBTASKRESTARTIN1MIN_H

#include <functional>
#include <string>
#include <vector>

#include "physics/si/Time.h"
#include "physics/timing/TimeStepper.h"
#include "railroad/manager/Helper/IManagerSubTask.h"

namespace norvane {
namespace railroadcontrol {

// Resets the installation's password a minute after the user asked for it,
// by running the configured password-reset command once.
class ManagerSubTaskRestartIn1Min : public IManagerSubTask {
public:
    // Runs an argument vector and gives its exit status (-1 when it could
    // not be run).
    typedef std::function<int(const std::vector<std::string>&)> command_runner_t;

    // The minute starts now, on the process's monotonic clock. The command
    // goes to `runner`, by default started without a shell.
    explicit ManagerSubTaskRestartIn1Min(command_runner_t runner = defaultRunner());
    ~ManagerSubTaskRestartIn1Min() override;

    // 0 within the minute; after it, runs the command, waits for it and
    // returns 1. A failing command is logged; the task ends all the same.
    int task() override;

    static command_runner_t defaultRunner();

private:
    physics::TimeStepper timer__;
    physics::Time timeout__;
    command_runner_t runner__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
