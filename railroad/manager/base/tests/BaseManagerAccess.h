#ifndef NORVANE_RAILROAD_MANAGER_BASE_TESTS_BASEMANAGERACCESS_H
#define NORVANE_RAILROAD_MANAGER_BASE_TESTS_BASEMANAGERACCESS_H

#include <map>
#include <string>

#include "railroad/manager/base/BaseManager.h"

namespace norvane {
namespace railroadcontrol {

// The base manager's inside, for its tests.
class BaseManagerAccess {
public:
    explicit BaseManagerAccess(BaseManager& manager) : manager__(manager) {}

    BaseManager::base_manager_states_t state() const { return manager__.state__; }
    void setState(BaseManager::base_manager_states_t state) { manager__.state__ = state; }
    // One turn of the message loop.
    void turn() { manager__.loopTurn_(); }
    // Sends what waits in the outbox.
    void flush()
    {
        while (manager__.interoffice_.numOutMessages() != 0) {
            manager__.interoffice_.task();
        }
    }
    hardware::PnpContainer& pnps() { return manager__.pnps__; }
    size_t bootloaderControllers() const { return manager__.bootloaderBrickControllers__.size(); }
    TRuvoObjectContainer<IBaseObject*>& objects() { return *manager__.objectstorage.objects; }

    std::map<hardware::Serial, hardware::RailroadBrickController*>& brickControllers()
    {
        return manager__.brickControllers__;
    }
    std::map<hardware::Serial, hardware::Serial>& boxes() { return manager__.boxes__; }
    BaseManager::plug_set_t& digiPlugs() { return manager__.digiPlugs__; }
    BaseManager::trainId_set_pair_plug_channel_t& trainPlugLists() { return manager__.trainPlugLists__; }
    BaseManager::digi_trains_action_manage_t& digiTrainsToAdd() { return manager__.digiTrainsToAdd__; }
    int processNew(IBaseObject* obj) { return manager__.processNew_(obj); }
    int processUpdates(IBaseObject* obj) { return manager__.processUpdates_(obj); }
    void sendUpdate(IBaseObject* obj, ruvoize_type_t form) { manager__.sendUpdate__(obj, form); }

    void sendText(const hardware::Serial& plug, const std::string& text)
    {
        manager__.sendAsciiMessageToId__(plug, "%s", text.c_str());
    }
    void sendGeneralCall(const std::string& text) { manager__.sendAsciiMessageAsGeneralCall__("%s", text.c_str()); }
    void sendDecoderType(const hardware::Serial& plug, int decoderType)
    {
        manager__.sendDecoderTypeToBrick__(plug, decoderType);
    }
    void sendCommand(const hardware::Serial& plug, const std::string& command, int decoderType, bool useChannel,
                     int channel)
    {
        manager__.sendCommandToBrick__(plug, command, decoderType, useChannel, channel);
    }

private:
    BaseManager& manager__;
};

} // namespace railroadcontrol
} // namespace norvane

#endif
