#ifndef NORVANE_TESTSUPPORT_INSTANTDELAY_H
#define NORVANE_TESTSUPPORT_INSTANTDELAY_H

#include "tools/Delay.h"

namespace norvane {
namespace testsupport {

// While it lives, the fixed waits of the process (tools::Delay) cost no time:
// they go to the given sleeper, which by default does nothing. Removed with
// the object, which puts the system's sleep back.
class InstantDelay {
public:
    explicit InstantDelay(const tools::Delay::sleeper_t& sleeper = [](long) {})
    {
        tools::Delay::getInstance()->replace(sleeper);
    }

    ~InstantDelay() { tools::Delay::getInstance()->replace(tools::Delay::sleeper_t()); }

    InstantDelay(const InstantDelay&) = delete;
    InstantDelay& operator=(const InstantDelay&) = delete;
};

} // namespace testsupport
} // namespace norvane

#endif
