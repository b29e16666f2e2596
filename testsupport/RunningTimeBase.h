#ifndef NORVANE_TESTSUPPORT_RUNNINGTIMEBASE_H
#define NORVANE_TESTSUPPORT_RUNNINGTIMEBASE_H

#include <string>

#include "board/pru/CSimulatedPruDriver.h"
#include "testsupport/TempFolder.h"
#include "tools/IMonotonicClock.h"

namespace norvane {
namespace testsupport {

// The simulated board's time base, started on the test's clock when this is
// made and stopped with it: the simulated devices and world take their stamps
// from it as they do on a running board. Made before the devices, it goes
// after them.
class RunningTimeBase {
public:
    explicit RunningTimeBase(const tools::IMonotonicClock& clock)
    {
        const std::string image = folder__.write("sync.bin", std::string("\x01\x02\x03\x04", 4));
        driver()->setClock(&clock);
        driver()->init();
        driver()->execProgram(0, image.c_str());
    }

    ~RunningTimeBase()
    {
        driver()->pruDisable(0);
        driver()->setClock(nullptr);
    }

    RunningTimeBase(const RunningTimeBase&) = delete;
    RunningTimeBase& operator=(const RunningTimeBase&) = delete;

    static hardware::CSimulatedPruDriver* driver() { return hardware::CSimulatedPruDriver::getInstance(); }

private:
    TempFolder folder__;
};

} // namespace testsupport
} // namespace norvane

#endif
