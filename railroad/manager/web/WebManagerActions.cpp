/*
 * Carries out what other managers ask of this one: actions with a list of ids, and decoder replies
 * with JSON content for the CV editor. processAction_() first checks the length of the list, then
 * hands the ids to a helper that looks the objects up in the manager's own store, changes or
 * removes them and tells the browsers. Ids may be out of date by the time they arrive, so the
 * helpers treat a missing object as a normal case and leave without a change. Both entry points
 * return 0 whatever happens, so the outcome shows only in the log and in the browsers.
 */
#include <string>

#include "parameter/Parameterisable.h"
#include "parameter/TFinder.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/railroadobjects/ObjectTypes.h"
#include "railroad/railroadobjects/RailroadObject.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "railroad/viewer/CVEditorViewer.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

namespace {

// The ids an action needs at least; those not listed need none.
size_t idsNeeded(int action)
{
    // Has to stay in step with processAction_(): a case there that indexes the ids, or takes the
    // last one, needs its minimum here. Actions that merely loop over their ids or pass the list
    // on work with an empty one and fall under the default.
    switch (action) {
    case INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED:
    case INTERNAL_NOTIFICATION_ACTION_ASK_RECONNECT_OBJECTS:
    case INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV:
    case INTERNAL_NOTIFICATION_ACTION_ACCESSORY_STATE_OFF:
        return 1;
    case INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET:
        return 3;
    default:
        return 0;
    }
}

// The integer value of a parameter, or `none` when the object lacks it.
long parameterValue(IWebObject* object, const char* name, long none)
{
    // A parameter that exists but has no "value" counts as missing too. `none` should be a number
    // that the caller cannot mistake for a real value; the callers here use -1.
    parameter::IPar* par = object->getPar(name);
    return par != nullptr && par->getP("value") != nullptr ? par->getP("value")->asLong() : none;
}

long idOf(IWebObject* object)
{
    // Unlike parameterValue(), this tests nothing: the object must exist and have an id with a
    // "value".
    return object->id()->getP("value")->asLong();
}

// The first object in store order that the plug drives, or null.
template <class Objects>
IWebObject* firstOnPlug(const Objects& objects, int plugId)
{
    // An object without a "plugID" yields -1 and so matches no other plug id. When several objects
    // share the plug, the first in the store wins.
    for (IWebObject* object : objects) {
        if (parameterValue(object, "plugID", -1) == plugId) {
            return object;
        }
    }
    return nullptr;
}

} // namespace

// Senders send as many ids as an action needs; a shorter list is refused
// with a log line instead of being read past its end.
int WebManager::processAction_(const std::pair<int, std::vector<int>>& action)
{
    // This check is what allows the cases below to index the list directly. A calibration with two
    // ids, for instance, is dropped here because it needs three; surplus ids are ignored or passed
    // on.
    if (action.second.size() < idsNeeded(action.first)) {
        tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                             "action %d with %zu ids ignored: it needs %zu", action.first,
                                             action.second.size(), idsNeeded(action.first));
        return 0;
    }
    switch (action.first) {
    case INTERNAL_NOTIFICATION_ACTION_RESET_PASSWORD:
        resetPassword__();
        break;
    case INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOADED:
        showBrickOverloaded__(action.second[0]);
        break;
    case INTERNAL_NOTIFICATION_ACTION_CVE_GENERATE_TRAIN_LIST:
        cvEditor__->setTrainList(action.second);
        break;
    case INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_BRICK_E_F_CON_PV:
        // The browsers are told only if the object was still in the store. They get two messages:
        // one for the plug entry with its notification set to "false", then the general removal of
        // the id.
        if (removeObjectAsked__(action.second[0])) {
            Json::Value plug;
            plug["notification"] = "false";
            plug["id"] = action.second[0];
            plug["target"] = "items";
            plug["type"] = "plug";
            sendToWebsocket__(plug);
            sendRemoveTargetItems__(action.second[0]);
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_ASK_DELETE_OBJECTS:
        // Each id stands for itself: one that is no longer stored is logged and skipped, and the
        // rest are still removed.
        for (int id : action.second) {
            if (removeObjectAsked__(id)) {
                sendRemoveTargetItems__(id);
            }
        }
        break;
    case INTERNAL_NOTIFICATION_ACTION_ASK_RECONNECT_OBJECTS:
        reconnectObjects__(action.second);
        break;
    case INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_M:
        // The flag is set before the settings object is rendered, so the view sent to the browsers
        // is made with the detection already known. The same order holds for the other brick size
        // below.
        Settings::getInstance()->setDetectedMuxOrPsAndBrickM(true);
        showOvercurrentLimit__(SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M);
        break;
    case INTERNAL_NOTIFICATION_ACTION_MUX_OR_PS_DETECTED_BRICK_H:
        Settings::getInstance()->setDetectedMuxOrPsAndBrickH(true);
        showOvercurrentLimit__(SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H);
        break;
    case INTERNAL_NOTIFICATION_ACTION_TRAIN_PWM_V1KMH_VMAX_SET:
        setTrainCalibration__(action.second[0], action.second[1], action.second[2]);
        break;
    case INTERNAL_NOTIFICATION_ACTION_ACCESSORY_STATE_OFF:
        setAccesssoryAndPlugStateOff__(firstOnPlug(objectstorage.objects->elements, action.second[0]));
        break;
    default:
        LOGGER("action " + std::to_string(action.first) + " not handled", LOG_LEVEL_BASIC, __FILE__, __LINE__,
               __func__);
        break;
    }
    return 0;
}

// The decoder replies that the base manager forwards for the CV editor.
int WebManager::processActionCmdContent_(const std::pair<int, Json::Value*>& actionCmdContent)
{
    // Missing content becomes a JSON null, so the editor gets a valid reference in every case.
    // Both branches are references, so nothing is copied.
    const Json::Value& content = actionCmdContent.second != nullptr ? *actionCmdContent.second
                                                                     : Json::Value::nullSingleton();
    switch (actionCmdContent.first) {
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_DIGITAL_ADDRESS:
        cvEditor__->setAddress(content);
        break;
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_DIGITAL_ADDRESS:
        cvEditor__->verityWriteDecoderAddress(content);
        break;
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_ASK_CV_VALUE:
        cvEditor__->setCvValue(content);
        break;
    case INTERNAL_NOTIFICATION_ACTION_CVE_PROCESS_WRITE_CV_VALUE:
        cvEditor__->verifyWriteCV(content);
        break;
    default:
        break;
    }
    return 0;
}

bool WebManager::removeObjectAsked__(int id)
{
    IWebObject* object = objectstorage.objects->find(static_cast<long>(id), parameter::FIND_CRITERIA_ID);
    if (object == nullptr) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "Objekt mit ID %d nicht mehr gefunden!", id);
        return false;
    }
    // From here on only `id` is used, because the removal may have destroyed the object.
    processWebRequestRemove__(object);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Objekt mit ID %d gelöscht", id);
    return true;
}

// The settings page shows a brick size's current limit only once such a
// brick drives a multiplexer or power supply.
void WebManager::showOvercurrentLimit__(int settingSubtype)
{
    // Sends the first settings object of this subtype and stops; if the store has none, nothing is
    // sent.
    for (IWebObject* object : objectstorage.objects->elements) {
        if (parameterValue(object, "type", -1) == OBJECT_TYPE_SETTINGS &&
            parameterValue(object, "settingSubtype", -1) == settingSubtype) {
            Json::Value root;
            object->view(root, parameter::VIEW_TYPE_FULL, nullptr);
            sendToWebsocket__(root);
            return;
        }
    }
}

// The plan element that shows the item on the plug gets the notice, with a
// field in which the user confirms that the cause is cleared.
void WebManager::showBrickOverloaded__(int plugId)
{
    const auto& objects = objectstorage.objects->elements;
    // Two lookups lead from the plug to the plan. For plug 7, the item with plugID 7 may have id
    // 31; the plan element whose itemID is 31, say id 52, is the one named in the message. If
    // either is missing, no message goes out.
    IWebObject* item = firstOnPlug(objects, plugId);
    if (item == nullptr) {
        return;
    }
    long itemId = idOf(item);
    for (IWebObject* object : objects) {
        if (parameterValue(object, "itemID", -1) != itemId) {
            continue;
        }
        Json::Value root;
        root["id"] = static_cast<Json::Int64>(idOf(object));
        root["target"] = "plan";
        root["notification"] = "Überstrom! Der BRICK wurde abgeschaltet";
        Json::Value& removed = root["parameter"]["overcurrentRemoved"];
        // The value starts at "0" while the choice entered is "1", so the user's confirmation
        // arrives as a change of value.
        removed["value"] = "0";
        removed["values"]["1"] = "Beseitigt";
        parameter::Parameterisable::viewSetupType(root, "overcurrentRemoved", "select", 1, 1, 0, -1);
        parameter::Parameterisable::viewRemoveFormParameter(root, "connector");
        sendToWebsocket__(root);
        return;
    }
}

// The last id is the new plug; the others name the items to move onto it.
void WebManager::reconnectObjects__(const std::vector<int>& ids)
{
    // `ids` must not be empty, which idsNeeded() ensures. With 12, 13, 40, items 12 and 13 move to
    // plug 40; with a single id the loop has nothing to do.
    const int plugId = ids.back();
    for (size_t i = 0; i + 1 < ids.size(); ++i) {
        IWebObject* found = objectstorage.objects->find(static_cast<long>(ids[i]), parameter::FIND_CRITERIA_ID);
        // The cast also turns a null from find() into null, so the one test below covers both an
        // unknown id and an object of another class.
        RailroadObject* item = dynamic_cast<RailroadObject*>(found);
        if (item == nullptr) {
            tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                 "Für ID %d ist keine View zu finden", ids[i]);
            continue;
        }
        int type = static_cast<int>(parameterValue(found, "type", -1));
        // Limited to turnouts, signals and accessories; an object of another type keeps its plug,
        // and the loop goes on with the next id.
        if (type != OBJECT_TYPE_TURNOUT && type != OBJECT_TYPE_SIGNAL && type != OBJECT_TYPE_ACCESSORY) {
            tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                 "gesuchter Accessory-/Signal-/TurnoutView %d hat nicht den erwarteten Typ",
                                                 ids[i]);
            continue;
        }
        item->activate();
        item->setPar("plugID", plugId);
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "in View %d wurde plugID auf %d geändert", ids[i], plugId);
        // Comes after the new plugID is set, so browsers and responsible manager receive the
        // changed item. `found` and `item` are the same object seen through two types.
        updateAndDeployIWebObject__(found);
    }
}

void WebManager::setTrainCalibration__(int trainId, int pwmAt1kmh, int pwmAtSpeedMax)
{
    // The lookup asks for id and type together, so an id that belongs to something other than a
    // train ends in the warning below.
    TrainView* train = dynamic_cast<TrainView*>(objectstorage.objects->findObject(trainId, OBJECT_TYPE_TRAIN));
    if (train == nullptr) {
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                               "Für ID %d konnte kein TrainView gefunden werden", trainId);
        return;
    }
    train->setPar("pwmAt1kmh", pwmAt1kmh);
    train->setPar("pwmAtSpeedMax", pwmAtSpeedMax);
    // Both values are set before the one deployment, so they travel together.
    train->deployChange();
    Json::Value root;
    root["target"] = "items";
    root["type"] = "train";
    root["id"] = trainId;
    // The browsers get a short message instead of the train's full view: target, type and id, plus
    // what the train adds about its calibration.
    train->setValueStatusTrainCalibrated(root);
    sendToWebsocket__(root);
}

} // namespace railroadcontrol
} // namespace norvane
