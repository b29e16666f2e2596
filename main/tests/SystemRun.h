#ifndef NORVANE_MAIN_TESTS_SYSTEMRUN_H
#define NORVANE_MAIN_TESTS_SYSTEMRUN_H

#include <dirent.h>
#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/TempFolder.h"
#include "testsupport/TestDatabase.h"
#include "tools/Configuration.h"

namespace norvane {
namespace maintest {

// Polls until `done` holds or `seconds` have passed; whether it held.
inline bool waitFor(const std::function<bool()>& done, int seconds)
{
    const std::chrono::steady_clock::time_point end =
        std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Puts the calling process into network and IPC namespaces of its own, with
// the loopback interface up, so that the system's fixed port and its queues
// meet nothing else on the machine. "" or the reason it cannot be had.
inline std::string enterOwnNamespaces()
{
    if (unshare(CLONE_NEWNET | CLONE_NEWIPC) != 0) {
        return std::string("no network and IPC namespace of its own: ") + std::strerror(errno);
    }
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        return std::string("no socket to bring up the loopback interface: ") + std::strerror(errno);
    }
    struct ifreq request;
    std::memset(&request, 0, sizeof(request));
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    std::string reason;
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        reason = std::string("loopback interface not found: ") + std::strerror(errno);
    } else {
        request.ifr_flags |= IFF_UP | IFF_RUNNING;
        if (ioctl(fd, SIOCSIFFLAGS, &request) != 0) {
            reason = std::string("loopback interface cannot be brought up: ") + std::strerror(errno);
        }
    }
    close(fd);
    return reason;
}

// What a test of the whole program needs before it starts one: root, since
// RuvoBrain raises the queue limits, and namespaces of its own. "" or the
// reason the test is skipped.
inline std::string enterSystemTestPlace()
{
    if (geteuid() != 0) {
        return "RuvoBrain raises the queue limits and needs namespaces: run as root";
    }
    return enterOwnNamespaces();
}

// RuvoBrain on the simulated board, the example oval on its bridge bricks,
// with a database, folders and queue keys of its own, as scripts/run-local
// starts it. Its output goes to a file.
class SystemRun {
public:
    // `extraConfig` lines are added to the installation configuration.
    explicit SystemRun(const std::string& extraConfig = "") : folder(), database(), pid__(-1)
    {
        if (database.create() != 0) {
            error = database.error();
            return;
        }
        for (const char* sub : {"board", "keys/", "dumps/", "sdcard/", "uploads/"}) {
            folder.mkdir(sub);
        }
        std::ofstream(folder.file("board/sync.bin")) << "\x01\x02\x03\x04";
        // Every command of the installation only leaves a line with its key:
        // none may reach the machine.
        recorder = folder.script("record.sh", "echo \"$*\" >> " + folder.file("commands") + "\n");
        config = folder.file("ruvo.conf");
        std::string commands;
        for (const std::string& key : tools::Configuration::keys(tools::Configuration::VALUE_KIND_COMMAND)) {
            commands += key + " = " + recorder + " " + key + "\n";
        }
        std::ofstream(config) << "board_kind = simulated\n"
                              << "board_simulation_folder = " << folder.file("board/sim") << "\n"
                              << "pru_firmware = " << folder.file("board/sync.bin") << "\n"
                              << "controller_serial_file = " << folder.file("board/serial.ser") << "\n"
                              << "board_chain_file = " << NORVANE_SOURCE_DIR
                              << "/simulation/chain/examples/oval-bridges.json\n"
                              << "board_layout_file = " << NORVANE_SOURCE_DIR
                              << "/simulation/layout/examples/oval.json\n"
                              << "db_socket = " << testsupport::TestDatabase::socket() << "\n"
                              << "db_user = " << testsupport::TestDatabase::user() << "\n"
                              << "db_password = " << testsupport::TestDatabase::password() << "\n"
                              << "db_name = " << database.name() << "\n"
                              << "msgqueue_key_source = " << folder.file("keys/") << "\n"
                              << "pass_phrase_file = " << folder.file("crypt") << "\n"
                              << "restore_marker_file = " << folder.file("restoreparameters") << "\n"
                              << "backup_marker_file = " << folder.file("backupparameters") << "\n"
                              << "update_marker_file = " << folder.file("updateparameters") << "\n"
                              << "dump_folder = " << folder.file("dumps/") << "\n"
                              << "microsd_folder = " << folder.file("sdcard/") << "\n"
                              << "upload_folder = " << folder.file("uploads/") << "\n"
                              << commands << extraConfig;
    }

    ~SystemRun()
    {
        if (pid__ > 0 && waitpid(pid__, nullptr, WNOHANG) == 0) {
            kill(pid__, SIGKILL);
            waitpid(pid__, nullptr, 0);
        }
        for (int pid : processes()) {
            kill(pid, SIGKILL);
        }
    }

    // Starts RuvoBrain; false when it cannot be started.
    bool start()
    {
        output = folder.file("output.txt");
        pid__ = fork();
        if (pid__ == 0) {
            int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            setenv("RUVO_CONFIG", config.c_str(), 1);
            execl(NORVANE_RUVOBRAIN, NORVANE_RUVOBRAIN, static_cast<char*>(nullptr));
            _exit(127);
        }
        return pid__ > 0;
    }

    // Waits for RuvoBrain to end; its wait status, or -1 when it has not
    // ended within `seconds`.
    int awaitEnd(int seconds)
    {
        int status = -1;
        bool ended = waitFor([&] { return waitpid(pid__, &status, WNOHANG) == pid__; }, seconds);
        if (!ended) {
            return -1;
        }
        pid__ = -1;
        return status;
    }

    int pid() const { return pid__; }

    // Every process still running with this run's configuration: RuvoBrain
    // and the managers it forked.
    std::vector<int> processes() const
    {
        std::vector<int> found;
        const std::string marker = "RUVO_CONFIG=" + config;
        DIR* proc = opendir("/proc");
        if (proc == nullptr) {
            return found;
        }
        for (struct dirent* entry = readdir(proc); entry != nullptr; entry = readdir(proc)) {
            int pid = std::atoi(entry->d_name);
            if (pid <= 0 || pid == getpid()) {
                continue;
            }
            std::ifstream environ(std::string("/proc/") + entry->d_name + "/environ", std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(environ)), std::istreambuf_iterator<char>());
            std::stringstream variables(text);
            std::string variable;
            bool ours = false;
            while (std::getline(variables, variable, '\0')) {
                ours = ours || variable == marker;
            }
            // An ended child not yet reaped has no environment left.
            if (ours && !isZombie__(pid)) {
                found.push_back(pid);
            }
        }
        closedir(proc);
        return found;
    }

    // The managers RuvoBrain forked, in the order it started them, as their
    // own start lines name them.
    std::vector<int> managers() const
    {
        std::vector<int> pids;
        const std::string mark = "Process started with PID ";
        const std::string text = printed();
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1)) {
            pids.push_back(std::atoi(text.c_str() + at + mark.size()));
        }
        return pids;
    }

    // The keys of the commands run so far, one a line, with their arguments.
    std::string recorded() const { return folder.read("commands"); }

    std::string printed() const
    {
        std::ifstream file(output);
        return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    }

    testsupport::TempFolder folder;
    testsupport::TestDatabase database;
    std::string config;
    std::string recorder;
    std::string output;
    std::string error;

private:
    static bool isZombie__(int pid)
    {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        size_t close = text.rfind(')');
        return close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z';
    }

    int pid__;
};

} // namespace maintest
} // namespace norvane

#endif
