/*
 * Runs one configured command after a delay without blocking the manager during the wait: the
 * constructor starts the timer, and each polled task() compares it with 60 seconds. The runner is
 * passed in, so the command can be handed to something other than CommandLine::run.
 */
#include "railroad/manager/Helper/ManagerSubTaskRestartIn1Min.h"

#include "tools/CLogger.h"
#include "tools/CommandLine.h"
#include "tools/Configuration.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

namespace {

const double TIMEOUT_SECONDS = 60.0;

} // namespace

ManagerSubTaskRestartIn1Min::ManagerSubTaskRestartIn1Min(command_runner_t runner)
    : timer__(), timeout__(TIMEOUT_SECONDS, physics::TIME_UNIT_SECONDS), runner__(runner)
{
    timer__.step(false);
}

ManagerSubTaskRestartIn1Min::~ManagerSubTaskRestartIn1Min() {}

ManagerSubTaskRestartIn1Min::command_runner_t ManagerSubTaskRestartIn1Min::defaultRunner()
{
    return tools::CommandLine::run;
}

int ManagerSubTaskRestartIn1Min::task()
{
    if (!(timer__.step(false) >= timeout__)) {
        return 0;
    }
    LOGGER("TIME TO SHUTDOWN", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // The command is read only when it is due, so the configuration of that moment counts, not
    // that of the construction.
    std::vector<std::string> command =
        tools::Configuration::getInstance()->getCommand(tools::Configuration::KEY_RESET_PASSWORD_COMMAND);
    int status = runner__(command);
    if (status != 0) {
        tools::CLogger::getInstance()->warning("password reset '" +
                                                   tools::TextTools::escaped(tools::CommandLine::join(command)) +
                                                   "' failed with status " + std::to_string(status),
                                               tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    // Returned after a failure too: with 0 the task would stay listed and run the command again on
    // the next turn.
    return 1;
}

} // namespace railroadcontrol
} // namespace norvane
