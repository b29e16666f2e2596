#ifndef NORVANE_HARDWARE_BRAIN_TESTS_BRAINRIG_H
#define NORVANE_HARDWARE_BRAIN_TESTS_BRAINRIG_H

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "board/BoardKind.h"
#include "board/gpio/SimulatedGpioFile.h"
#include "board/pru/CSimulatedPruDriver.h"
#include "comm/protocols/CCom.h"
#include "hardware/brain/BoardBus.h"
#include "hardware/brain/Brain.h"
#include "hardware/common/Delay.h"
#include "physics/timing/ClockSource.h"
#include "simulation/CManualClock.h"
#include "simulation/chain/CSimulatedChain.h"
#include "tools/Configuration.h"

namespace norvane {
namespace hardware {
namespace testing {

// The board object with its peripherals in reach of the tests.
class TestBrain : public Brain {
public:
    using Brain::bbb_;
};

// A clock of the process that moves only when the protocol waits.
class WaitingClock : public physics::IMonotonicClock {
public:
    struct timespec now() const override
    {
        struct timespec now;
        now.tv_sec = static_cast<time_t>(microseconds / 1000000);
        now.tv_nsec = static_cast<long>(microseconds % 1000000) * 1000L;
        return now;
    }
    long long microseconds = 1000000;
};

// A simulated board of its own (folder, configuration, PRU time base
// standing still) with a simulated chain on the board's bus. Waits of the
// protocol advance the process clock instead of sleeping.
class BrainRig {
public:
    // `extraConfig`: further configuration lines, e.g. the serial device.
    explicit BrainRig(const std::string& chainJson = "{\"bases\": []}", const std::string& extraConfig = "")
        : deviceClock(std::make_shared<simulation::CManualClock>()), chain(deviceClock)
    {
        char pattern[] = "/tmp/brainrig-XXXXXX";
        folder = ::mkdtemp(pattern);
        write("sync.bin", std::string("\x01\x02\x03\x04", 4));
        write("ruvo.conf", "board_kind = simulated\n"
                           "board_simulation_folder = " + folder + "/board\n"
                           "pru_firmware = " + folder + "/sync.bin\n"
                           "controller_serial_file = " + folder + "/serial.ser\n"
                           "i2c_device_directory = " + folder + "/nodev\n"
                           "i2c_device_prefix = " + folder + "/nodev/i2c-\n" + extraConfig);
        tools::Configuration::getInstance()->load(folder + "/ruvo.conf");
        CSimulatedPruDriver::getInstance()->setClock([] { return uint64_t(0); });
        physics::ClockSource::getInstance()->replace(&clock);
        Delay::getInstance()->replace([this](long us) { clock.microseconds += us; });
        EXPECT_EQ(chain.parse(chainJson), 0);
        BoardBus::getInstance()->replace(&chain.bus());
    }

    ~BrainRig()
    {
        delete brain;
        BoardBus::getInstance()->replace(nullptr);
        Delay::getInstance()->replace(Delay::sleeper_t());
        physics::ClockSource::getInstance()->replace(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    TestBrain* build()
    {
        brain = new TestBrain();
        brain->baseI2c()->setSleeper([](unsigned int) {});
        return brain;
    }

    std::string write(const std::string& name, const std::string& content)
    {
        std::string path = folder + "/" + name;
        std::ofstream(path) << content;
        return path;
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

    std::string folder;
    WaitingClock clock;
    std::shared_ptr<simulation::CManualClock> deviceClock;
    simulation::CSimulatedChain chain;
    TestBrain* brain = nullptr;
};

} // namespace testing
} // namespace hardware
} // namespace norvane

#endif
