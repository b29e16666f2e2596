#include "comm/protocols/application/IApplicationMsg.h"
#include "railroad/manager/base/BaseManager.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using hardware::Brick;
using hardware::RailroadBrickController;

// The board object has detected the chain when the manager starts.
void BaseManager::initHardwareTask__()
{
    state__ = BASE_MANAGER_STATE_ASK_FOR_OBJECTS;
}

void BaseManager::sendBaseVoltage__() {}

void BaseManager::processBootloaderMessage__(Brick* brick, protocols::IApplicationMsg* msg)
{
    std::map<Brick*, RailroadBrickController*>::iterator found = bootloaderBrickControllers__.find(brick);
    if (found == bootloaderBrickControllers__.end()) {
        RailroadBrickController* controller = new RailroadBrickController();
        controller->setWorkingMode(hardware::BRICK_WORKING_MODE_DUMMY, brick, 0);
        found = bootloaderBrickControllers__.emplace(brick, controller).first;
    }
    if (found->second->processBootloaderMessage(msg) == 1) {
        delete found->second;
        bootloaderBrickControllers__.erase(found);
    }
}

} // namespace railroadcontrol
} // namespace norvane
