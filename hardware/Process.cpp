#include "hardware/Process.h"

#include <sys/wait.h>

#include <csignal>
#include <cstdio>

namespace norvane {
namespace hardware {

Process::Process(pid_t pid) : pid__(pid), status__(0), running__(true) {}

Process::~Process() {}

pid_t Process::pid() const
{
    return pid__;
}

bool Process::isRunning() const
{
    return running__;
}

int Process::stop()
{
    // An ended child was reaped: its pid may already be another process's.
    // A pid of 0 or below would signal a whole process group or every process.
    if (running__ && pid__ > 0) {
        kill(pid__, SIGTERM);
    }
    return 0;
}

int Process::checkStatus()
{
    if (!running__) {
        return 0;
    }
    pid_t rv = waitpid(pid__, &status__, WNOHANG);
    if (rv == -1) {
        std::perror("waitpid()");
    } else if (rv == pid__) {
        std::printf("ERROR on PID %d\n", static_cast<int>(pid__));
        std::fflush(stdout);
        running__ = false;
        std::perror("exited");
    }
    return rv;
}

void Process::cleanup() {}

} // namespace hardware
} // namespace norvane
