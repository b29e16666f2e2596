#include "tools/Delay.h"

#include <chrono>
#include <thread>

namespace norvane {
namespace tools {

Delay::Delay() {}

void Delay::ms(long milliseconds)
{
    us(milliseconds * 1000L);
}

void Delay::us(long microseconds)
{
    if (sleeper__) {
        sleeper__(microseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void Delay::replace(const sleeper_t& sleeper)
{
    sleeper__ = sleeper;
}

} // namespace tools
} // namespace norvane
