/*
 * Runs a derived manager's task() in an endless loop, either on each pass when timer_ is 0 or once
 * timerTask() has counted enough expiries and set exec__.
 */
#include "manager-service/Manager.h"

#include <chrono>
#include <thread>

#include "tools/CLogger.h"

namespace norvane {

namespace {
const uint32_t TIMER_PERIOD_NS = 1000000;
const long TASK_PAUSE_MS = 10;
} // namespace

Manager::Manager() : system::Timer(TIMER_PERIOD_NS), timer_(0), timer__(0), exec__(false) {}

// No expiry may reach timerTask() once the manager is going.
Manager::~Manager()
{
    stop();
}

int Manager::timerTask()
{
    // With timer_ at 3, three expiries raise timer__ to 3; the fourth resets it and sets exec__.
    if (timer__ < timer_) {
        ++timer__;
    } else {
        timer__ = 0;
        exec__ = true;
    }
    return 0;
}

void Manager::run()
{
    LOGGER("Application running...", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    while (true) {
        if (exec__ || timer_ == 0) {
            task();
            exec__ = false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(TASK_PAUSE_MS));
    }
}

} // namespace norvane
