#include <string>

#include "parameter/Parameterisable.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

const int PROTOCOL_NONE = 0;
const int PROTOCOL_DCC = 1;
const int PROTOCOL_MM = 2;

// The digital protocol of a decoder type; -1 for a type no decoder has.
int protocolOf(int decoderType)
{
    switch (decoderType) {
    case DECODER_TYPE_UNKNOWN:
    case DECODER_TYPE_ANALOG_AC:
    case DECODER_TYPE_ANALOG_DC:
        return PROTOCOL_NONE;
    case DECODER_TYPE_DCC_TRAIN:
        return PROTOCOL_DCC;
    case DECODER_TYPE_MM1_TRAIN:
    case DECODER_TYPE_MM2_TRAIN:
        return PROTOCOL_MM;
    case DECODER_TYPE_DCC_ACCESSORY:
    case DECODER_TYPE_MM_ACCESSORY:
    case DECODER_TYPE_MM_FUNCTION:
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "Decoder-Typ %d sollte hier nicht vorkommen", decoderType);
        return decoderType == DECODER_TYPE_DCC_ACCESSORY ? PROTOCOL_DCC : PROTOCOL_MM;
    default:
        return -1;
    }
}

long valueOf(IWebObject* object, const char* name)
{
    parameter::IPar* par = object->getPar(name);
    return par != nullptr && par->getP("value") != nullptr ? par->getP("value")->asLong() : 0;
}

// DCC: a short address 1 to 127, or a long one stored as 0xC000 plus the
// address up to 0xE7FF; MM: 1 to 80.
bool isValidAddress(int decoderType, long address)
{
    if (decoderType == DECODER_TYPE_DCC_TRAIN) {
        return (address >= 1 && address <= 127) || (address >= 0xC000 && address <= 0xE7FF);
    }
    return address >= 1 && address <= 80;
}

} // namespace

std::pair<int, int> WebManager::appendTrainsToBlock__(IWebObject* block, Json::Value& root, int viewResult, int address,
                                                      int protocol)
{
    (void)block;
    root["parameter"]["itemID"]["values"] = Json::Value(Json::arrayValue);
    parameter::Parameterisable::viewSetupType(root, "itemID", "select", 1, 1, 0, -1);
    Settings* settings = Settings::getInstance();
    const bool byAddress = viewResult == VIEW_RESULT_BLOCK_DIGITAL_ADDRESS && settings->isPureDigital() &&
                           settings->isAutoAcquireDigitalAddress();
    std::pair<int, int> listed(0, 0);
    for (IWebObject* object : objectstorage.objects->elements) {
        TrainView* train = dynamic_cast<TrainView*>(object);
        if (train == nullptr || train->getTrainMembers().empty() || valueOf(object, "active") != 0) {
            continue;
        }
        if (byAddress && (protocolOf(static_cast<int>(valueOf(object, "decoderType"))) != protocol ||
                          valueOf(object, "address") != address)) {
            continue;
        }
        int id = static_cast<int>(valueOf(object, "id"));
        root["parameter"]["itemID"]["values"].append(id);
        ++listed.first;
        listed.second = id;
    }
    return listed;
}

// The first failing check is told to the browsers, naming the train.
bool WebManager::checkTrainPlaceOnBlockByUser__(TrainView* train)
{
    IWebObject* object = train;
    const int decoderType = static_cast<int>(valueOf(object, "decoderType"));
    const long address = valueOf(object, "address");
    const long speedSteps = valueOf(object, "speedSteps");
    notification_id_t failed = NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_ADDRESS_OUT_OF_RANGE;
    std::string reason;
    if (isDigitalTrainDecoder(static_cast<decoder_type_t>(decoderType))) {
        if (!isValidAddress(decoderType, address)) {
            reason = std::string(decoderType == DECODER_TYPE_DCC_TRAIN ? "DCC " : "MM ") + std::to_string(address) +
                     ": Digital-Adresse nicht im gültigen Bereich";
        } else if (speedSteps != 14 && speedSteps != 28 && speedSteps != 128) {
            failed = NOTIFICATION_ID_WARNING_DIGI_LOC_ADD_NO_SPEED_STEPS;
            reason = "Keine oder falsche Fahrstufen: " + std::to_string(speedSteps);
        }
    } else if (decoderType == DECODER_TYPE_UNKNOWN) {
        failed = NOTIFICATION_ID_WARNING_LOC_ADD_NO_DIGI_PROTO_OR_ANALOG_TYPE;
        reason = "Kein Digitalprotokoll oder Analogsignaltyp";
    }
    if (reason.empty()) {
        return true;
    }
    parameter::IPar* name = object->getPar("name");
    std::string text = "Train Name: \"" + std::string(name != nullptr ? name->getP("value")->asChar() : "") +
                       "\" - ID: " + std::to_string(valueOf(object, "id"));
    sendNotificationToWebFormatted_(failed, text, WEB_NOTIFICATION_TYPE_WARNING);
    tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                           "%s, Meldung an Oberfläche: %s", reason.c_str(), text.c_str());
    return false;
}

} // namespace railroadcontrol
} // namespace norvane
