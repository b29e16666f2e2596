#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/SettingsView.h"

namespace norvane {
namespace railroadcontrol {

int BaseManager::processUpdates_(IBaseObject* obj)
{
    (void)obj;
    return 0;
}

int BaseManager::processNew_(IBaseObject* obj)
{
    (void)obj;
    return 0;
}

void BaseManager::sendUpdate__(IBaseObject* obj, ruvoize_type_t form)
{
    (void)obj;
    (void)form;
}

void BaseManager::processSettingChange__(SettingsView* settings)
{
    (void)settings;
}

} // namespace railroadcontrol
} // namespace norvane
