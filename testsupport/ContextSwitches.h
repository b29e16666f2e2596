#ifndef NORVANE_TESTSUPPORT_CONTEXTSWITCHES_H
#define NORVANE_TESTSUPPORT_CONTEXTSWITCHES_H

#include <sys/types.h>

#include <fstream>
#include <string>

namespace norvane {
namespace testsupport {

// How often the process has given up the processor of its own accord so
// far (every sleep and every wait counts one), -1 when it is not there. A
// process that waits for something that does not come adds none, one that
// polls with short pauses adds thousands a second, whatever the machine's load.
inline long voluntaryContextSwitches(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string field = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, field.size(), field) == 0) {
            return std::stol(line.substr(field.size()));
        }
    }
    return -1;
}

} // namespace testsupport
} // namespace norvane

#endif
