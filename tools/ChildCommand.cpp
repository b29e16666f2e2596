#include "tools/ChildCommand.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

#include "tools/ClockSource.h"

extern char** environ;

namespace norvane {
namespace tools {

const int ChildCommand::RUNNING;

ChildCommand::ChildCommand() : pid__(0), deadline__(0), result__(-1) {}

ChildCommand::~ChildCommand()
{
    end__();
}

bool ChildCommand::start(const std::vector<std::string>& argv, uint64_t timeLimitMicroseconds)
{
    end__();
    result__ = -1;
    if (argv.empty()) {
        return false;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& word : argv) {
        args.push_back(const_cast<char*>(word.c_str()));
    }
    args.push_back(nullptr);

    // A group of its own lets a program that overran be ended with every
    // process it started, not only the first.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    // The program gets standard input, output and error only: no listening
    // port, browser connection or device of the system's.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return false;
    }
    pid__ = pid;
    deadline__ = ClockSource::getInstance()->microseconds() + timeLimitMicroseconds;
    return true;
}

int ChildCommand::poll()
{
    if (pid__ == 0) {
        return result__;
    }
    int status = 0;
    pid_t done = waitpid(pid__, &status, WNOHANG);
    if (done == 0) {
        if (ClockSource::getInstance()->microseconds() < deadline__) {
            return RUNNING;
        }
        end__();
        return result__;
    }
    if (done < 0 && errno == EINTR) {
        return RUNNING;
    }
    pid__ = 0;
    result__ = done > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result__;
}

void ChildCommand::end__()
{
    if (pid__ == 0) {
        return;
    }
    kill(-pid__, SIGKILL);
    int status = 0;
    while (waitpid(pid__, &status, 0) < 0 && errno == EINTR) {
    }
    pid__ = 0;
    result__ = -1;
}

} // namespace tools
} // namespace norvane
