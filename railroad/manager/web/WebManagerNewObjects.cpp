/*
 * Handles new objects in both directions: those a browser asks for and those other managers send.
 * A request becomes a temporary object that is checked for a place, remembered in sessions__ under
 * a key made from its values, passed on by requestNew and then deleted. Arriving objects go
 * through processNew_, which holds them back during start-up or links them to related objects and
 * shows them to the browsers. The last methods build the items that drive track and micro
 * elements.
 */
#include <string>

#include "parameter/ValueConversion.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/trackplan/TrackplanEditingTables.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "tools/CLogger.h"
#include "tools/ClockSource.h"
#include "tools/TextTools.h"
#include "trackplan/elements/TrackplanElementType.h"
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// The state of the turnout that a track element's item starts with.
const int NEW_TURNOUT_STATE = 3;

// The type text of a request for a new object; a number gives its decimal
// text, anything else the empty text.
std::string typeText(const Json::Value& request)
{
    const Json::Value& type = WebRequest::member(request, "type");
    if (type.isString()) {
        return type.asString();
    }
    // JsonCpp also counts a real with a whole value as integral, so 3.0 gives "3". Numbers too
    // large for a signed 64-bit integer take the unsigned route, and bools are ruled out so that
    // true does not become a number.
    if (type.isIntegral() && !type.isBool()) {
        return type.isInt64() ? std::to_string(type.asInt64()) : std::to_string(type.asUInt64());
    }
    if (!request.isObject() || !request.isMember("type")) {
        LOGGER("type not given", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    } else {
        LOGGER("type can not be recognized", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        LOGGER(tools::TextTools::escaped(type.toStyledString()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    }
    return std::string();
}

// "parameter"."type"."value" as text; empty when there is none.
std::string subtypeText(const Json::Value& request)
{
    const Json::Value& value = WebRequest::member(WebRequest::parameter(request, "type"), "value");
    if (value.isString()) {
        return value.asString();
    }
    // Unlike in typeText, a number beyond the signed 64-bit range gives the empty text.
    return value.isInt64() && !value.isBool() ? std::to_string(value.asInt64()) : std::string();
}

} // namespace

// The browser's object is made here only to be sent: the responsible
// manager creates it and sends it back with its id. A session names the
// browser that waits for its element; a second request for the same track
// element before the first comes back is refused.
void WebManager::askResponsibleForNewObject__(Json::Value& request, ElementCells& cells)
{
    std::string target = WebRequest::text(request, "target", "");
    std::string type = typeText(request);
    std::string subtype = subtypeText(request);
    object_types_t objectType =
        getObjectType__(lookupOrEmpty(target_type_unview_strings, target), type, subtype);
    LOGGER(static_cast<int>(objectType), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // The object belongs to this method: once it exists, each way out has to delete it.
    IWebObject* obj = objectstorage.objectFactory->getObject(static_cast<uint8_t>(objectType));
    if (obj == nullptr) {
        return;
    }
    obj->unview(request);
    // Checked before a session is entered, so a request without a valid place leaves nothing
    // behind in sessions__.
    if (!placedByRequest__(obj, request)) {
        delete obj;
        return;
    }
    // The browser's values are change requests until now; they have to be accepted before
    // sessionKey__ reads subtype and coordinates from the object.
    obj->acceptChange();
    std::string session = WebRequest::text(request, "session", "");
    bool pending = false;
    if (!session.empty()) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "session: %s",
               tools::TextTools::escaped(session).c_str());
        // Stale entries go first, or a request that was never answered would keep blocking its key
        // after its lifetime.
        dropExpiredSessions__();
        uint64_t expires = tools::ClockSource::getInstance()->microseconds() + SESSION_LIFETIME_US;
        if (objectType == OBJECT_TYPE_TRACKPLANELEMENT) {
            session_key_t key = sessionKey__(obj);
            if (sessions__.count(key) != 0) {
                // The array holds two messages: the first ties the id "toRemove1" to the session,
                // the second, without the session, removes that id. append copies entry, so
                // changing it afterwards leaves the first message intact.
                Json::Value refusal(Json::arrayValue);
                Json::Value entry;
                entry["target"] = "plan";
                entry["id"] = "toRemove1";
                entry["session"] = session;
                refusal.append(entry);
                entry.removeMember("session");
                entry["action"] = "remove";
                refusal.append(entry);
                sendToWebsocket__(refusal);
                delete obj;
                return;
            }
            sessions__[key] = pending_session_t{session, expires};
            pending = true;
            checkCoordsAndDeleteOldTplElement__(obj, cells);
        } else if (objectType == OBJECT_TYPE_TRACKPLANMICROELEMENT) {
            // Micro elements are not refused: a repeated request under the same key overwrites the
            // waiting session and its expiry time.
            sessions__[sessionKey__(obj)] = pending_session_t{session, expires};
            pending = true;
        }
    } else if (objectType == OBJECT_TYPE_MEASURE) {
        measurementAdded__ = true;
    }
    // A non-zero result means the request did not go out, so no answer will clear the session.
    // Without the erase, the next request for the same track element would be refused until the
    // entry expires.
    if (requestNew(obj) != 0 && pending) {
        LOGGER("NEW not sent: session dropped", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        sessions__.erase(sessionKey__(obj));
    }
    delete obj;
}

// Tells whether an element has a usable position: x1, y1 and layer must each exist on the object
// and have a request value that converts to the property's type. The first failure ends the check
// with a warning. Other object types need no place and pass.
bool WebManager::placedByRequest__(IWebObject* element, const Json::Value& request)
{
    int type = WebObjectValues::typeOf(element);
    if (type != OBJECT_TYPE_TRACKPLANELEMENT && type != OBJECT_TYPE_TRACKPLANMICROELEMENT) {
        return true;
    }
    // Read as the view reads them: a value equal to the default is no
    // change request, yet a place all the same.
    for (const char* name : {"x1", "y1", "layer"}) {
        parameter::IProp* place = WebObjectValues::valueOf(element, name);
        Json::Value read;
        if (place == nullptr || !BrowserValues::inTypeOf(place, WebRequest::parameter(request, name), read)) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                            "new element of type %d refused: no valid \"x1\", \"y1\" and \"layer\"",
                                            type);
            return false;
        }
    }
    return true;
}

// Builds the key under which an element waits in sessions__. A track element of subtype 4 at x 5,
// y 7 on layer 1 gives its type, then 4, 5, 7, 1, 0, 0; a micro element fills the last two places
// from its second point, with 0 for a missing coordinate. These values must not change between
// entering and erasing a session.
WebManager::session_key_t WebManager::sessionKey__(IWebObject* element)
{
    int type = WebObjectValues::typeOf(element);
    session_key_t key = {type,
                         WebObjectValues::intOf(element, "subtype"),
                         WebObjectValues::intOf(element, "x1"),
                         WebObjectValues::intOf(element, "y1"),
                         WebObjectValues::intOf(element, "layer"),
                         0,
                         0};
    if (type == OBJECT_TYPE_TRACKPLANMICROELEMENT) {
        parameter::IProp* x2 = WebObjectValues::valueOf(element, "x2");
        parameter::IProp* y2 = WebObjectValues::valueOf(element, "y2");
        key[5] = x2 != nullptr ? static_cast<int>(MicroElementView::microCoordinate(x2->asDouble())) : 0;
        key[6] = y2 != nullptr ? static_cast<int>(MicroElementView::microCoordinate(y2->asDouble())) : 0;
    }
    return key;
}

// Removes entries whose expiry time has been reached, the exact microsecond included. Erasing
// invalidates the iterator of that entry, so the loop goes on with the one that erase returns.
void WebManager::dropExpiredSessions__()
{
    uint64_t now = tools::ClockSource::getInstance()->microseconds();
    for (std::map<session_key_t, pending_session_t>::iterator entry = sessions__.begin();
         entry != sessions__.end();) {
        if (entry->second.expires <= now) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "session %s given up",
                   tools::TextTools::escaped(entry->second.session).c_str());
            entry = sessions__.erase(entry);
        } else {
            ++entry;
        }
    }
}

// Objects that other managers send on their own arrive here the first time.
// During start-up they wait for the initial state; after it every browser
// gets their full view.
int WebManager::processNew_(IWebObject* obj)
{
    // The result is 0 except for a track plan, which gives -1; an object put aside during start-up
    // also counts as 0. On each path the object's notifications are used up at the end.
    int result = 0;
    obj->acceptChange();
    int type = WebObjectValues::typeOf(obj);
    // The container type is tested before the object type, so a catalogue entry does not reach the
    // switch, even if it is a locomotive.
    if (obj->containerType() == parameter::CONTAINER_TYPE_CATALOGUE) {
        viewTexts__.clear();
        result = 0;
    } else if (type == OBJECT_TYPE_TRACKPLAN) {
        result = -1;
    } else if (state__ != WEB_MANAGER_STATE_PROCESS_UNPROCESSED && state__ != WEB_MANAGER_STATE_RUN) {
        // The pointer itself is stored, so the object must stay alive until the waiting list is
        // worked through.
        unprocessedObjects_[UNPROCESSED_NEW].push_back(obj);
    } else {
        // Bumpers get their micro elements, and micro elements are linked, in the running state
        // alone; while stored objects are worked through, both steps are left out.
        bool running = state__ == WEB_MANAGER_STATE_RUN;
        switch (type) {
        case OBJECT_TYPE_LOCOMOTIVE:
        case OBJECT_TYPE_WAGGON:
        case OBJECT_TYPE_TRAIN:
            arrivedLocsAndTrains__(obj);
            break;
        case OBJECT_TYPE_TRACKPLANELEMENT:
            if (running && WebObjectValues::intOf(obj, "subtype") == TRACKPLAN_ELEMENT_TYPE_BUMPER) {
                newBumperCreateMicroElements__(obj);
            }
            somethingChangedOnTrackplan__ = true;
            break;
        case OBJECT_TYPE_TRACKPLANMICROELEMENT:
            if (running) {
                linkMicroElementToTrackElement__(obj);
            }
            somethingChangedOnTrackplan__ = true;
            break;
        case OBJECT_TYPE_PLUG: {
            trackplan::PlugView* plug = dynamic_cast<trackplan::PlugView*>(obj);
            // The id is the key in plugViewer__, so a plug without one gets no viewer, and one
            // arriving under a known id replaces the earlier viewer.
            if (plug != nullptr && obj->id() != nullptr) {
                plugViewer__[WebObjectValues::idOf(obj)] = trackplan::PlugViewer(plug, websocket__, &objectstorage);
            }
            break;
        }
        case OBJECT_TYPE_SETTINGS:
            obj->managerInterpreter();
            break;
        case OBJECT_TYPE_CALIBRATION:
            LOGGER("calibration received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            break;
        default:
            break;
        }
        updateView__(obj, parameter::VIEW_TYPE_FULL);
        if (type == OBJECT_TYPE_TRAIN) {
            renewTrainListsOfBlocks__();
        }
    }
    while (obj->hasNotifications()) {
        obj->setNextActionProcessed();
    }
    return result;
}

// The trains that an arriving locomotive, waggon or train concerns are
// shown and passed on; a train's data also go to the base manager.
void WebManager::arrivedLocsAndTrains__(IWebObject* obj)
{
    for (IWebObject* changed : connectLocsAndTrains__(obj)) {
        changed->acceptChange();
        updateView__(changed, parameter::VIEW_TYPE_FULL);
        int changedType = WebObjectValues::typeOf(changed);
        // A type without a responsible manager is still shown, but not sent to one.
        responsible_map_t::const_iterator owner = responsibles.find(static_cast<uint8_t>(changedType));
        if (owner != responsibles.end()) {
            sendUpdate(addresstable_.get(owner->second), changed);
        }
        if (changedType == OBJECT_TYPE_TRAIN) {
            sendUpdate(addresstable_.get(MANAGER_TYPE_BASE), changed);
        }
    }
}

// A micro element that belongs to a track element (a bumper's delimiter or
// signal) is entered in that element.
void WebManager::linkMicroElementToTrackElement__(IWebObject* microElement)
{
    int elementId = WebObjectValues::intOf(microElement, "connElem");
    // An id of 0 or below means the micro element belongs to no track element.
    if (elementId <= 0) {
        return;
    }
    IWebObject* element = findById__(elementId);
    if (element == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Objekt:%d nicht zu finden",
                                        elementId);
        return;
    }
    int subtype = WebObjectValues::intOf(microElement, "subtype");
    int id = WebObjectValues::idOf(microElement);
    // Isolators and sensors share connDelimME, so a later one overwrites an earlier one. Other
    // subtypes change neither field, yet the element is still accepted and sent.
    if (subtype == trackplan::MICRO_ELEMENT_ISOLATOR || subtype == trackplan::MICRO_ELEMENT_SENSOR) {
        WebObjectValues::set(element, "connDelimME", id);
    } else if (subtype == trackplan::MICRO_ELEMENT_SIGNAL) {
        WebObjectValues::set(element, "connSigME", id);
    }
    element->acceptChange();
    responsible_map_t::const_iterator owner =
        responsibles.find(static_cast<uint8_t>(WebObjectValues::typeOf(element)));
    if (owner != responsibles.end()) {
        sendUpdate(addresstable_.get(owner->second), element);
    }
}

// The item that drives what an element shows; the caller owns it.
IWebObject* WebManager::generateNewItem__(IWebObject* element)
{
    // Null comes back for a missing element, for other object types and when no item can be made,
    // so callers have to test the result.
    if (element == nullptr) {
        CLogger::getInstance()->error("nullpointer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return nullptr;
    }
    switch (WebObjectValues::typeOf(element)) {
    case OBJECT_TYPE_TRACKPLANELEMENT:
        return generateNewTurnout__(element);
    case OBJECT_TYPE_TRACKPLANMICROELEMENT:
        return generateNewMicroElementItem__(element);
    default:
        return nullptr;
    }
}

// Builds the turnout for a track element, whatever its subtype. elementID points back at the
// element, so the element needs its id by then; the method itself neither sends nor stores the
// item.
IWebObject* WebManager::generateNewTurnout__(IWebObject* element)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    IWebObject* item = objectstorage.objectFactory->getObject(OBJECT_TYPE_TURNOUT);
    if (item == nullptr) {
        return nullptr;
    }
    WebObjectValues::set(item, "subtype", WebObjectValues::intOf(element, "subtype"));
    WebObjectValues::set(item, "elementID", WebObjectValues::idOf(element));
    WebObjectValues::set(item, "state", NEW_TURNOUT_STATE);
    item->acceptChange();
    return item;
}

// Builds the item for a micro element. Its subtype picks the object type through a table, with
// values outside the range from isolator to sensor looked up as 0; no item is made if the table
// gives OBJECT_TYPE_UNKNOWN.
IWebObject* WebManager::generateNewMicroElementItem__(IWebObject* microElement)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    int subtype = WebObjectValues::intOf(microElement, "subtype");
    if (subtype < trackplan::MICRO_ELEMENT_ISOLATOR || subtype > trackplan::MICRO_ELEMENT_SENSOR) {
        subtype = 0;
    }
    object_types_t itemType = lookupOrEmpty(microElementTypeToObjectTypeMap, subtype);
    if (itemType == OBJECT_TYPE_UNKNOWN) {
        return nullptr;
    }
    IWebObject* item = objectstorage.objectFactory->getObject(static_cast<uint8_t>(itemType));
    if (item == nullptr) {
        return nullptr;
    }
    // The item's subtype comes from symbolID, not from the micro element's subtype; a missing
    // symbolID reaches leadingInt as null. A power supply keeps the subtype it was created with.
    if (itemType != OBJECT_TYPE_POWERSUPPLY) {
        parameter::IProp* symbol = WebObjectValues::valueOf(microElement, "symbolID");
        int itemSubtype = parameter::ValueConversion::leadingInt(symbol != nullptr ? symbol->asChar() : nullptr);
        LOGGER(itemSubtype, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        WebObjectValues::set(item, "subtype", itemSubtype);
    }
    WebObjectValues::set(item, "elementID", WebObjectValues::idOf(microElement));
    item->acceptChange();
    return item;
}

} // namespace railroadcontrol
} // namespace norvane
