#ifndef NORVANE_RAILROAD_MANAGER_BASE_TESTS_TRACKPLUG_H
#define NORVANE_RAILROAD_MANAGER_BASE_TESTS_TRACKPLUG_H

#include <memory>

#include "comm/InternalNotification.h"
#include "railroad/railroadobjects/views/PlugView.h"

namespace norvane {
namespace railroadcontrol {
namespace testplugs {

const char* const TRACK_PLUG_SERIAL = "PL01000000000001";

// A track plug as the base manager holds it, with the train put on its track.
inline std::unique_ptr<trackplan::PlugView> trackPlug(int id, int trainId)
{
    std::unique_ptr<trackplan::PlugView> plug(new trackplan::PlugView());
    plug->setParValue("id", id);
    plug->setParValue("subtype", trackplan::PLUG_TYPE_POWERSUPPLY);
    plug->setParValue("serialNumber", TRACK_PLUG_SERIAL);
    plug->initPlugType();
    plug->setParValue("trainID", trainId);
    plug->acceptChange();
    plug->deployChange();
    return plug;
}

// The decoder address a working mode read on the plug's track.
inline InternalNotification addressRead(int plugId, int address, int protocol)
{
    InternalNotification result(INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS, plugId);
    result.addId(address);
    result.addId(protocol);
    return result;
}

} // namespace testplugs
} // namespace railroadcontrol
} // namespace norvane

#endif
