/*
 * Implements ManagerBoard as a thin front for its Parts, which hold a key folder and a BrainRig
 * with simulated hardware. The constructor writes the board's serial file and builds the rig, and
 * can tie the simulated clocks to the process's delays. The accessors hand out references or
 * pointers into the Parts, so these are valid only as long as the board lives.
 */
#include "railroad/tests/ManagerBoard.h"

#include "hardware/brain/tests/BrainRig.h"
#include "testsupport/TempFolder.h"
#include "testsupport/TestManagers.h"

namespace norvane {
namespace railroadcontrol {
namespace testmanagers {

struct ManagerBoard::Parts {
    Parts(const std::string& extraConfig, const std::string& chainJson, board_clock_t boardClock)
        : keys(), rig(chainJson, "msgqueue_key_source = " + keys.path + "/\n" + extraConfig), followingDelay()
    {
        // The file has to be in the rig's folder before the rig is built.
        rig.folder.write("serial.ser", testsupport::BOARD);
        rig.build();
        if (boardClock == BOARD_CLOCK_FOLLOWS_PROCESS) {
            followingDelay.reset(new testsupport::InstantDelay([this](long us) {
                // Microseconds become nanoseconds: a delay of 250 advances both clocks by 250000.
                // The driver is updated last, so that it sees the new time.
                rig.clock.advance(0, us * 1000L);
                rig.deviceClock->advance(0, us * 1000L);
                hardware::CSimulatedPruDriver::getInstance()->update();
            }));
        }
    }

    // Declared before the rig because its path goes into the rig's configuration, and members are
    // initialised in the order of their declaration.
    testsupport::TempFolder keys;
    hardware::testing::BrainRig rig;
    // Put back before the rig's own.
    std::unique_ptr<testsupport::InstantDelay> followingDelay;
};

ManagerBoard::ManagerBoard(const std::string& extraConfig, const std::string& chainJson, board_clock_t boardClock)
    : parts__(new Parts(extraConfig, chainJson, boardClock))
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
    return *parts__->rig.deviceClock;
}

const std::string& ManagerBoard::folder() const
{
    return parts__->keys.path;
}

} // namespace testmanagers
} // namespace railroadcontrol
} // namespace norvane
