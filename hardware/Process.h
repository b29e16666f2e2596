#ifndef NORVANE_HARDWARE_PROCESS_H
#define NORVANE_HARDWARE_PROCESS_H

#include <sys/types.h>

namespace norvane {
namespace hardware {

// The supervisor's record of one forked child: running from construction
// until `checkStatus()` sees the child end.
class Process {
public:
    explicit Process(pid_t pid);
    virtual ~Process();

    pid_t pid() const;
    bool isRunning() const;
    // Asks a running child to end (SIGTERM); 0 whatever the signal call reports.
    int stop();
    // Polls the child without blocking: the waitpid result (the pid once it
    // has ended, 0 while it runs), or 0 for a record that no longer runs.
    int checkStatus();
    void cleanup();

private:
    pid_t pid__;
    int status__;
    bool running__;
};

} // namespace hardware
} // namespace norvane

#endif
