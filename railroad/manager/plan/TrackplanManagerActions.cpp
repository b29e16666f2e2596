/*
 * Carries out the actions that other managers send to the trackplan manager, picked by their
 * notification number. Those with a list of integers start a new analysis, recompute after a
 * measurement, or stop a train. The one with JSON content asks for the trains of a decoder
 * protocol, and the matching ids go back to the web manager. Trains and power supplies are read
 * from the shared object store.
 */
#include <memory>
#include <vector>

#include "parameter/JsonConverter.h"
#include "railroad/manager/plan/TrackplanManager.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

const int PROTOCOL_DCC = 0;
const int PROTOCOL_MM = 1;

// A protocol other than these two matches no decoder type. The -1 that stands for a missing or
// unusable protocol therefore leads to an empty list.
bool wanted(int protocol, long decoderType)
{
    return (protocol == PROTOCOL_DCC && decoderType == DECODER_TYPE_DCC_TRAIN) ||
           (protocol == PROTOCOL_MM && decoderType == DECODER_TYPE_MM2_TRAIN);
}

} // namespace

int TrackplanManager::processAction_(const std::pair<int, std::vector<int>>& action)
{
    LOGGER("_actions", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    switch (action.first) {
    case INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED:
        LOGGER("trackplanchanged", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        processTrackplan_();
        break;
    case INTERNAL_NOTIFICATION_ACTION_MEASUREMENT_ADDED:
        LOGGER("Messung im Gleisplan-Editor hinzugefügt", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        // The manual line lengths are settled before the number of elements is determined, in the
        // same order as at the end of processTempMeasureStorage__().
        trackplan_.checkExistenceOfManualLineLengthAndSet();
        processDeterminationNumOfElems__();
        break;
    case INTERNAL_NOTIFICATION_ACTION_SPEED_CHANGE_NOT_POSSIBLE:
        // Only the first entry is used, as the train's id; front() on an empty list would be
        // undefined behaviour.
        if (!action.second.empty()) {
            stopTrain__(action.second.front());
        }
        break;
    default:
        break;
    }
    return 0;
}

// The run turn's sweep passes the stop on to the other managers.
void TrackplanManager::stopTrain__(int id)
{
    TrainView* train = findView__<TrainView>(id, OBJECT_TYPE_TRAIN);
    if (train == nullptr) {
        return;
    }
    // Both values are requested as 0, so that no old target remains beside a stopped speed. The
    // change is accepted once, after both have reached the model.
    for (const char* name : {"speed", "speedTarget"}) {
        if (parameter::IProp* value = train->getValueP(name)) {
            value->request(0.0);
        }
        train->updateViewObjectModel();
    }
    train->acceptChange();
}

int TrackplanManager::processActionCmdContent_(const std::pair<int, Json::Value*>& actionCmdContent)
{
    LOGGER("actionCmdContent", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    if (actionCmdContent.first != INTERNAL_NOTIFICATION_ACTION_CVE_GENERATE_TRAIN_LIST) {
        return 0;
    }
    LOGGER("INTERNAL_NOTIFICATION_ACTION_CVE_GENERATE_TRAIN_LIST erhalten", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __func__);
    // Null content and a missing member both end as a null pointer here and pass without a
    // warning; only a member that is present but no int is logged.
    const Json::Value* protocol = actionCmdContent.second != nullptr
                                      ? parameter::JsonConverter::member(*actionCmdContent.second, "protocol")
                                      : nullptr;
    if (protocol != nullptr && !protocol->isInt()) {
        tools::CLogger::getInstance()->warning("\"protocol\" is no int: no trains listed", LOG_LEVEL_BASIC, __FILE__,
                                               __LINE__, __func__);
    }
    const int asked = protocol != nullptr && protocol->isInt() ? protocol->asInt() : -1;
    // An answer goes out even when nothing matched: without a protocol, asked is -1 and the list
    // sent is empty.
    sendAction_(MANAGER_TYPE_WEB, INTERNAL_NOTIFICATION_ACTION_CVE_GENERATE_TRAIN_LIST, cvEditorTrains__(asked));
    return 0;
}

// In a purely digital layout a train is known by the power supply it stands on.
std::vector<int> TrackplanManager::cvEditorTrains__(int protocol)
{
    std::vector<int> ids;
    const bool pureDigital = Settings::getInstance()->isPureDigital();
    for (ITrackplanObject* object : objectstorage.objects->elements) {
        if (!pureDigital) {
            // intOf__() gives 0 for a missing parameter, so a train without "isSet" is left out.
            if (dynamic_cast<TrainView*>(object) != nullptr && intOf__(object, "isSet") != 0 &&
                wanted(protocol, intOf__(object, "decoderType"))) {
                ids.push_back(static_cast<int>(intOf__(object, "id")));
            }
            continue;
        }
        PowerSupplyView* supply = dynamic_cast<PowerSupplyView*>(object);
        trackplan::PowerSupply* model = supply != nullptr ? supply->viewObjectModel() : nullptr;
        // Decoder type and train id come from the supply's model, so a supply without a model,
        // plug or block adds nothing.
        if (model != nullptr && intOf__(supply, "plugID") > 0 && intOf__(supply, "putOnBlock") != 0 &&
            wanted(protocol, model->getDecoderType())) {
            ids.push_back(model->getTrainID());
        }
    }
    return ids;
}

} // namespace railroadcontrol
} // namespace norvane
