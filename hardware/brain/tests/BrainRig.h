#ifndef NORVANE_HARDWARE_BRAIN_TESTS_BRAINRIG_H
#define NORVANE_HARDWARE_BRAIN_TESTS_BRAINRIG_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "board/BoardKind.h"
#include "board/gpio/SimulatedGpioFile.h"
#include "board/pru/CSimulatedPruDriver.h"
#include "comm/protocols/CCom.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"
#include "tools/ClockSource.h"
#include "tools/Configuration.h"

namespace norvane {
namespace hardware {
namespace testing {

// The board object with its peripherals in reach of the tests.
class TestBrain : public Brain {
public:
    using Brain::bbb_;
};

// A simulated board of its own (folder, configuration, PRU time base
// standing still) with a simulated chain on the board's bus. Waits of the
// protocol advance the process clock instead of sleeping. The devices run on
// the board's time base: one clock, as real devices follow the sync pulses.
class BrainRig {
public:
    // `extraConfig`: further configuration lines, e.g. the serial device.
    explicit BrainRig(const std::string& chainJson = "{\"bases\": []}", const std::string& extraConfig = "")
        : clock(1, 0), delay([this](long us) { clock.advance(0, us * 1000L); }),
          deviceClock(std::make_shared<testsupport::ManualClock>()), chain(deviceClock)
    {
        const std::string& path = folder.path;
        folder.write("sync.bin", std::string("\x01\x02\x03\x04", 4));
        folder.configure("board_kind = simulated\n"
                         "board_simulation_folder = " + path + "/board\n"
                         "pru_firmware = " + path + "/sync.bin\n"
                         "controller_serial_file = " + path + "/serial.ser\n"
                         "i2c_device_directory = " + path + "/nodev\n"
                         "i2c_device_prefix = " + path + "/nodev/i2c-\n" + extraConfig);
        CSimulatedPruDriver::getInstance()->setClock(deviceClock.get());
        tools::ClockSource::getInstance()->replace(&clock);
        EXPECT_EQ(chain.parse(chainJson), 0);
        BoardBus::getInstance()->replace(&chain.bus());
    }

    ~BrainRig()
    {
        delete brain;
        BoardBus::getInstance()->replace(nullptr);
        tools::ClockSource::getInstance()->replace(nullptr);
        CSimulatedPruDriver::getInstance()->setClock(nullptr);
    }

    TestBrain* build()
    {
        brain = new TestBrain();
        return brain;
    }

    std::string read(const std::string& path) const
    {
        std::ifstream file(path);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    int pin(Beagle_GPIO::GPIO_Pins pin) const
    {
        return SimulatedGpioFile(BoardKind::devicePath(tools::Configuration::KEY_GPIO_MEMORY_DEVICE)).outputLevel(pin);
    }

    testsupport::TempFolder folder;
    // The process clock; it moves only when the protocol waits.
    testsupport::ManualClock clock;
    testsupport::InstantDelay delay;
    // The board's time base and the devices' clock; it stands still.
    std::shared_ptr<testsupport::ManualClock> deviceClock;
    simulation::CSimulatedChain chain;
    TestBrain* brain = nullptr;
};

} // namespace testing
} // namespace hardware
} // namespace norvane

#endif
