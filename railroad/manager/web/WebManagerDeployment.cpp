/*
 * Works through the ids in a RequestPoll until none is left, bringing each changed object to
 * deployment by one of a few routes. Bumpers, settings and locomotives first pass through a
 * follow-up that requests values on objects depending on them and inserts those ids into the same
 * poll, so one edit can spread before the loop ends. The settings follow-ups also write to the
 * shared Settings record and send fresh views to the page, with the record changed before the
 * views are built. Values derived from the track type come from a table and a few fixed overrides.
 */
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/railroadobjects/SettingsTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/elements/TrackplanElementType.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

const auto valueOf = WebObjectValues::valueOf;
const auto intOf = WebObjectValues::intOf;
const auto idOf = WebObjectValues::idOf;

// The settings that follow from the track type: voltage, accessory voltage,
// minimum PWM, digital occupancy threshold, current limits of bricks M and H.
struct TrackTypeDefaults {
    // Gives way to PURE_DIGITAL_VOLTAGE for track types from H0 up when operation is purely
    // digital.
    int voltage;
    int accessoryVoltage;
    // Gives way to MIDDLE_RAIL_MIN_PWM for track types from H0 up with a middle rail.
    int minPwm;
    int occupancyThreshold;
    // Both limits are overridden by the DIGITAL_LIMIT values under pure digital operation or with
    // a middle rail, whatever the track type.
    int limitBrickM;
    int limitBrickH;
};

// Track types 1 (Z) to 7 (G).
const TrackTypeDefaults TRACK_TYPE_DEFAULTS[] = {
    {10, 10, 15, 10, 250, 1500},  {12, 12, 100, 10, 500, 1500}, {14, 14, 100, 12, 750, 1500},
    {16, 16, 190, 15, 1200, 1500}, {16, 16, 190, 15, 1200, 3000}, {16, 16, 190, 15, 1200, 5200},
    {22, 16, 190, 15, 1200, 5200},
};
const int PURE_DIGITAL_VOLTAGE = 19;
const int MIDDLE_RAIL_MIN_PWM = 275;
const int DIGITAL_LIMIT_BRICK_M = 1200;
const int DIGITAL_LIMIT_BRICK_H = 5200;
const int DC_PWM_FREQUENCY = 25000;
const int OVERCURRENT_DELAY = 5;

// Leaves the value as a request for the poll to deploy instead of setting it. An object without
// the named property is passed over silently.
void requestInt(IWebObject* obj, const char* name, int value)
{
    parameter::IProp* prop = valueOf(obj, name);
    if (prop != nullptr) {
        prop->request(value);
    }
}

// Compares the item subtype, which tells the module the plug sits on, not the plug's own subtype.
// An object that is no PlugView gives false, so the caller need not check the type first.
bool plugOnModule(IWebObject* obj, std::initializer_list<int> modules)
{
    trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(obj);
    if (plug == nullptr) {
        return false;
    }
    int module = static_cast<int>(plug->getItemSubtype());
    for (int wanted : modules) {
        if (module == wanted) {
            return true;
        }
    }
    return false;
}

} // namespace

// Always the smallest id that is left: what a follow-up enters joins the
// same pass. Ids are looked up again here, so an object removed during the
// poll is skipped. Blocks go first: placing a train stops it, so a speed
// given to the train in the same poll has to come after the placing.
void WebManager::deployRequests__(RequestPoll& poll)
{
    // Every path through the body erases the chosen id, which is what lets the loop end. With ids
    // 7, 12 and 30 waiting, of which 30 is a block, the order is 30, 7, 12.
    while (!poll.requests.empty()) {
        int id = *poll.requests.begin();
        for (int candidate : poll.requests) {
            if (objectstorage.objects->findObject(candidate, OBJECT_TYPE_BLOCK) != nullptr) {
                id = candidate;
                break;
            }
        }
        IWebObject* obj = findById__(id);
        if (obj == nullptr) {
            poll.requests.erase(id);
            continue;
        }
        processObjectNotifications__(obj);
        // Whether anything is undeployed is asked after acceptChange, so an object with nothing
        // left to deploy drops out before any follow-up runs.
        obj->acceptChange();
        if (!obj->undeployed()) {
            poll.requests.erase(id);
            continue;
        }
        // The follow-ups have to come before the deployment further down: the one for bumpers
        // looks at which properties are still undeployed.
        int type = WebObjectValues::typeOf(obj);
        if (type == OBJECT_TYPE_TRACKPLANELEMENT && intOf(obj, "subtype") == TRACKPLAN_ELEMENT_TYPE_BUMPER) {
            followUpBumper__(obj, poll);
        } else if (type == OBJECT_TYPE_SETTINGS) {
            followUpSetting__(obj, poll);
        } else if (type == OBJECT_TYPE_LOCOMOTIVE) {
            // Only trains that now hold a request of their own join the poll. The ids form a set,
            // so a train that is already waiting is not handled twice for it.
            for (IWebObject* train : connectLocsAndTrains__(obj)) {
                if (train->requested()) {
                    poll.requests.insert(idOf(train));
                }
            }
        }
        trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(obj);
        int plugType = plug != nullptr ? static_cast<int>(plug->getSubtype()) : 0;
        // This test comes first, so a plug on one of these bricks is left alone even if its state
        // is undeployed. Its id is still erased at the end.
        if (plugOnModule(obj, {trackplan::ITEM_SUBTYPE_BRICK_NIM_E, trackplan::ITEM_SUBTYPE_BRICK_NIM_F})) {
            // Such a plug is the base manager's to change.
        } else if ((plugType == trackplan::PLUG_TYPE_ACCESSORY || plugType == trackplan::PLUG_TYPE_TURNOUT ||
                    plugType == trackplan::PLUG_TYPE_SIGNAL) &&
                   WebObjectValues::undeployed(obj, "state")) {
            // Taken only when the state itself has changed. The same kinds of plug with, say, just
            // a new name go the ordinary way below.
            syncStatePlugAndRelatedView__(obj);
        } else {
            // Noted before the object is deployed, because afterwards the property can no longer
            // be relied on to count as undeployed. The blocks' lists are renewed after the
            // deployment, when the train's new members are in place.
            const bool trainListsChanged =
                type == OBJECT_TYPE_TRAIN && WebObjectValues::undeployed(obj, "trainMembers");
            updateAndDeployIWebObject__(obj);
            if (trainListsChanged) {
                renewTrainListsOfBlocks__();
            }
        }
        // Erasing comes last, so an id that a follow-up inserted for the object in hand goes too
        // and brings no second turn.
        poll.requests.erase(id);
    }
}

// Makes the delimiter and the signal tied to a bumper follow when it is turned or moved; a change
// of layer counts as a move. Both partners have to exist, otherwise a warning names the missing
// one and neither is adjusted.
void WebManager::followUpBumper__(IWebObject* bumper, RequestPoll& poll)
{
    bool rotated = WebObjectValues::undeployed(bumper, "rotation");
    bool relocated = WebObjectValues::undeployed(bumper, "x1") || WebObjectValues::undeployed(bumper, "y1") ||
                     WebObjectValues::undeployed(bumper, "layer");
    if (!rotated && !relocated) {
        return;
    }
    int delimiterId = intOf(bumper, "connDelimME");
    int signalId = intOf(bumper, "connSigME");
    IWebObject* delimiter = findById__(delimiterId);
    IWebObject* signal = findById__(signalId);
    if (delimiter != nullptr && signal != nullptr) {
        std::vector<IWebObject*> connected = {delimiter, signal};
        // A bumper turned and moved in one edit goes through both steps, orientation first, then
        // coordinates.
        if (rotated) {
            LOGGER("Prellbock rotiert, Signal-/BegrenzerPos anpassen", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            adjustConnMEPosCoordsWithBumperOrient__(bumper, connected);
        }
        if (relocated) {
            LOGGER("Prellbock verschoben, Signal-/BegrenzerKoords anpassen", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __func__);
            setBumperCoordsAtConnMEs__(bumper, connected);
        }
        // The partners were only adjusted in memory so far; being in the poll is what gets them
        // deployed.
        poll.requests.insert(delimiterId);
        poll.requests.insert(signalId);
    } else if (delimiter != nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Bumper wObj:%d: conn delim:%d present, signal:%d is nullptr", idOf(bumper),
                                        delimiterId, signalId);
    } else if (signal != nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Bumper wObj:%d: conn signal:%d present, delim:%d is nullptr", idOf(bumper),
                                        signalId, delimiterId);
    } else {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Bumper wObj:%d: conn signal:%d and delim:%d are nullptr", idOf(bumper),
                                        signalId, delimiterId);
    }
}

// Carries a changed setting over to whatever depends on it, before the caller deploys the setting
// itself. Subtypes without a case need nothing beyond that deployment.
void WebManager::followUpSetting__(IWebObject* setting, RequestPoll& poll)
{
    setting->managerInterpreter();
    int subtype = intOf(setting, "settingSubtype");
    switch (subtype) {
    case SETTING_SUBTYPE_TRACKTYPE:
    case SETTING_SUBTYPE_PURE_DIGITAL:
    case SETTING_SUBTYPE_MIDDLE_RAIL:
        requestTrackTypeDefaults__(setting, subtype, poll);
        break;
    case SETTING_SUBTYPE_DIGITAL_PROTOCOL_MM2:
        // The record changes before the view of the address offset setting is built, so the page
        // gets that view as it stands under the new protocol value. The search stops at the first
        // match.
        Settings::getInstance()->setDigitalProtocolMm2(intOf(setting, "intValue") != 0);
        for (IWebObject* obj : objectstorage.objects->elements) {
            if (dynamic_cast<SettingsView*>(obj) != nullptr &&
                intOf(obj, "settingSubtype") == SETTING_SUBTYPE_OFFSET_MM_ADDR_DETECT) {
                Json::Value view;
                obj->view(view, parameter::VIEW_TYPE_FULL, nullptr);
                sendToWebsocket__(view);
                break;
            }
        }
        break;
    case SETTING_SUBTYPE_UPDATE_SOURCE:
        for (IWebObject* obj : objectstorage.objects->elements) {
            if (dynamic_cast<SettingsView*>(obj) == nullptr ||
                intOf(obj, "settingSubtype") != SETTING_SUBTYPE_UPDATE_FILENAME) {
                continue;
            }
            SettingsView* fileName = dynamic_cast<SettingsView*>(obj);
            // The stored value is first made different from "none", so the request that follows is
            // a real change even if "none" was stored already.
            fileName->setPar("stringValue", "dummy");
            valueOf(obj, "stringValue")->request("none");
            poll.requests.insert(idOf(obj));
            LOGGER("updatefilename updated", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            // Separate from the setting's own deployment, this message empties the list of file
            // names on the page at once.
            Json::Value page;
            page["id"] = "s8";
            page["target"] = "system";
            page["parameter"]["updateFileName"]["values"] = "";
            sendToWebsocket__(page);
            break;
        }
        break;
    case SETTING_SUBTYPE_SHOW_PLUGS:
        executeReloadWebBrowser__();
        break;
    case SETTING_SUBTYPE_SIGNAL_FADE_ENABLED:
        Settings::getInstance()->setSignalFadeEnabled(intOf(setting, "intValue") != 0);
        sendSettingsViews__({SETTING_SUBTYPE_SIGNAL_FADE_IN, SETTING_SUBTYPE_SIGNAL_FADE_OUT,
                             SETTING_SUBTYPE_SIGNAL_FADE_WAIT});
        break;
    case SETTING_SUBTYPE_CURRENT_LIMITING_SETTINGS_VISIBLE:
        // As with the signal fade, the flag goes into the record first and the dependent views are
        // sent afterwards, so they are built with the new visibility in force.
        Settings::getInstance()->setCurrentLimitingSettingsVisible(intOf(setting, "intValue") != 0);
        sendSettingsViews__({SETTING_SUBTYPE_DC_PWM_FREQUENCY, SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M,
                             SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H, SETTING_SUBTYPE_OVERCURRENT_DELAY_LIMIT,
                             SETTING_SUBTYPE_OVERCURRENT_DELAY_STOP_HBRIDGE});
        break;
    default:
        break;
    }
}

// A track type without a row keeps the values that depend on it: only the
// fixed values and, with pure digital operation or a middle rail, what they
// decide are requested.
void WebManager::requestTrackTypeDefaults__(IWebObject* setting, int settingSubtype, RequestPoll& poll)
{
    LOGGER("SETTING_SUBTYPE: TRACKTYPE, PURE_DIGITAL, MIDDLE_RAIL", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    Settings* record = Settings::getInstance();
    // The setting being changed supplies its own value, the other two come from the record, which
    // this method does not update for them. If the middle rail is switched on, own is 1, while
    // track type and pure digital are read from the record.
    int own = intOf(setting, "intValue");
    int trackType = settingSubtype == SETTING_SUBTYPE_TRACKTYPE ? own : static_cast<int>(record->getTrackType());
    bool pureDigital = settingSubtype == SETTING_SUBTYPE_PURE_DIGITAL ? own != 0 : record->isPureDigital();
    bool middleRail = settingSubtype == SETTING_SUBTYPE_MIDDLE_RAIL ? own != 0 : record->isMiddleRail();

    // Maps a setting subtype to the value to request for it. A subtype that is not entered here or
    // below keeps its present value.
    std::map<int, int> values = {{SETTING_SUBTYPE_DC_PWM_FREQUENCY, DC_PWM_FREQUENCY},
                                 {SETTING_SUBTYPE_OVERCURRENT_DELAY_LIMIT, OVERCURRENT_DELAY},
                                 {SETTING_SUBTYPE_OVERCURRENT_DELAY_STOP_HBRIDGE, OVERCURRENT_DELAY},
                                 {SETTING_SUBTYPE_CURRENT_LIMITING_SETTINGS_VISIBLE, 0}};
    if (trackType >= TRACK_TYPE_Z && trackType <= TRACK_TYPE_G) {
        // The range check keeps the index inside the table: type 1 reads row 0 and type 7 reads
        // row 6. A new track type needs both a row and a wider range.
        const TrackTypeDefaults& row = TRACK_TYPE_DEFAULTS[trackType - TRACK_TYPE_Z];
        bool large = trackType >= TRACK_TYPE_H0;
        // For type G the row says 22, which pure digital operation turns into 19, while the
        // accessory voltage stays at 16. In the same way a middle rail raises its minimum PWM from
        // 190 to 275.
        int voltage = large && pureDigital ? PURE_DIGITAL_VOLTAGE : row.voltage;
        values[SETTING_SUBTYPE_VOLTAGE] = voltage;
        values[SETTING_SUBTYPE_ACCESSORY_VOLTAGE] = row.accessoryVoltage;
        values[SETTING_SUBTYPE_MINPWM] = large && middleRail ? MIDDLE_RAIL_MIN_PWM : row.minPwm;
        values[SETTING_SUBTYPE_OCC_DIGI_TH] = row.occupancyThreshold;
        values[SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M] = row.limitBrickM;
        values[SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H] = row.limitBrickH;
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "voltage: %d", voltage);
    }
    // Has to follow the table lookup, since it overwrites the row's limits: type Z goes from 250
    // and 1500 to 1200 and 5200. It also applies to a track type without a row.
    if (pureDigital || middleRail) {
        values[SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_M] = DIGITAL_LIMIT_BRICK_M;
        values[SETTING_SUBTYPE_OVERCURRENT_LIMIT_BRICK_H] = DIGITAL_LIMIT_BRICK_H;
    }
    // Agrees with the 0 entered in the map for this setting. The record is changed now because the
    // view sent in the loop below is built before that setting gets its own turn in the poll.
    record->setCurrentLimitingSettingsVisible(false);

    for (IWebObject* obj : objectstorage.objects->elements) {
        if (dynamic_cast<SettingsView*>(obj) == nullptr) {
            continue;
        }
        int subtype = intOf(obj, "settingSubtype");
        std::map<int, int>::const_iterator value = values.find(subtype);
        if (value == values.end()) {
            continue;
        }
        // The visibility setting takes a bool request and its view goes out immediately; the other
        // settings wait for their deployment.
        if (subtype == SETTING_SUBTYPE_CURRENT_LIMITING_SETTINGS_VISIBLE) {
            parameter::IProp* prop = valueOf(obj, "intValue");
            if (prop != nullptr) {
                prop->request(false);
            }
            Json::Value view;
            obj->view(view, parameter::VIEW_TYPE_FULL, nullptr);
            sendToWebsocket__(view);
        } else {
            requestInt(obj, "intValue", value->second);
        }
        // The settings come back through followUpSetting__, but none of the subtypes in the map
        // leads to this method again, so the chain ends there. Adding one of the three triggering
        // subtypes to the map would break that.
        poll.requests.insert(idOf(obj));
    }
}

// Hands one message to the matching settings in turn and sends it once after the loop, even if
// nothing matched.
void WebManager::sendSettingsViews__(const std::set<int>& subtypes)
{
    Json::Value message;
    for (IWebObject* obj : objectstorage.objects->elements) {
        if (dynamic_cast<SettingsView*>(obj) != nullptr && subtypes.count(intOf(obj, "settingSubtype")) != 0) {
            obj->view(message, parameter::VIEW_TYPE_FULL, nullptr);
        }
    }
    sendToWebsocket__(message);
}

} // namespace railroadcontrol
} // namespace norvane
