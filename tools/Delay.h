#ifndef NORVANE_TOOLS_DELAY_H
#define NORVANE_TOOLS_DELAY_H

#include <functional>

#include "tools/singleton/TSingleton.h"

namespace norvane {
namespace tools {

// The fixed waits of the process (settling after an address change, after a
// port reset, between send attempts on the device bus). They sleep on the
// system's clock unless a test or benchmark has put its own sleeper in place,
// so that detection of a whole simulated chain does not take seconds.
class Delay : public TSingleton<Delay> {
public:
    typedef std::function<void(long microseconds)> sleeper_t;

    void ms(long milliseconds);
    void us(long microseconds);

    // An empty sleeper returns to the system's sleep.
    void replace(const sleeper_t& sleeper);

private:
    friend class TSingleton<Delay>;
    Delay();

    sleeper_t sleeper__;
};

} // namespace tools
} // namespace norvane

#endif
