/*
 * Takes the frames browsers send over the websocket, sorts them into removals, new objects, closed
 * notifications and changes, and hands each to the matching handler. receiveWebMessages__ drives
 * one poll: handleFrame__ parses, logs, trims and dispatches a frame, and the handlers leave new
 * values pending on the stored objects. The RequestPoll passed along gathers the ids to deploy and
 * the flags for a reanalysis and a page reload, which are acted on after the last frame.
 * somethingChangedOnTrackplan__ outlives a poll: it is cleared here once a reanalysis has been
 * sent.
 */
#include <map>
#include <string>

#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/SettingsView.h"
#include "railroad/viewer/CVEditorViewer.h"
#include "system/interfaces/websocket/CWebsocket.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// The plan editor's switch of the initial state; no stored object has it.
const int EDIT_MODE_SWITCH_ID = 65;
const char* const EMERGENCY_NOTIFICATION = "emergencyNoti";
const char* const CV_EDITOR_PAGE = "s11";
// A connector plug's serial: the module's serial, without what follows.
const size_t MODULE_SERIAL_LENGTH = 16;

} // namespace

// Every frame a browser sent reaches the dispatch whole; what the frames
// changed goes out once, at the end of the poll, even when a close ended it.
void WebManager::receiveWebMessages__()
{
    RequestPoll poll;
    tools::ClockSource* clock = tools::ClockSource::getInstance();
    // Process-clock microseconds each browser's frames took in this poll:
    // past the bound the other browsers' frames come first.
    std::map<uint64_t, uint64_t> spent;
    // The frame count is bounded too, so a steady stream of small frames cannot keep the manager
    // in this loop.
    for (int frame = 0; frame < FRAMES_PER_TURN; ++frame) {
        // One byte is held back for the terminator handleFrame__ writes behind the frame: with a
        // buffer of 1024 bytes at most 1023 are asked for, and index 1023 is still inside.
        int length = websocket__->receive(tempBuf__.data(), static_cast<int>(tempBuf__.size() - 1));
        if (length <= 0) {
            break;
        }
        uint64_t sender = websocket__->lastSender();
        uint64_t start = clock->microseconds();
        bool goOn = handleFrame__(length, poll);
        // A sender's first frame creates its entry at 0, and later ones add to it. With a bound of
        // 5000, frames of 3000 and 2500 make 5500, so the sender is passed over after the second.
        uint64_t& used = spent[sender];
        used += clock->microseconds() - start;
        if (used >= BROWSER_MICROSECONDS_PER_POLL) {
            websocket__->passOver(sender);
        }
        // Tested after the time is booked, and left by break rather than return, so the steps
        // below the loop still run.
        if (!goOn) {
            break;
        }
    }
    // Reached however the loop ended, so that no browser stays passed over beyond this poll.
    websocket__->passOverEnds();
    // The pending values go out before the plan manager is told to reanalyse. A reset of the DC
    // directions relies on this order, as it files its isolator requests and asks for the
    // reanalysis in the same poll.
    deployRequests__(poll);
    if (poll.sendReanalyzeTrackplan) {
        // Leaving edit mode sets both flags; a reset of the DC directions asks for the reanalysis
        // alone and leaves the pages as they are.
        if (poll.reloadWebBrowser) {
            executeReloadWebBrowser__();
        }
        sendAction_(MANAGER_TYPE_PLAN, INTERNAL_NOTIFICATION_ACTION_TRACKPLAN_CHANGED, 0);
        somethingChangedOnTrackplan__ = false;
    }
}

// A frame that does not parse may hold a password: only its length is logged.
bool WebManager::handleFrame__(int length, RequestPoll& poll)
{
    // Needs length to be below the buffer's size, which the caller ensures by the size it passes
    // to receive.
    tempBuf__[static_cast<size_t>(length)] = '\0';
    Json::Value request;
    if (!WebRequest::parse(tempBuf__.data(), static_cast<size_t>(length), request)) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "Json string could not be parsed: frame of %d bytes dropped", length);
        // A frame that cannot be read does not end the poll; the next one is still taken.
        return true;
    }
    CLogger* logger = CLogger::getInstance();
    if (logger->getLogLevel() >= LOG_LEVEL_BASIC) {
        // Collecting the names walks the whole store, so it is done at most once per poll, and not
        // at all while the log level is below basic.
        if (!poll.secretSettingsRead) {
            poll.secretSettings = secretSettingNames__();
            poll.secretSettingsRead = true;
        }
        std::string line = WebRequest::logged(request, poll.secretSettings);
        if (logger->getLogLevel() < tools::LOG_LEVEL_DEBUG) {
            line = WebRequest::head(line, LOGGED_REQUEST_BYTES);
        }
        LOGGER(line, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    // Work per request stays bounded however big a frame the browser sends.
    size_t leftOut = WebRequest::limitMembers(request, MEMBERS_PER_REQUEST);
    // The log line was built before the members were limited, so it can show some that the
    // handlers no longer see.
    if (leftOut > 0) {
        logger->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                        "request with more than %zu members: %zu members left out", MEMBERS_PER_REQUEST, leftOut);
    }
    WebRequest::kind_t kind = WebRequest::kind(request);
    // Other requests may move or remove track elements.
    if (kind != WebRequest::KIND_NEW_OBJECT) {
        // Consecutive new objects share the cell lookup. For the sequence new, new, change, new,
        // the second request reuses what the first built up, while the fourth starts afresh.
        poll.elementCells.forget();
    }
    switch (kind) {
    case WebRequest::KIND_REMOVAL:
        processWebRequestRemoval__(request);
        return true;
    case WebRequest::KIND_NEW_OBJECT:
        processWebRequestNewObject__(request, poll.elementCells);
        return true;
    case WebRequest::KIND_CLOSE_NOTIFICATION:
        processWebRequestCloseNotification__(request);
        // Ends the poll: frames still waiting are left for a later call.
        return false;
    case WebRequest::KIND_CHANGE:
        processWebRequestChange__(request, poll);
        return true;
    }
    return true;
}

// Nothing is removed in demo mode. Otherwise the object's dependants go first, through
// processWebRequestRemove__, and the request is then sent back so that the browsers drop the
// object as well.
void WebManager::processWebRequestRemoval__(const Json::Value& request)
{
    if (Settings::getInstance()->getDemoEnabled()) {
        return;
    }
    int id = 0;
    IWebObject* obj = WebRequest::integerId(request, id) ? findById__(id) : nullptr;
    // Starts as true so that a request for an object the store does not have is still sent back,
    // and a page showing a stale object can drop it.
    bool removed = true;
    std::string conSerial;
    bool conPlug = false;
    if (obj == nullptr) {
        LOGGER("object not found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    } else {
        // The serial is read before the removal, because obj is not to be used after it. A serial
        // of 20 characters is cut to its first 16; a shorter one is kept whole.
        trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(obj);
        if (plug != nullptr && plug->getSubtype() == trackplan::PLUG_TYPE_CON) {
            conPlug = true;
            conSerial = plug->serialNumber().getAsStr().substr(0, MODULE_SERIAL_LENGTH);
        }
        removed = processWebRequestRemove__(obj);
    }
    if (conPlug) {
        Json::Value content;
        content["serial"] = conSerial;
        sendActionCmdContent_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRICK, content);
    }
    // False comes back for a layer that still holds objects. It stays in the store, so the
    // browsers must not be told to drop it.
    if (removed) {
        sendToWebsocket__(request);
    }
}

void WebManager::processWebRequestNewObject__(Json::Value& request, ElementCells& cells)
{
    LOGGER("NEW?", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // The page gives a measure's length in centimetres; it is kept in
    // millimetres.
    double length = 0.0;
    // All three conditions must hold; a length that cannot be read as a number passes on
    // unchanged.
    if (WebRequest::text(request, "target", "") == "plan" && WebRequest::text(request, "type", "") == "measure" &&
        WebRequest::asReal(WebRequest::parameter(request, "length"), length)) {
        // A length of 12.5 is passed on as 125.0.
        request["parameter"]["length"] = length * 10.0;
        LOGGER(WebRequest::logged(request, {}), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    askResponsibleForNewObject__(request, cells);
}

// The request goes back first so that the notification closes in the browsers too; then its key is
// forgotten. Erasing a key that is not open does nothing.
void WebManager::processWebRequestCloseNotification__(const Json::Value& request)
{
    sendToWebsocket__(request);
    std::string key = WebRequest::notificationKey(request);
    openNotifications__.erase(key);
    if (WebRequest::member(request, "id").isString() && key == EMERGENCY_NOTIFICATION) {
        LOGGER("nothalt ist aus", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        sendAction_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP, 0);
        emergencyStop__ = false;
    }
    LOGGER("send noti close back", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
}

// Settings, system and CV editor requests are handled first, as they need no integer id. The rest
// works on one stored object: the value is left pending by unview, the follow-up steps react to
// it, and the id is filed for deployment.
void WebManager::processWebRequestChange__(Json::Value& request, RequestPoll& poll)
{
    processWebRequestSettings__(request);
    if (WebRequest::text(request, "target", "") == "system") {
        processWebRequestSystem__(request, poll);
    }
    const Json::Value& page = WebRequest::member(request, "id");
    if (page.isString() && page.asString() == CV_EDITOR_PAGE) {
        cvEditor__->unview(request);
    }
    int id = 0;
    // Pages with a textual id end here; their work is done above.
    if (!WebRequest::integerId(request, id)) {
        return;
    }
    // The database gives the switch's id to a railroad object too, sooner
    // or later: only the switch carries "editMode".
    if (id == EDIT_MODE_SWITCH_ID && !WebRequest::parameter(request, "editMode").isNull()) {
        processWebRequestEditMode__(request, poll);
        return;
    }
    IWebObject* obj = findById__(id);
    if (obj == nullptr) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Object not in the storage : %d", id);
        // This point is reached without an "editMode" parameter, which processWebRequestEditMode__
        // takes as still editing, so it only logs.
        if (id == EDIT_MODE_SWITCH_ID) {
            processWebRequestEditMode__(request, poll);
        }
        return;
    }
    int type = WebObjectValues::typeOf(obj);
    // Has to run before unview, while the object does not yet hold this request's values.
    beforeChange__(obj, type, id, request);
    // Without turnouts the request is sent back as it came and is not applied to the object; the
    // steps after the branch still run.
    if (type == OBJECT_TYPE_TURNOUT && Settings::getInstance()->isNoTurnouts()) {
        sendToWebsocket__(request);
    } else {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "object requested vor unview: %d",
               obj->requested() ? 1 : 0);
        std::unordered_map<int, trackplan::PlugViewer>::iterator viewer = plugViewer__.find(id);
        // A plug whose viewer holds a plug takes the request through that viewer, since its dialog
        // shows more than the bare object. The type is checked as well as the id.
        if (type == OBJECT_TYPE_PLUG && viewer != plugViewer__.end() && viewer->second.hasPlug()) {
            viewer->second.unViewFromJson(request);
        } else {
            obj->unview(request);
        }
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "object requested nach unview: %d",
               obj->requested() ? 1 : 0);
    }
    // These steps need unview to have run: processWebRequestItemIDChange__, for one, acts on a
    // pending "itemID". If that goes from 12 to 15, item 12 is removed and item 15 is shown.
    afterChange__(obj, type, id, request, WebRequest::action(request), poll);
    processWebRequestLayerTransitionChange__(obj, poll);
    processWebRequestConChange__(obj, request);
    processWebRequestItemIDChange__(obj);
    // Asked last, so that requests the steps above made or withdrew are taken into account.
    if (obj->requested()) {
        LOGGER("requested", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        poll.requests.insert(id);
    }
}

void WebManager::processWebRequestEditMode__(const Json::Value& request, RequestPoll& poll)
{
    const Json::Value& editMode = WebRequest::parameter(request, "editMode");
    // Only an explicit false leaves edit mode; a missing value or one of another type counts as
    // still editing.
    bool editing = !editMode.isBool() || editMode.asBool();
    // Changes to the plan take precedence over an added measurement. Only flags are set here; the
    // reanalysis and the reload follow after the deployment in receiveWebMessages__, which also
    // clears somethingChangedOnTrackplan__.
    if (!editing && somethingChangedOnTrackplan__) {
        poll.sendReanalyzeTrackplan = true;
        poll.reloadWebBrowser = true;
    } else if (!editing && measurementAdded__) {
        sendAction_(MANAGER_TYPE_PLAN, INTERNAL_NOTIFICATION_ACTION_MEASUREMENT_ADDED, 0);
        measurementAdded__ = false;
    } else {
        LOGGER("nothing changed", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
}

std::set<std::string> WebManager::secretSettingNames__()
{
    std::set<std::string> names;
    for (IWebObject* obj : objectstorage.objects->elements) {
        // Other kinds of object may have a "name" too; just settings marked as passwords count.
        if (dynamic_cast<SettingsView*>(obj) == nullptr) {
            continue;
        }
        parameter::IProp* name = WebObjectValues::valueOf(obj, "name");
        if (name != nullptr && WebObjectValues::intOf(obj, "isPassword") != 0) {
            names.insert(name->asChar());
        }
    }
    return names;
}

// Ids are unique over all kinds of object: the store's index by id and type
// finds it under its kind without a walk through the store.
IWebObject* WebManager::findById__(int id)
{
    for (int type = OBJECT_TYPE_UNKNOWN; type < OBJECT_TYPE_TYPECOUNTS; ++type) {
        IWebObject* found = objectstorage.objects->findObject(id, type);
        if (found != nullptr) {
            return found;
        }
    }
    return nullptr;
}

// A target without a text gives OBJECT_TYPE_UNKNOWN whatever the type says. The type is escaped
// for the log because it is free text.
object_types_t WebManager::getObjectType__(target_type_t target, const std::string& type,
                                           const std::string& subtype) const
{
    (void)subtype;
    std::unordered_map<target_type_t, std::string>::const_iterator targetText = target_type_view_strings.find(target);
    object_types_t result =
        targetText != target_type_view_strings.end() ? objectTypeOfWebRequest(targetText->second, type)
                                                     : OBJECT_TYPE_UNKNOWN;
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "type %s: object type %d",
           tools::TextTools::escaped(type).c_str(), static_cast<int>(result));
    return result;
}

// A missing value is judged by the default. Text must match digit for digit: for a wanted 3, "3"
// fits but "03" does not. Other kinds of value are logged and never match.
bool WebManager::hasParameterWantedValue__(const Json::Value& parameter, const std::string& wantedParamName,
                                           int wantedParamValue, int defaultParamValue) const
{
    const Json::Value& value = WebRequest::member(WebRequest::member(parameter, wantedParamName.c_str()), "value");
    if (value.isNull()) {
        return defaultParamValue == wantedParamValue;
    }
    if (value.isString()) {
        return value.asString() == std::to_string(wantedParamValue);
    }
    if (value.isInt()) {
        return value.asInt() == wantedParamValue;
    }
    CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                    "Wert des Parameter \"%s\" ist kein string und kein int",
                                    tools::TextTools::escaped(wantedParamName).c_str());
    return false;
}

int WebManager::getParameterValueAsInt__(const Json::Value& parameter, const std::string& wantedParamName,
                                         int defaultParamValue) const
{
    const Json::Value& value = WebRequest::member(WebRequest::member(parameter, wantedParamName.c_str()), "value");
    if (value.isNull()) {
        return defaultParamValue;
    }
    int number = defaultParamValue;
    // A bool is turned down even if it converts, so true does not pass as 1; it is logged and the
    // default returned.
    if (WebRequest::asInt(value, number) && !value.isBool()) {
        return number;
    }
    if (value.isString()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Parameter \"%s\" '%s' nicht in int wandelbar",
                                        tools::TextTools::escaped(wantedParamName).c_str(),
                                        tools::TextTools::escaped(value.asString()).c_str());
    } else {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Wert des Parameter %s ist kein string und kein int",
                                        tools::TextTools::escaped(wantedParamName).c_str());
    }
    return defaultParamValue;
}

void WebManager::executeReloadWebBrowser__()
{
    LOGGER("Reload web page requested!!!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    Json::Value reload;
    reload["target"] = "locationReload";
    sendToWebsocket__(reload);
}

} // namespace railroadcontrol
} // namespace norvane
