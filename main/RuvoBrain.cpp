// The program: prepares the machine, builds the board object once, forks the
// six manager processes in their start order, watches them and brings every
// process down as soon as one ends or a stop signal arrives. Bringing the
// system up again is the service manager's work.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "hardware/ProcessManager.h"
#include "hardware/StopRequest.h"
#include "main/QueueLimits.h"
#include "main/StartupSteps.h"
#include "railroad/manager/CManagerFactory.h"
#include "simulation/board/BoardAssembly.h"
#include "tools/CLogger.h"
#include "tools/Configuration.h"
#include "tools/HeapReturn.h"

using norvane::hardware::StopRequest;
using norvane::railroadcontrol::CManagerFactory;
using Supervisor = norvane::hardware::ProcessManager<manager_type_t>;

namespace {

const std::map<int, manager_type_t> startupseq = {
    {0, MANAGER_TYPE_BASE}, {1, MANAGER_TYPE_DATABASE}, {2, MANAGER_TYPE_TRAIN},
    {3, MANAGER_TYPE_PLAN}, {4, MANAGER_TYPE_WEB},      {5, MANAGER_TYPE_COMMUNICATOR},
};
const useconds_t START_PAUSE_US = 50000;
const useconds_t SUPERVISION_PERIOD_US = 100000;
// How long the supervisor waits for each stage of its stopped children; each
// ends by its own alarm within it.
const int CHILDREN_PATIENCE_MS = 6000;
// The stop order: the web manager first, as it hands the browsers' edits to
// the owners of the objects; then the owners, which take all it handed over
// and hand their last changes on; then the communication manager once it has
// passed them on, the database manager last, once it has written them.
const std::vector<std::vector<manager_type_t>> STOP_STAGES = {
    {MANAGER_TYPE_WEB},
    {MANAGER_TYPE_BASE, MANAGER_TYPE_PLAN, MANAGER_TYPE_TRAIN},
    {MANAGER_TYPE_COMMUNICATOR},
    {MANAGER_TYPE_DATABASE},
};
const char* const SUBPROTOCOL = "ruvo-2013-06-19";

Supervisor* processManager = nullptr;
CManagerFactory* factory = nullptr;
norvane::hardware::Brain* brain = nullptr;

// The stop path, in its order: the supervisor (which stops every child, or in
// a manager process frees that process's manager), the factory, the board.
[[noreturn]] void stopPath(int status)
{
    delete processManager;
    processManager = nullptr;
    delete factory;
    factory = nullptr;
    delete brain;
    brain = nullptr;
    std::fflush(stdout);
    std::exit(status);
}

// 0 only when the service manager or a terminal asked the system to stop;
// a manager that died or an abort is a failure the service manager must see.
int supervisorStatus()
{
    int signum = StopRequest::signal();
    return signum == SIGTERM || signum == SIGINT ? EXIT_SUCCESS : EXIT_FAILURE;
}

void printServing()
{
    char host[256] = {};
    if (gethostname(host, sizeof(host) - 1) != 0 || host[0] == '\0') {
        std::snprintf(host, sizeof(host), "localhost");
    }
    long port = norvane::tools::Configuration::getInstance()->getInteger(
        norvane::tools::Configuration::KEY_WEBSOCKET_PORT);
    std::printf("RuvoBrain: base, database, train, plan, web and communication managers started; "
                "browsers connect to ws://%s:%ld with the subprotocol \"%s\"\n",
                host, port, SUBPROTOCOL);
    std::fflush(stdout);
}

} // namespace

int main()
{
    StopRequest::install();
    // Before the forks: every manager inherits it.
    norvane::tools::HeapReturn::mapLargeBlocks();
    if (norvane::brain::QueueLimits::ensure() != 0) {
        return EXIT_FAILURE;
    }
    norvane::brain::StartupSteps::removeOwnQueues();
    norvane::brain::StartupSteps::writePassPhrase();
    norvane::brain::StartupSteps::removeMarkerFiles();

    norvane::tools::CLogger* logger = norvane::tools::CLogger::getInstance();
    logger->init("RuvoStarter");
    logger->setLogLevel(norvane::tools::LOG_LEVEL_BASIC);

    // Built before any fork: every manager process shares the one board.
    // A board whose bus endpoint cannot work ends the program here.
    brain = norvane::simulation::BoardAssembly::buildBrain();
    if (StopRequest::requested()) {
        stopPath(supervisorStatus());
    }
    factory = new CManagerFactory();
    processManager = new Supervisor(factory);

    bool startFailed = false;
    for (const auto& step : startupseq) {
        if (StopRequest::requested()) {
            break;
        }
        int started = processManager->startProcess(step.second, brain);
        if (started == Supervisor::CHILD_STOPPED) {
            stopPath(EXIT_SUCCESS);
        }
        if (started != 0) {
            logger->error(norvane::tools::LOG_LEVEL_OFF, __FILE__, __LINE__, __FUNCTION__,
                          "the manager of type %d could not be started; stopping the system", step.second);
            startFailed = true;
            break;
        }
        usleep(START_PAUSE_US);
    }
    if (!startFailed && !StopRequest::requested()) {
        printServing();
    }
    while (!startFailed && !StopRequest::requested() && processManager->manageProcesses() == 0) {
        usleep(SUPERVISION_PERIOD_US);
    }
    int status = startFailed ? EXIT_FAILURE : supervisorStatus();
    // A manager that crashed in its teardown is a failure as well.
    if (!processManager->stopAndAwait(STOP_STAGES, CHILDREN_PATIENCE_MS)) {
        status = EXIT_FAILURE;
    }
    stopPath(status);
}
