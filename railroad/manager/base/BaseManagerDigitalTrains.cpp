#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace railroadcontrol {

using trackplan::PlugView;

void BaseManager::addDigiPlug__(PlugView* plug)
{
    (void)plug;
}

void BaseManager::digiTask__() {}

void BaseManager::removeDigiPlug__(PlugView* plug)
{
    (void)plug;
}

void BaseManager::updateEmergency__(bool on)
{
    (void)on;
}

} // namespace railroadcontrol
} // namespace norvane
