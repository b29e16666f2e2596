#ifndef NORVANE_RAILROAD_HARDWARE_BRICK_TESTS_BRICKONCHAIN_H
#define NORVANE_RAILROAD_HARDWARE_BRICK_TESTS_BRICKONCHAIN_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "hardware/common/tests/ChainRig.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace hardware {
namespace testing {

// A size-M track brick on the simulated chain, powered, with what it was
// told readable line by line; of `kind` "mux" a multiplexer.
struct BrickOnChain {
    explicit BrickOnChain(int subtype = BRICK_SUBTYPE_M, const std::string& kind = "train")
        : rig(R"({"bases": [{"bricks": [{"port": 1, "serial": "RB01000000000001", ")" + kind +
              R"(": true, "subtype": )" + std::to_string(subtype) + "}]}]}"),
          device(rig.chain.base(0).brick(1)),
          brick(rig.com)
    {
        device->powerOn();
        brick.readSubtype();
        device->port().discardOutgoing();
        seen = device->commands().size();
    }

    // The lines received since the last call; none of them for a system
    // mode the brick is not in.
    std::vector<std::string> lines()
    {
        EXPECT_EQ(device->linesOutOfMode(), 0);
        const std::vector<std::string>& all = device->commands();
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    ChainRig rig;
    std::shared_ptr<simulation::CChainBrick> device;
    Brick brick;
    size_t seen = 0;
};

// A power-supply plug as the base manager holds it.
inline std::unique_ptr<railroadcontrol::trackplan::PlugView> powerPlug(int id, const char* serial,
                                                                       int itemSubtype = 0)
{
    std::unique_ptr<railroadcontrol::trackplan::PlugView> plug(new railroadcontrol::trackplan::PlugView());
    plug->setParValue("id", id);
    plug->setParValue("subtype", railroadcontrol::trackplan::PLUG_TYPE_POWERSUPPLY);
    plug->setParValue("serialNumber", serial);
    plug->setParValue("itemSubtype", itemSubtype);
    plug->initPlugType();
    plug->acceptChange();
    plug->deployChange();
    return plug;
}

inline int intValue(railroadcontrol::trackplan::PlugView& plug, const char* name)
{
    return plug.getValueP(name)->asInt();
}

} // namespace testing
} // namespace hardware
} // namespace norvane

#endif
