#ifndef NORVANE_COMM_PROTOCOLS_TESTS_BUSFIXTURE_H
#define NORVANE_COMM_PROTOCOLS_TESTS_BUSFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"
#include "simulation/CSimulatedBrick.h"
#include "simulation/CSimulatedBus.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace testing {

// A bus endpoint over the simulated bus with one brick on it; the endpoint's
// pauses are recorded instead of slept.
class BusFixture : public ::testing::Test {
protected:
    static constexpr int BRICK_ADDRESS = 18;

    BusFixture()
        : clock(std::make_shared<testsupport::ManualClock>()),
          bus(new simulation::CSimulatedBus()),
          brick(std::make_shared<simulation::CSimulatedBrick>(BRICK_ADDRESS, clock, identity())),
          com(bus, new protocols::CRuvoTrans()),
          address(BRICK_ADDRESS),
          delay([this](long us) { sleeps.push_back(static_cast<unsigned int>(us)); })
    {
        bus->attach(brick);
        com.setMode(interfaces::INTERFACE_SUBTYPE_MASTER);
    }

    static simulation::CSimulatedBrick::identity_t identity()
    {
        simulation::CSimulatedBrick::identity_t id;
        id.hwSubtype = 2;
        id.firmwareVersion = 0x1234;
        id.hwRevision = 7;
        return id;
    }

    // Delivers and sends one message; the state of the send.
    protocols::com_state_t request(protocols::IApplicationMsg& msg)
    {
        EXPECT_EQ(0, com.deliver(&msg, &address));
        return com.send(1);
    }

    // Polls the endpoint a bounded number of times for one message.
    std::unique_ptr<protocols::IApplicationMsg> reply(int polls = 5)
    {
        for (int i = 0; i < polls; ++i) {
            protocols::IApplicationMsg* msg = com.receive(&address);
            if (msg != nullptr) {
                return std::unique_ptr<protocols::IApplicationMsg>(msg);
            }
        }
        return nullptr;
    }

    std::shared_ptr<testsupport::ManualClock> clock;
    simulation::CSimulatedBus* bus;
    std::shared_ptr<simulation::CSimulatedBrick> brick;
    protocols::CCom com;
    interfaces::CI2cAddress address;
    std::vector<unsigned int> sleeps;
    testsupport::InstantDelay delay;
};

} // namespace testing
} // namespace norvane

#endif
