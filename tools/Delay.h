#ifndef NORVANE_TOOLS_DELAY_H
#define NORVANE_TOOLS_DELAY_H

#include <functional>
#include <memory>
#include <mutex>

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

    // An empty sleeper returns to the system's sleep. Other threads may be
    // waiting meanwhile (a board's LED blinks in one of its own): each wait
    // takes the sleeper in place when it starts.
    void replace(const sleeper_t& sleeper);

private:
    friend class TSingleton<Delay>;
    Delay();

    std::mutex lock__;
    std::shared_ptr<const sleeper_t> sleeper__;
};

} // namespace tools
} // namespace norvane

#endif
