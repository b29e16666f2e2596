#ifndef NORVANE_MAIN_QUEUELIMITS_H
#define NORVANE_MAIN_QUEUELIMITS_H

#include <string>

namespace norvane {
namespace brain {

// The kernel's limits on System V message queues (kernel.msgmax for one
// message, kernel.msgmnb for one queue) against what the system's queues
// need. The limits belong to the IPC namespace of the process.
class QueueLimits {
public:
    static const long NEEDED_MSGMAX;
    static const long NEEDED_MSGMNB;

    // Raises each limit that is lower than needed (root may), logging it, and
    // leaves a higher one alone. 0 when both limits suffice now; -1 when one
    // cannot be raised, after one line on standard error that names both
    // settings, their values and the values needed. `folder`: where the two
    // settings are read and written.
    static int ensure(const std::string& folder = "/proc/sys/kernel/");
};

} // namespace brain
} // namespace norvane

#endif
