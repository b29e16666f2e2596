#ifndef NORVANE_BENCH_MANAGERBENCHBOARD_H
#define NORVANE_BENCH_MANAGERBENCHBOARD_H

#include <memory>
#include <string>

#include "board/pru/CSimulatedPruDriver.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"

namespace norvane {
namespace bench {

// The board serial of the manager benchmarks.
const char* const BENCH_BOARD = "RUVO0001ABCD0042";

// The simulated board of a manager benchmark, with queue keys of its own
// and further configuration lines; built before manager processes are forked.
// Its time base stands still, or with `realTimeBase` runs on the monotonic clock.
struct ManagerBenchBoard {
    explicit ManagerBenchBoard(const std::string& extraConfig = "", bool realTimeBase = false)
        : chain(std::make_shared<testsupport::ManualClock>())
    {
        folder.write("sync.bin", "sync");
        folder.write("serial.ser", BENCH_BOARD);
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path +
                         "/board\npru_firmware = " + folder.path + "/sync.bin\ncontroller_serial_file = " +
                         folder.path + "/serial.ser\nmsgqueue_key_source = " + folder.path + "/\n" + extraConfig);
        hardware::CSimulatedPruDriver::getInstance()->setClock(realTimeBase ? nullptr : &pruClock);
        chain.parse("{\"bases\": []}");
        hardware::BoardBus::getInstance()->replace(&chain.bus());
        brain.reset(new hardware::Brain());
    }
    ~ManagerBenchBoard()
    {
        brain.reset();
        hardware::BoardBus::getInstance()->replace(nullptr);
        hardware::CSimulatedPruDriver::getInstance()->setClock(nullptr);
    }
    testsupport::TempFolder folder;
    testsupport::ManualClock pruClock;
    simulation::CSimulatedChain chain;
    std::unique_ptr<hardware::Brain> brain;
};

} // namespace bench
} // namespace norvane

#endif
