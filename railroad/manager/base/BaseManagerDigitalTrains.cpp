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

} // namespace railroadcontrol
} // namespace norvane
