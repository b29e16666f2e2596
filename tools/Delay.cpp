/*
 * Each wait copies the sleeper pointer under the lock and sleeps outside it, so replace never
 * waits for a sleep to end.
 */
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
    std::shared_ptr<const sleeper_t> sleeper;
    {
        std::lock_guard<std::mutex> hold(lock__);
        sleeper = sleeper__;
    }
    if (sleeper) {
        (*sleeper)(microseconds);
        return;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds));
}

void Delay::replace(const sleeper_t& sleeper)
{
    // Declared before the lock, so the old sleeper taken over by the swap is let go only after the
    // lock is released.
    std::shared_ptr<const sleeper_t> replaced = sleeper ? std::make_shared<const sleeper_t>(sleeper) : nullptr;
    std::lock_guard<std::mutex> hold(lock__);
    sleeper__.swap(replaced);
}

} // namespace tools
} // namespace norvane
