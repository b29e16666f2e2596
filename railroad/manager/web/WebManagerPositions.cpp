#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/targets.h"
#include "tools/CLogger.h"
#include "trackplan/elements/TrackplanElementType.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

const auto intOf = WebObjectValues::intOf;

// The requested value of a parameter (the current one when none is pending).
int requestedInt(IWebObject* obj, const char* name)
{
    parameter::IProp* value = WebObjectValues::valueOf(obj, name);
    return value != nullptr ? value->ReqAsInt() : 0;
}

std::string targetText(IWebObject* obj)
{
    return lookupOrEmpty(target_type_view_strings,
                         lookupOrEmpty(object_target_map, static_cast<object_types_t>(WebObjectValues::typeOf(obj))));
}

} // namespace

// One track element per cell and layer: the element that was there first
// gives way to the one a browser puts there.
void WebManager::checkCoordsAndDeleteOldTplElement__(IWebObject* element, ElementCells& cells)
{
    if (element == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "nullptr");
        return;
    }
    int type = WebObjectValues::typeOf(element);
    int id = WebObjectValues::idOf(element);
    if (type != OBJECT_TYPE_TRACKPLANELEMENT) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Obj:%d ist kein TrackplanElement, sondern Typ:%d", id, type);
        return;
    }
    int x = requestedInt(element, "x1");
    int y = requestedInt(element, "y1");
    int layer = requestedInt(element, "layer");
    IWebObject* other = cells.first(*objectstorage.objects, x, y, layer, id);
    if (other == nullptr) {
        return;
    }
    int otherId = WebObjectValues::idOf(other);
    CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                    "Doppeltes Element bei: x1:%d y1:%d layer:%d. Lösche ID:%d", x, y, layer, otherId);
    Json::Value removal;
    removal["target"] = "plan";
    removal["id"] = otherId;
    removal["action"] = "remove";
    sendToWebsocket__(removal);
    // The store deletes the first element it finds by that id.
    cells.drop(objectstorage.objects->findObject(otherId, OBJECT_TYPE_TRACKPLANELEMENT));
    requestRemove(other);
}

// The item an element named before goes; the one it names now is shown
// without its notification. The new "itemID" itself is deployed with the
// other requests of the poll.
void WebManager::processWebRequestItemIDChange__(IWebObject* obj)
{
    int type = WebObjectValues::typeOf(obj);
    bool element =
        type == OBJECT_TYPE_TRACKPLANMICROELEMENT ||
        (type == OBJECT_TYPE_TRACKPLANELEMENT && intOf(obj, "subtype") != TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION);
    parameter::IProp* itemId = WebObjectValues::valueOf(obj, "itemID");
    if (!element || itemId == nullptr || !itemId->requested()) {
        return;
    }
    int oldId = itemId->asInt();
    int newId = itemId->ReqAsInt();
    Json::Value reply(Json::arrayValue);
    if (oldId != 0) {
        IWebObject* oldItem = findById__(oldId);
        if (oldItem == obj) {
            // Stored data that names the element as its own item: the
            // element is not removed under its own request.
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                            "Obj %d nennt sich selbst als itemID", oldId);
        } else if (oldItem != nullptr) {
            LOGGER("I have to remove something", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            Json::Value removal;
            removal["action"] = "remove";
            removal["id"] = oldId;
            removal["target"] = targetText(oldItem);
            removal["notification"] = false;
            reply.append(removal);
            requestRemove(oldItem);
        } else {
            LOGGER("no item found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    }
    if (newId != 0) {
        IWebObject* newItem = findById__(newId);
        if (newItem != nullptr) {
            parameter::IProp* notification = WebObjectValues::valueOf(newItem, "notification");
            if (notification != nullptr) {
                notification->set(0);
            }
            Json::Value view;
            newItem->view(view, parameter::VIEW_TYPE_UPDATE, nullptr);
            reply.append(view);
        }
    }
    Json::Value own;
    own["id"] = WebObjectValues::idOf(obj);
    own["target"] = targetText(obj);
    own["notification"] = false;
    reply.append(own);
    LOGGER(reply.toStyledString(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    sendToWebsocket__(reply);
}

} // namespace railroadcontrol
} // namespace norvane
