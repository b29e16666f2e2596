/*
 * Follows one forked child by polling waitpid(). The record counts as running until checkStatus()
 * reaps the child, and the status stored by that same call is what endedBySignal() and
 * howItEnded() decode. stop() only sends the signal, so a later checkStatus() is needed to learn
 * of the end.
 */
#include "hardware/Process.h"

#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace norvane {
namespace hardware {

Process::Process(pid_t pid, const std::string& name) : pid__(pid), name__(name), status__(0), running__(true) {}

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
        // Must come before the report below: howItEnded() returns an empty text while the record
        // still counts as running.
        running__ = false;
        std::printf("ERROR on PID %d\nexited: %s (PID %d), %s\n", static_cast<int>(pid__),
                    name__.empty() ? "process" : name__.c_str(), static_cast<int>(pid__), howItEnded().c_str());
        std::fflush(stdout);
    }
    return rv;
}

bool Process::endedBySignal() const
{
    return !running__ && WIFSIGNALED(status__);
}

std::string Process::howItEnded() const
{
    if (running__) {
        return "";
    }
    if (WIFEXITED(status__)) {
        return "exit status " + std::to_string(WEXITSTATUS(status__));
    }
    if (WIFSIGNALED(status__)) {
        const char* name = strsignal(WTERMSIG(status__));
        // A null name is replaced because appending a null C string to a std::string is undefined.
        return "signal " + std::to_string(WTERMSIG(status__)) + " (" + (name != nullptr ? name : "unknown") + ")";
    }
    return "status " + std::to_string(status__);
}

void Process::cleanup() {}

} // namespace hardware
} // namespace norvane
