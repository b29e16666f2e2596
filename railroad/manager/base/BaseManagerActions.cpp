#include <string>

#include "railroad/manager/base/BaseManager.h"
#include "railroad/railroadobjects/BrickTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "tools/CLogger.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using trackplan::PlugView;

using tools::LOG_LEVEL_BASIC;

namespace {

// What the user is told of a decoder address read on a plug's track.
std::string digitalAddressText(int address, int protocol)
{
    std::map<int, std::string>::const_iterator found = digitalProtocolTypeDescriptionMap.find(protocol);
    const std::string description = found != digitalProtocolTypeDescriptionMap.end() ? found->second : "";
    std::string text = "Die erkannte Digitaladresse ist: ";
    if (description == "DCC") {
        text += address < BaseManager::DCC_EXTENDED_ADDRESS_BASE
                    ? "Basis-Adressierung: " + std::to_string(address)
                    : "Erweiterte Adressierung: " + std::to_string(address - BaseManager::DCC_EXTENDED_ADDRESS_BASE);
    } else {
        text += std::to_string(address);
    }
    return text + "; Digitalprotokoll ist: " + description + "\n";
}

} // namespace

void BaseManager::handleAction__(IBaseObject* obj, const InternalNotification& action)
{
    const std::vector<int> ids = action.getIds();
    switch (action.getInId()) {
    case INTERNAL_NOTIFICATION_ACTION_PROCESS_DIGITAL_ADDRESS:
        if (PlugView* plug = dynamic_cast<PlugView*>(obj)) {
            processDigitalAddress__(plug, ids);
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP:
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d", ids.empty() ? 0 : ids[0]);
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        updateEmergency__(!ids.empty() && ids[0] != 0);
        break;
    case INTERNAL_NOTIFICATION_ACTION_SETTING_CHANGED:
        if (SettingsView* settings = dynamic_cast<SettingsView*>(obj)) {
            processSettingChange__(settings);
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_DIGITAL_ADDRESS:
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_DIGITAL_ADDRESS:
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_CV_VALUE:
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_CV_VALUE:
        processCvEditorResult__(obj, action.getInId(), ids);
        break;
    default:
        break;
    }
}

void BaseManager::processDigitalAddress__(PlugView* plug, const std::vector<int>& ids)
{
    // The working mode that queued the result gives address and protocol.
    if (ids.size() < 3) {
        tools::CLogger::getInstance()->error("digital address result without address and protocol", LOG_LEVEL_BASIC,
                                             __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    const int address = ids[1];
    const int protocol = ids[2];
    int trainId = 0;
    if (intValue__(plug, "trainID", trainId) && trainId != 0) {
        if (address < 1) {
            sendNotificationToWeb_(NOTIFICATION_ID_INFO_DIGITAL_ADDRESS_ACQUIRE_RESULT, WEB_NOTIFICATION_TYPE_INFO);
        } else {
            sendNotificationToWeb_(digitalAddressText(address, protocol),
                                   NOTIFICATION_ID_INFO_DIGITAL_ADDRESS_ACQUIRE_RESULT, WEB_NOTIFICATION_TYPE_INFO);
        }
        TrainView* train = dynamic_cast<TrainView*>(objectstorage.objects->findObject(trainId, OBJECT_TYPE_TRAIN));
        int decoderType = 0;
        if (train == nullptr) {
            LOGGER("eigentlich Fehler: Zug nicht gefunden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            addDigiPlug__(plug);
        } else if (intValue__(train, "decoderType", decoderType) &&
                   (decoderType == DECODER_TYPE_ANALOG_DC || decoderType == DECODER_TYPE_ANALOG_AC)) {
            sendDecoderTypeToBrick__(plug->serialNumber(), decoderType);
        } else {
            addDigiPlug__(plug);
        }
        return;
    }
    if (address < 1) {
        LOGGER("Aufsetzgleis als belegt erkannt, Digitaladresse nicht ermittelbar", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __FUNCTION__);
    } else {
        plug->setPar("acquiredDigitalProtocol", protocol);
        plug->setPar("acquiredDigitalAddress", address);
    }
    addDigiPlug__(plug);
}

void BaseManager::processCvEditorResult__(IBaseObject* obj, int action, const std::vector<int>& ids)
{
    if (PlugView* plug = dynamic_cast<PlugView*>(obj)) {
        addDigiPlug__(plug);
    }
    const int first = ids.size() > 1 ? ids[1] : 0;
    const int second = ids.size() > 2 ? ids[2] : 0;
    Json::Value content(Json::objectValue);
    if (action == INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_DIGITAL_ADDRESS ||
        action == INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_DIGITAL_ADDRESS) {
        content["addr"] = first;
        content["type"] = second;
    } else {
        content["cvNumber"] = first;
        content["cvValue"] = second;
    }
    sendActionCmdContent_(MANAGER_TYPE_WEB, static_cast<internal_notification_id_t>(action), content);
}

} // namespace railroadcontrol
} // namespace norvane
