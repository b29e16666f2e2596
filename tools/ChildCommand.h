#ifndef NORVANE_TOOLS_CHILDCOMMAND_H
#define NORVANE_TOOLS_CHILDCOMMAND_H

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace norvane {
namespace tools {

// One program run as an argument vector, never through a shell, without
// waiting for it: the caller looks at it now and then, and a program that
// runs past its time is ended together with what it started.
class ChildCommand {
public:
    // What poll() gives while the program runs within its time.
    static const int RUNNING = -2;

    ChildCommand();
    // A program still running is ended.
    ~ChildCommand();

    ChildCommand(const ChildCommand&) = delete;
    ChildCommand& operator=(const ChildCommand&) = delete;

    // Starts argv[0] (looked up in PATH) in a process group of its own, with
    // no descriptor of this process beyond standard input, output and error; its
    // time runs on the process clock. False when nothing was started (then
    // poll() gives -1); a program still running from before is ended first.
    bool start(const std::vector<std::string>& argv, uint64_t timeLimitMicroseconds);
    // RUNNING, or the exit status of the program: -1 when it could not be
    // started, was ended by a signal or ran past its time.
    int poll();

private:
    void end__();

    pid_t pid__;
    uint64_t deadline__;
    int result__;
};

} // namespace tools
} // namespace norvane

#endif
