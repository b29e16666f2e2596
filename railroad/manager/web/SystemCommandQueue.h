#ifndef NORVANE_RAILROAD_MANAGER_WEB_SYSTEMCOMMANDQUEUE_H
#define NORVANE_RAILROAD_MANAGER_WEB_SYSTEMCOMMANDQUEUE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "tools/ChildCommand.h"

namespace norvane {
namespace railroadcontrol {

// The system commands that browsers ask for, one after the other, with the
// replies between them in the order they were asked for. Nothing here waits:
// a program runs as a child process and a pause is a time on the process
// clock, both looked at once per run turn, so browsers are served meanwhile.
class SystemCommandQueue {
public:
    // Told the program's exit status (-1 when it could not be started, was
    // ended by a signal or ran past its time); gives the microseconds to
    // pause before the next step.
    typedef std::function<uint64_t(int status)> finished_t;

    // What waits at most behind a running command: steps, and bytes of text
    // that the steps carry.
    static const size_t MAX_STEPS = 64;
    static const size_t MAX_BYTES = 1000000;

    SystemCommandQueue();

    // The configured command of `commandKey` with `arguments` appended, each
    // one argument, limited to the seconds of `timeLimitKey`.
    void run(const std::string& commandKey, const std::vector<std::string>& arguments,
             const std::string& timeLimitKey, const finished_t& finished);
    // Work done in its turn, after what was asked for before; `bytes` of
    // text that it carries.
    void then(const std::function<void()>& work, size_t bytes = 0);
    // Whether a request of a few steps carrying `bytes` of text may still wait.
    bool hasRoomFor(size_t bytes) const;

    // Goes on as far as it can without waiting.
    void step();
    bool idle() const;

private:
    struct Step {
        std::vector<std::string> argv;
        uint64_t timeLimitMicroseconds;
        finished_t finished;
        std::function<void()> work;
        size_t bytes;
    };

    // Takes the step out of the list.
    void pop__();

    std::deque<Step> steps__;
    size_t bytes__;
    tools::ChildCommand child__;
    bool running__;
    // Process clock microseconds before which no step begins.
    uint64_t pauseUntil__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
