#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/CCom.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "comm/protocols/transport/RuvoTrans/CRuvoTrans.h"
#include "simulation/CSimulatedBus.h"
#include "simulation/chain/CChainBrick.h"
#include "system/interfaces/i2c/CI2cAddress.h"
#include "testsupport/InstantDelay.h"
#include "testsupport/ManualClock.h"

namespace norvane {
namespace simulation {
namespace {

using protocols::RuvoAppMsg;

const int ADDRESS = 5;

// A brick whose announcement after its address was set can be started.
class OpenBrick : public CChainBrick {
public:
    using CChainBrick::announce_;
    using CChainBrick::CChainBrick;
};

// A brick at its address on a bus of its own, with a box in its socket
// (two plugs in its slots) or a plug in its socket.
class CChainBrickBoxTest : public ::testing::TestWithParam<bool> {
protected:
    CChainBrickBoxTest()
        : clock(std::make_shared<testsupport::ManualClock>()),
          bus(new CSimulatedBus()),
          com(bus, new protocols::CRuvoTrans()),
          address(ADDRESS)
    {
        CChainBrick::description_t description;
        description.serial = "RB01000000000001";
        description.plugSerial = "PL01000000000001";
        if (GetParam()) {
            description.box = true;
            description.slotPlugs = {{1, "PL01000000000011"}, {3, "PL01000000000013"}};
        }
        brick = std::make_shared<OpenBrick>(description, clock);
        bus->attach(brick);
        com.setMode(interfaces::INTERFACE_SUBTYPE_MASTER);
        brick->setAddress(ADDRESS);
        brick->setPresent(true);
    }

    // The plug and box reports the brick sent since the last call.
    std::string reports()
    {
        std::string texts;
        for (int polls = 0; polls < 20; ++polls) {
            std::unique_ptr<protocols::IApplicationMsg> msg(com.receive(&address));
            RuvoAppMsg* status = dynamic_cast<RuvoAppMsg*>(msg.get());
            if (status == nullptr || status->size() < 1) {
                continue;
            }
            if (status->informationType() == RuvoAppMsg::IT_PNP_ID) {
                texts += "plug " + std::to_string(status->componentAssembly()) + " " +
                         std::string(reinterpret_cast<const char*>(status->data()), 16) + "; ";
            } else if (status->informationType() == RuvoAppMsg::IT_BOX_STATE) {
                texts += "box " + std::to_string(status->data()[0]) + "; ";
            }
        }
        return texts;
    }

    std::shared_ptr<testsupport::ManualClock> clock;
    CSimulatedBus* bus;
    protocols::CCom com;
    interfaces::CI2cAddress address;
    testsupport::InstantDelay delay;
    std::shared_ptr<OpenBrick> brick;
};

// A box runs once it has found its plugs, as its firmware tells the brick's
// controller without being asked: after the plugs it reports when it comes
// up, and after each plug put into or pulled from a slot. A brick without a
// box reports no box state.
TEST_P(CChainBrickBoxTest, ABoxReportsThatItRunsAfterItReportedItsPlugs)
{
    const bool box = GetParam();
    const std::string running = box ? "box 6; " : "";
    brick->announce_();
    EXPECT_EQ(reports(), std::string("plug 0 PL01000000000001; ") +
                             (box ? "plug 1 PL01000000000011; plug 3 PL01000000000013; " : "") + running);
    brick->plugIn(5, "PL01000000000015");
    EXPECT_EQ(reports(), "plug 5 PL01000000000015; " + running);
    brick->pullOut(3);
    EXPECT_EQ(reports(), "plug 3 0000000000000000; " + running);
    // Without its box the brick has no box to report.
    brick->pullOut(0);
    EXPECT_EQ(reports(), "plug 0 0000000000000000; ");
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutABox, CChainBrickBoxTest, ::testing::Bool());

} // namespace
} // namespace simulation
} // namespace norvane
