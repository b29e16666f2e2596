#ifndef NORVANE_RAILROAD_TESTS_MANAGERBOARD_H
#define NORVANE_RAILROAD_TESTS_MANAGERBOARD_H

#include <memory>
#include <string>

namespace norvane {
namespace hardware {
class Brain;
} // namespace hardware

namespace testsupport {
class ManualClock;
} // namespace testsupport

namespace simulation {
class CSimulatedChain;
} // namespace simulation

namespace railroadcontrol {
namespace testmanagers {

// The board object of the manager tests: a simulated board of the test's
// own with the serial testsupport::BOARD and queue keys of the test's own.
class ManagerBoard {
public:
    // Whether the board's time base (and with it the devices) stands still or
    // follows the process clock, which the fixed waits of the process advance.
    enum board_clock_t { BOARD_CLOCK_STILL, BOARD_CLOCK_FOLLOWS_PROCESS };

    // `extraConfig`: further configuration lines; `chainJson`: the devices
    // on the board's bus.
    explicit ManagerBoard(const std::string& extraConfig = "", const std::string& chainJson = "{\"bases\": []}",
                          board_clock_t boardClock = BOARD_CLOCK_STILL);
    ~ManagerBoard();

    hardware::Brain* brain();
    simulation::CSimulatedChain& chain();
    // The board's time base, which the devices follow, standing still until
    // moved; after a move the board reads it once
    // hardware::CSimulatedPruDriver::update() has run.
    testsupport::ManualClock& timeBase();
    // A folder of the test's own.
    const std::string& folder() const;

private:
    struct Parts;
    std::unique_ptr<Parts> parts__;
};

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane

#endif
