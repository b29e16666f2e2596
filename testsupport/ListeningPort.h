#ifndef NORVANE_TESTSUPPORT_LISTENINGPORT_H
#define NORVANE_TESTSUPPORT_LISTENINGPORT_H

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

namespace norvane {
namespace testsupport {

// The TCP port a process listens on, 0 while it listens on none: a server of
// a child process configured with port 0 gets its port from the system, and
// the test finds it among the child's open sockets.
inline int listeningPort(pid_t pid)
{
    const std::string proc = "/proc/" + std::to_string(pid);
    std::set<std::string> sockets;
    std::error_code error;
    for (std::filesystem::directory_iterator fd(proc + "/fd", error), end; !error && fd != end; fd.increment(error)) {
        std::error_code unreadable;
        const std::string target = std::filesystem::read_symlink(fd->path(), unreadable).string();
        if (!unreadable && target.compare(0, 8, "socket:[") == 0 && target.back() == ']') {
            sockets.insert(target.substr(8, target.size() - 9));
        }
    }
    const char* const LISTEN = "0A";
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
        std::ifstream in(proc + table);
        std::string line;
        std::getline(in, line);
        while (std::getline(in, line)) {
            // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
            const size_t colon = local.rfind(':');
            if (state == LISTEN && sockets.count(inode) != 0 && colon != std::string::npos) {
                return std::stoi(local.substr(colon + 1), nullptr, 16);
            }
        }
    }
    return 0;
}

} // namespace testsupport
} // namespace norvane

#endif
