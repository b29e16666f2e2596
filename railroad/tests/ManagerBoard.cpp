#include "railroad/tests/ManagerBoard.h"

#include "hardware/brain/tests/BrainRig.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestManagers.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

struct ManagerBoard::Parts {
    Parts(const std::string& extraConfig, const std::string& chainJson)
        : keys(), rig(chainJson, "msgqueue_key_source = " + keys.path + "/\n" + extraConfig)
    {
        rig.folder.write("serial.ser", testsupport::BOARD);
        rig.build();
    }

    testsupport::TempFolder keys;
    hardware::testing::BrainRig rig;
};

ManagerBoard::ManagerBoard(const std::string& extraConfig, const std::string& chainJson)
    : parts__(new Parts(extraConfig, chainJson))
{
}

ManagerBoard::~ManagerBoard() {}

hardware::Brain* ManagerBoard::brain()
{
    return parts__->rig.brain;
}

simulation::CSimulatedChain& ManagerBoard::chain()
{
    return parts__->rig.chain;
}

testsupport::ManualClock& ManagerBoard::timeBase()
{
    return parts__->rig.pruClock;
}

testsupport::ManualClock& ManagerBoard::deviceClock()
{
    return *parts__->rig.deviceClock;
}

const std::string& ManagerBoard::folder() const
{
    return parts__->keys.path;
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane
