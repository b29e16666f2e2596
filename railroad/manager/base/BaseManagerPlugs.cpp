#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace railroadcontrol {

using trackplan::PlugView;
using trackplan::item_subtype_t;
using trackplan::masterData_t;

void BaseManager::initHardware__(PlugView* plug)
{
    (void)plug;
}

void BaseManager::plugin__(hardware::Brick* brick, int channel, const hardware::Serial& serial)
{
    (void)brick;
    (void)channel;
    (void)serial;
}

IBaseObject* BaseManager::findBySerialNumber__(const hardware::Serial& serial)
{
    for (IBaseObject* obj : objectstorage.objects->elements) {
        PlugView* plug = dynamic_cast<PlugView*>(obj);
        if (plug != nullptr && plug->serialNumber() == serial) {
            return obj;
        }
    }
    return nullptr;
}

void BaseManager::generatePlugViewForBrickNim__() {}

masterData_t BaseManager::generateVirtualMasterData__(item_subtype_t itemSubtype)
{
    masterData_t record = {};
    record.itemSubtype = itemSubtype;
    return record;
}

} // namespace railroadcontrol
} // namespace norvane
