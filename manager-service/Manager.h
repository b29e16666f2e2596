#ifndef NORVANE_MANAGER_SERVICE_MANAGER_H
#define NORVANE_MANAGER_SERVICE_MANAGER_H

#include "system/timer/Timer.h"

namespace norvane {

// A minimal manager with a loop of its own: `run` calls `task` every 10 ms.
// The timer that could pace it is never started.
class Manager : public system::Timer {
public:
    Manager();
    virtual ~Manager();

    int timerTask() override;
    virtual int interpreter() = 0;
    virtual int task() = 0;

    // Never returns.
    void run();

protected:
    // Timer expiries between two task runs.
    long timer_;

private:
    long timer__;
    bool exec__;
};

} // namespace norvane

#endif
