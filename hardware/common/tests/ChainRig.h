#ifndef NORVANE_HARDWARE_COMMON_TESTS_CHAINRIG_H
#define NORVANE_HARDWARE_COMMON_TESTS_CHAINRIG_H

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comm/protocols/CCom.h"
#include "hardware/brain/BorrowedInterface.h"
#include "simulation/chain/CSimulatedChain.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace hardware {
namespace testing {

// A simulated chain on its bus with a bus endpoint over it, as the board
// object has one; waits of the protocol and of the endpoint cost no time.
struct ChainRig {
    explicit ChainRig(const std::string& json)
        : clock(std::make_shared<testsupport::ManualClock>()), chain(clock), com(nullptr)
    {
        EXPECT_EQ(chain.parse(json), 0);
        com = new protocols::CCom(new BorrowedInterface(&chain.bus()),
                                  protocols::CTransporterFactory::getInstance(protocols::TRANS_PROT_RUVO));
        EXPECT_EQ(com->setMode(interfaces::INTERFACE_SUBTYPE_MASTER), 0);
    }

    ~ChainRig() { delete com; }

    testsupport::InstantDelay instant;
    std::shared_ptr<testsupport::ManualClock> clock;
    simulation::CSimulatedChain chain;
    protocols::CCom* com;
};

} // namespace testing
} // namespace hardware
} // namespace norvane

#endif
