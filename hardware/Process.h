#ifndef NORVANE_HARDWARE_PROCESS_H
#define NORVANE_HARDWARE_PROCESS_H

#include <sys/types.h>

#include <string>

namespace norvane {
namespace hardware {

// The supervisor's record of one forked child: running from construction
// until `checkStatus()` sees the child end.
class Process {
public:
    // `name` says in the end report which process it was.
    explicit Process(pid_t pid, const std::string& name = "");
    virtual ~Process();

    pid_t pid() const;
    bool isRunning() const;
    // Asks a running child to end (SIGTERM); 0 whatever the signal call reports.
    int stop();
    // Polls the child without blocking: the waitpid result (the pid once it
    // has ended, 0 while it runs), or 0 for a record that no longer runs.
    // An end is reported on standard output with the process's name and how
    // it ended.
    int checkStatus();
    // True once the child has been ended by a signal.
    bool endedBySignal() const;
    // How the child ended ("exit status 1", "signal 11 (Segmentation fault)");
    // empty while it runs.
    std::string howItEnded() const;
    void cleanup();

private:
    pid_t pid__;
    std::string name__;
    int status__;
    bool running__;
};

} // namespace hardware
} // namespace norvane

#endif
