#ifndef NORVANE_HARDWARE_COMMON_TESTS_CHAINRIG_H
#define NORVANE_HARDWARE_COMMON_TESTS_CHAINRIG_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/protocols/CCom.h"
#include "hardware/brain/BorrowedInterface.h"
#include "hardware/common/Delay.h"
#include "simulation/CManualClock.h"
#include "simulation/chain/CSimulatedChain.h"

namespace norvane {
namespace hardware {
namespace testing {

// A simulated chain on its bus with a bus endpoint over it, as the board
// object has one; waits of the protocol and of the endpoint cost no time.
struct ChainRig {
    explicit ChainRig(const std::string& json)
        : clock(std::make_shared<simulation::CManualClock>()), chain(clock), com(nullptr)
    {
        EXPECT_EQ(chain.parse(json), 0);
        Delay::getInstance()->replace([](long) {});
        com = new protocols::CCom(new BorrowedInterface(&chain.bus()),
                                  protocols::CTransporterFactory::getInstance(protocols::TRANS_PROT_RUVO));
        com->setSleeper([](unsigned int) {});
        EXPECT_EQ(com->setMode(interfaces::INTERFACE_SUBTYPE_MASTER), 0);
    }

    ~ChainRig()
    {
        delete com;
        Delay::getInstance()->replace(Delay::sleeper_t());
    }

    // The command lines a device received, in order, as they were on the wire.
    static std::vector<std::string> texts(const simulation::CSimulatedDevice& device)
    {
        std::vector<std::string> result;
        for (const simulation::CSimulatedDevice::received_t& message : device.received()) {
            if (message.protocol == protocols::APP_PROT_TYPE_ASCII_SERVICE) {
                result.emplace_back(message.bytes.begin(), message.bytes.end());
            }
        }
        return result;
    }

    std::shared_ptr<simulation::CManualClock> clock;
    simulation::CSimulatedChain chain;
    protocols::CCom* com;
};

} // namespace testing
} // namespace hardware
} // namespace norvane

#endif
