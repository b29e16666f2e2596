#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_TESTS_BRICKMODERIG_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_TESTS_BRICKMODERIG_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "hardware/common/tests/ChainRig.h"
#include "railroad/hardware/brick/BrickWM.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace hardware {
namespace testing {

typedef std::vector<std::string> lines_t;

// One powered brick on the simulated chain, for a working mode under test.
class BrickModeRig {
public:
    BrickModeRig()
        : rig(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001"}]}]})"),
          device(rig.chain.base(0).brick(1)),
          brick(rig.com)
    {
        device->powerOn();
        device->port().discardOutgoing();
    }

    // The lines the brick received since the last call; none of them for a
    // system mode the brick is not in.
    lines_t sent()
    {
        EXPECT_EQ(device->linesOutOfMode(), 0);
        lines_t all = device->commands();
        lines_t fresh(all.begin() + static_cast<long>(seen__), all.end());
        seen__ = all.size();
        return fresh;
    }

    // Hands the brick's next report to the mode: one exchange at a time, as
    // the answers to the lines the mode sends wait behind it.
    void deliver(BrickWM& mode)
    {
        std::unique_ptr<protocols::IApplicationMsg> msg(brick.poll());
        if (msg != nullptr) {
            mode.processMessageFromBrick(msg.get());
        }
    }

    void report(BrickWM& mode, protocols::RuvoAppMsg::information_type_t type, const std::vector<uint8_t>& data)
    {
        device->reportStatus(type, protocols::RuvoAppMsg::BRICK, data);
        deliver(mode);
    }

    ChainRig rig;
    std::shared_ptr<simulation::CChainBrick> device;
    Brick brick;

private:
    size_t seen__ = 0;
};

// A plug of that type as the base manager holds it, every value deployed.
inline std::unique_ptr<railroadcontrol::trackplan::PlugView> modePlug(int id, railroadcontrol::trackplan::plug_type_t type,
                                                                      const char* subSubtype, int itemSubtype = 0)
{
    std::unique_ptr<railroadcontrol::trackplan::PlugView> plug(new railroadcontrol::trackplan::PlugView());
    plug->setParValue("id", id);
    plug->setParValue("subtype", type);
    plug->setParValue("subSubtype", subSubtype);
    plug->setSerialNumber(Serial("PL0100000000000" + std::to_string(id % 10)));
    plug->initPlugType();
    plug->setParValue("itemSubtype", itemSubtype);
    plug->acceptChange();
    plug->deployChange();
    return plug;
}

// A left turnout plug asked to go from curved (1) to straight (3).
inline std::unique_ptr<railroadcontrol::trackplan::PlugView> switchingTurnout(int id)
{
    std::unique_ptr<railroadcontrol::trackplan::PlugView> plug =
        modePlug(id, railroadcontrol::trackplan::PLUG_TYPE_TURNOUT, "1");
    plug->getValueP("state")->set(1);
    plug->getValueP("state")->request(3);
    return plug;
}

} // namespace testing
} // namespace hardware
} // namespace norvane

#endif
