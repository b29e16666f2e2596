#include <memory>
#include <string>

#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "tools/CLogger.h"
#include "trackplan/elements/TrackplanElementType.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

// A bumper's micro elements, removed in this order.
const char* const BUMPER_MICRO_ELEMENTS[] = {"connDelimME", "connSigME"};

const char* const LAYER_NOT_EMPTY = "Die Ebene kann nicht gelöscht werden, weil sie Elemente enthält";

// The page that shows objects of the type; the plan for a type no page lists.
std::string targetTextOf(int type)
{
    return lookupOrEmpty(target_type_view_strings,
                         lookupOrEmpty(object_target_map, static_cast<object_types_t>(type)));
}

Json::Value removal(int id, int type)
{
    Json::Value message;
    message["action"] = "remove";
    message["id"] = id;
    message["target"] = targetTextOf(type);
    return message;
}

} // namespace

// What belongs to the object goes first: its item, a bumper's micro
// elements, a layer transition's twin, a plug's links. A layer that still
// holds objects stays.
bool WebManager::processWebRequestRemove__(IWebObject* obj)
{
    int type = WebObjectValues::typeOf(obj);
    if (obj->getPar("itemID") != nullptr) {
        if (type == OBJECT_TYPE_TRACKPLANELEMENT) {
            somethingChangedOnTrackplan__ = true;
            // A layer transition's "itemID" names the layer of its twin, no
            // item: the twin is released.
            if (WebObjectValues::intOf(obj, "subtype") != TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION) {
                removeItemOf__(obj);
            } else if (WebObjectValues::intOf(obj, "itemID") > 0) {
                disconnectLayerTransition__(WebObjectValues::intOf(obj, "itemID"), WebObjectValues::intOf(obj, "x1"),
                                            WebObjectValues::intOf(obj, "y1"));
            }
            removeBumperMicroElements__(obj);
        } else if (type == OBJECT_TYPE_TRACKPLANMICROELEMENT) {
            somethingChangedOnTrackplan__ = true;
            removeItemOf__(obj);
        }
    } else if (type == OBJECT_TYPE_PLUG) {
        releasePlug__(obj);
    } else if (type == OBJECT_TYPE_LAYER && layerHoldsObjects__(obj)) {
        return false;
    }
    requestRemove(obj);
    return true;
}

void WebManager::removeItemOf__(IWebObject* element)
{
    int itemId = WebObjectValues::intOf(element, "itemID");
    IWebObject* item = itemId != 0 ? findById__(itemId) : nullptr;
    // An element that names itself goes once, as the object asked for.
    if (item == nullptr || item == element) {
        return;
    }
    sendToWebsocket__(removal(itemId, WebObjectValues::typeOf(item)));
    requestRemove(item);
}

void WebManager::removeBumperMicroElements__(IWebObject* bumper)
{
    for (const char* name : BUMPER_MICRO_ELEMENTS) {
        int id = WebObjectValues::intOf(bumper, name);
        if (id <= 0) {
            continue;
        }
        IWebObject* microElement = findById__(id);
        if (microElement == bumper) {
            continue;
        }
        if (microElement != nullptr) {
            requestRemove(microElement);
        } else {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Remove Obj:%d not found",
                                            id);
        }
    }
}

// Every object connected to the plug is let go and passed on; the plug's
// dialog goes with the plug.
void WebManager::releasePlug__(IWebObject* plug)
{
    int plugId = WebObjectValues::idOf(plug);
    for (IWebObject* obj : objectstorage.objects->elements) {
        parameter::IProp* link = WebObjectValues::valueOf(obj, "plugID");
        if (link == nullptr || link->asInt() != plugId) {
            continue;
        }
        link->set(0);
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        responsible_map_t::const_iterator owner = responsibles.find(static_cast<uint8_t>(WebObjectValues::typeOf(obj)));
        if (owner != responsibles.end()) {
            sendUpdate(addresstable_.get(owner->second), obj);
        }
    }
}

bool WebManager::layerHoldsObjects__(IWebObject* layer)
{
    LOGGER("es muss kontrolliert werden, dass die Ebene keine Elemente enthält", LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __func__);
    int layerId = WebObjectValues::idOf(layer);
    for (IWebObject* obj : objectstorage.objects->elements) {
        parameter::IProp* onLayer = WebObjectValues::valueOf(obj, "layer");
        if (onLayer != nullptr && onLayer->asInt() == layerId) {
            LOGGER("layer not empty", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            sendNotificationMsgTextString__(LAYER_NOT_EMPTY, NOTIFICATION_ID_CAN_NOT_REMOVE_LAYER_NOT_EMPTY,
                                            WEB_NOTIFICATION_TYPE_INFO, true);
            return true;
        }
    }
    return false;
}

// Another manager removed the object: the browsers drop it, the managers
// that may still hold a copy hear of it (the database manager removes its
// row; a block has none) and the own copy goes.
int WebManager::processRemoveRequest_(IMessage* msg)
{
    std::unique_ptr<ICommand> cmd(msg->cmd());
    const Json::Value& content = *cmd->content();
    const Json::Value& idMember = content.isObject() ? content["id"] : Json::Value::nullSingleton();
    int id = idMember.isInt() ? idMember.asInt() : 0;
    // Looked up as the removal of the store finds it: by id and type.
    IWebObject* obj = id != 0 ? objectstorage.objects->findObject(id, cmd->subject()) : nullptr;
    if (obj == nullptr) {
        return 0;
    }
    LOGGER(id, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    int type = WebObjectValues::typeOf(obj);
    sendToWebsocket__(removal(id, type));
    passRemoveOn_(cmd.get(), msg->sender());
    removeObject_(cmd.get());
    return 0;
}

void WebManager::removing_(IWebObject* obj)
{
    if (WebObjectValues::typeOf(obj) == OBJECT_TYPE_PLUG) {
        plugViewer__.erase(WebObjectValues::idOf(obj));
    }
}

// The trains a browser offers for the block are cleared.
bool WebManager::askToRemoveTrainsFromNotification__(IWebObject* obj)
{
    if (obj == nullptr) {
        return false;
    }
    Json::Value message;
    message["id"] = WebObjectValues::intOf(obj, "id");
    message["target"] = targetTextOf(WebObjectValues::typeOf(obj));
    message["parameter"]["itemID"]["values"] = Json::Value();
    sendToWebsocket__(message);
    return true;
}

} // namespace railroadcontrol
} // namespace norvane
