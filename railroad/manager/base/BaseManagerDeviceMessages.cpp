#include "comm/protocols/application/binaryservice/CBinaryEepromMsg.h"
#include "comm/protocols/application/ruvo/RuvoAppMsg.h"
#include "railroad/manager/base/BaseManager.h"

namespace norvane {
namespace railroadcontrol {

void BaseManager::processMessageAndDelayShortCircuitMsg__(hardware::Brick* brick, protocols::RuvoAppMsg* msg)
{
    processMessage__(brick, msg);
}

void BaseManager::processMessage__(hardware::Brick* brick, protocols::RuvoAppMsg* msg)
{
    (void)brick;
    (void)msg;
}

void BaseManager::processBinaryMessage__(hardware::Brick* brick, protocols::CBinaryEepromMsg* msg)
{
    (void)brick;
    (void)msg;
}

} // namespace railroadcontrol
} // namespace norvane
