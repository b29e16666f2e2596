/*
 * Handles what a web edit entails besides the edited values themselves. beforeChange__ works on
 * the raw request and may take parameters out of it, while afterChange__ looks at what the object
 * now has requested, so the two belong on either side of the request being applied. Further
 * objects that change along the way are entered in the RequestPoll, commands go to the base
 * manager and replies go to the page. Much of the code keeps a ring of links consistent: a plug
 * names an element in connectedItem, the element names an item in itemID, and the item names the
 * plug in plugID.
 */
#include <cstdlib>
#include <string>

#include "parameter/Parameterisable.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TrainView.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {

using parameter::Parameterisable;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;

namespace {

const auto valueOf = WebObjectValues::valueOf;
const auto intOf = WebObjectValues::intOf;
const auto requestedPar = WebObjectValues::requested;

// Serves both as the id of the notification on the page and as its key in openNotifications__, so
// the two have to stay the same.
const char* const EMERGENCY_NOTIFICATION = "emergencyNoti";

// A decimal text read as a number; anything else reads 0.
int decimalOrZero(const Json::Value& value)
{
    int number = 0;
    // The text "3" and the number 3 both give 3; null, true and 3.5 give 0. The isInt test matters
    // because JsonCpp's asInt throws on values it cannot convert.
    if (value.isString() && WebRequest::asInt(value, number)) {
        return number;
    }
    if (value.isInt()) {
        return value.asInt();
    }
    return 0;
}

// A plug that is purely a digital power supply is excepted, so the code below treats it like a
// plug with a single item.
bool multiComponent(IWebObject* plug)
{
    return trackplan::PlugView::isMultiComponent(plug) && !trackplan::PlugView::isObjPureDigitalPowerSupplyPV(plug);
}

} // namespace

// Has to run before the object takes the request: the block branch may remove a parameter that
// must not reach the block, and the train branch hands the request on for changing.
void WebManager::beforeChange__(IWebObject* obj, int type, int id, Json::Value& request)
{
    switch (type) {
    case OBJECT_TYPE_TRACKPLANELEMENT:
        LOGGER("somethingChangedOnTrackplan__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        somethingChangedOnTrackplan__ = true;
        break;
    case OBJECT_TYPE_TRACKPLANMICROELEMENT:
        // Accessories on the plan are switched in operation, not edited.
        if (intOf(obj, "subtype") != trackplan::MICRO_ELEMENT_ACCESSORY) {
            LOGGER("somethingChangedOnTrackplan__", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            somethingChangedOnTrackplan__ = true;
        }
        // Called for accessories as well, unlike the flag above; it returns at once unless the
        // request reports a removed overcurrent.
        clearOvercurrent__(obj, id, request);
        break;
    case OBJECT_TYPE_BLOCK:
        placeTrainByUser__(request);
        break;
    case OBJECT_TYPE_TRAIN:
        prepareTrainChange__(obj, request);
        break;
    case OBJECT_TYPE_PLUG:
        plugInVirtually__(obj, id, request);
        break;
    default:
        break;
    }
}

// Runs once the object holds its requested values and passes their consequences on to linked
// objects. What changes alongside is entered in the poll, otherwise it would stay requested
// without being deployed.
void WebManager::afterChange__(IWebObject* obj, int type, int id, const Json::Value& request,
                               const std::string& action, RequestPoll& poll)
{
    // Only a name the item took reaches its plug.
    if (type == OBJECT_TYPE_TURNOUT || type == OBJECT_TYPE_SIGNAL || type == OBJECT_TYPE_ACCESSORY ||
        type == OBJECT_TYPE_POWERSUPPLY) {
        IWebObject* plug = syncObjNameWithPlugView__(obj, request);
        if (plug != nullptr) {
            poll.requests.insert(WebObjectValues::idOf(plug));
        }
    }
    switch (type) {
    case OBJECT_TYPE_TURNOUT:
        // Another turnout kind has other states: the page forgets the old ones.
        if (requestedPar(obj, "subtype")) {
            Json::Value reset;
            reset["target"] = "items";
            reset["id"] = WebRequest::member(request, "id");
            // A null value in place of the list clears the states; the id is copied from the
            // request just as the page sent it.
            reset["parameter"]["state"]["values"] = Json::Value();
            LOGGER(WebRequest::logged(reset, {}), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            sendToWebsocket__(reset);
        }
        checkAndActSameStateSelectedByUser__(obj, request);
        break;
    case OBJECT_TYPE_SIGNAL:
    case OBJECT_TYPE_ACCESSORY:
        checkAndActSameStateSelectedByUser__(obj, request);
        break;
    case OBJECT_TYPE_TRACKPLANELEMENT: {
        ElementCells cells;
        checkCoordsAndDeleteOldTplElement__(obj, cells);
        break;
    }
    case OBJECT_TYPE_TRAIN:
        finishTrainChange__(obj, id);
        break;
    case OBJECT_TYPE_PLUG:
        // The action is passed on because the notifications about an unconnected plug are raised
        // only for "save".
        connectPlugItem__(obj, id, action, poll);
        break;
    default:
        break;
    }
}

// Tells the base manager that an overload is resolved, finding the plug by way of the micro
// element's itemID and that item's plugID. A break anywhere in this chain only leaves the command
// out; the page is answered regardless.
void WebManager::clearOvercurrent__(IWebObject* microElement, int id, const Json::Value& request)
{
    // The mere presence of the parameter counts, its value is not read.
    if (WebRequest::parameter(request, "overcurrentRemoved").isNull()) {
        return;
    }
    if (valueOf(microElement, "itemID") != nullptr) {
        IWebObject* item = findById__(intOf(microElement, "itemID"));
        IWebObject* plug =
            item != nullptr && valueOf(item, "plugID") != nullptr ? findById__(intOf(item, "plugID")) : nullptr;
        if (plug != nullptr) {
            sendAction_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_BRICK_OVERLOAD_RESOLVED,
                        WebObjectValues::idOf(plug));
        }
    }
    // The reply ends the notification, drops the form field for the overcurrent and carries the
    // element's full view, all in one message.
    Json::Value cleared;
    cleared["id"] = id;
    cleared["target"] = "plan";
    cleared["notification"] = false;
    Parameterisable::viewRemoveFormParameter(cleared, "overcurrentRemoved");
    microElement->view(cleared, parameter::VIEW_TYPE_FULL, nullptr);
    sendToWebsocket__(cleared);
}

// A train the user puts on a block: a refused placement does not reach the
// block.
void WebManager::placeTrainByUser__(Json::Value& request)
{
    LOGGER("blockInfo received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    const Json::Value& itemId = WebRequest::parameter(request, "itemID");
    if (itemId.isNull()) {
        return;
    }
    LOGGER(WebRequest::logged(WebRequest::member(request, "parameter"), {}), LOG_LEVEL_BASIC, __FILE__, __LINE__,
           __func__);
    int trainId = 0;
    // An unreadable value, or an id of 0 or less, leaves the request untouched, so the block still
    // receives the itemID. The same goes for an id that belongs to no train.
    if (!WebRequest::asInt(WebRequest::member(itemId, "value"), trainId) || trainId <= 0) {
        return;
    }
    TrainView* train = dynamic_cast<TrainView*>(findById__(trainId));
    if (train == nullptr) {
        return;
    }
    if (checkTrainPlaceOnBlockByUser__(train)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "next Isolator id for train %d is set to 0", trainId);
        // Once the placement is accepted, the train starts without a next isolator. The change is
        // set directly and then sent to the manager registered for trains; if none is registered,
        // it stays local.
        train->setPar("nextIsolatorId", 0);
        responsible_map_t::const_iterator owner = responsibles.find(static_cast<uint8_t>(OBJECT_TYPE_TRAIN));
        if (owner != responsibles.end()) {
            sendUpdate(addresstable_.get(owner->second), train);
        }
    } else {
        // Only the itemID is taken out, so other parameters in the same request still reach the
        // block. Treat itemId as gone from here on, since it can refer to the member being
        // removed.
        request["parameter"].removeMember("itemID");
        CLogger::getInstance()->warning("Parameter itemID aus root entfernt", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                                        __func__);
    }
}

void WebManager::prepareTrainChange__(IWebObject* train, Json::Value& request)
{
    TrainView* view = dynamic_cast<TrainView*>(train);
    if (view != nullptr) {
        // Gets the request by pointer and may change it, which is why getAddress is looked up only
        // afterwards: a reference taken earlier might not survive the change.
        unviewTrainMembers__(&request, view);
    }
    const Json::Value& getAddress = WebRequest::parameter(request, "getAddress");
    if (getAddress.isNull()) {
        return;
    }
    LOGGER("getAddress received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    const Json::Value& value = WebRequest::member(getAddress, "value");
    // Only the text "1" asks for an address; the number 1 or true has no effect.
    if (value.isString() && value.asString() == "1") {
        LOGGER("getAddress is 1", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        sendAction_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_ASK_DIGITAL_ADDRESS,
                    WebObjectValues::idOf(train));
    }
}

// A connector box chosen for a brick's plug, or a terminal block chosen on a
// connector box, is plugged in by the base manager as if it were real.
void WebManager::plugInVirtually__(IWebObject* plug, int id, const Json::Value& request)
{
    LOGGER("plug received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    // Name and subSubtype may be missing, in which case the log shows empty text. Both are escaped
    // because they can hold text typed by a user.
    parameter::IProp* name = valueOf(plug, "name");
    parameter::IProp* subSubtype = valueOf(plug, "subSubtype");
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
           "   PlugView: name: %s, itemNumber: %d, itemType: %d, itemSubtype: %d, subtype: %d, subSubtype: %s, id: %d",
           tools::TextTools::escaped(name != nullptr ? name->asChar() : "").c_str(), intOf(plug, "itemNumber"),
           intOf(plug, "itemType"), intOf(plug, "itemSubtype"), intOf(plug, "subtype"),
           tools::TextTools::escaped(subSubtype != nullptr ? subSubtype->asChar() : "").c_str(), id);
    // The module the plug sits on decides which step applies: on a brick a box can be chosen, on a
    // box a terminal block. For other modules nothing follows but the log entry.
    int module = intOf(plug, "itemSubtype");
    if (module == trackplan::ITEM_SUBTYPE_BRICK_NIM_E || module == trackplan::ITEM_SUBTYPE_BRICK_NIM_F) {
        const Json::Value& subtype = WebRequest::parameter(request, "subtype");
        if (subtype.isNull()) {
            return;
        }
        int plugType = decimalOrZero(WebRequest::member(subtype, "value"));
        if (plugType == trackplan::PLUG_TYPE_CON_PAV || plugType == trackplan::PLUG_TYPE_CON_BAV ||
            plugType == trackplan::PLUG_TYPE_CON_CAV) {
            LOGGER("CON erhalten, PlugView für BOX erzeugen", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            Json::Value content;
            content["id"] = id;
            // Carries the distance from the first plug type over to the item subtypes: the PAV
            // plug type adds 0, and one lying a step above it adds 1. The three CON values
            // therefore have to be spaced alike in both enums.
            content["itemSubtype"] = trackplan::ITEM_SUBTYPE_CON_PAV + (plugType - trackplan::PLUG_TYPE_CON_PAV);
            sendActionCmdContent_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_CON, content);
        }
    } else if (module == trackplan::ITEM_SUBTYPE_CON_PAV || module == trackplan::ITEM_SUBTYPE_CON_BAV ||
               module == trackplan::ITEM_SUBTYPE_CON_CAV) {
        const Json::Value& block = WebRequest::parameter(request, "terminalBlock");
        if (block.isNull()) {
            return;
        }
        int terminalBlock = decimalOrZero(WebRequest::member(block, "value"));
        // 0 stands for no choice as well as for an unreadable value, and neither leads to a
        // command.
        if (terminalBlock != 0) {
            LOGGER("Channel von CON erhalten, passende BRIDGE erzeugen", LOG_LEVEL_BASIC, __FILE__, __LINE__,
                   __func__);
            Json::Value content;
            content["id"] = id;
            content["terminalBlock"] = terminalBlock;
            sendActionCmdContent_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_VIRTUAL_PLUGIN_BRIDGE, content);
        }
    }
}

// A train turns only at standstill; the emergency stop is a command, never
// a value of the train.
void WebManager::finishTrainChange__(IWebObject* train, int id)
{
    TrainView* view = dynamic_cast<TrainView*>(train);
    parameter::IProp* direction = valueOf(train, "direction");
    // The view can ask for a change of direction on the brick alone, without a request on the
    // direction property. Both cases have to pass the standstill check below.
    bool brickOnly = view != nullptr && view->hasToChangeDirOnBrickOnly();
    if (direction != nullptr && (direction->requested() || brickOnly)) {
        if (direction->asInt() != 0) {
            parameter::IProp* speed = valueOf(train, "speed");
            // Above 0 the request is withdrawn and the user is told why. At speed 0, or for a
            // train without a speed property, the change goes through.
            if (speed != nullptr && speed->asDouble() > 0) {
                direction->refuseChange();
                direction->deployChange();
                CLogger::getInstance()->warning("speed > 0: direction change not allowed", LOG_LEVEL_BASIC, __FILE__,
                                                __LINE__, __func__);
                sendNotificationMsgTextString__("Umkehren nur im Stehen möglich",
                                                NOTIFICATION_ID_ERROR_DIRECTION_CHANGE_WHILE_MOVING,
                                                WEB_NOTIFICATION_TYPE_INFO, true);
            } else if (brickOnly) {
                LOGGER("NUR Fahrtrichtungswechsel ausführen!!!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                // Needed only for the brick-only case; an ordinary change of direction stays
                // requested on the train and is not sent from here.
                sendAction_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_TRAIN_CHANGE_DIR_BRICK_ONLY, id);
            }
        }
    }
    // The flag is cleared after a refusal too, otherwise the next edit of this train would be
    // taken for a brick-only change again. brickOnly is true only if view is set, so view needs no
    // further test here.
    if (brickOnly) {
        view->resetChangeDirOnBrickOnly();
    }
    parameter::IProp* stop = valueOf(train, "emergencyStop");
    if (stop == nullptr || !stop->requested()) {
        return;
    }
    // Refused before looking at emergencyStop__, so the request does not stay on the train even
    // when a stop is already active.
    stop->refuseChange();
    // While a stop is active, further requests bring neither a second notification nor a second
    // command.
    if (emergencyStop__) {
        return;
    }
    Json::Value notification;
    notification["id"] = EMERGENCY_NOTIFICATION;
    notification["target"] = "notifications";
    notification["parameter"]["label"]["value"] = "NOTHALT AKTIVIERT";
    notification["type"] = WEB_NOTIFICATION_TYPE_EMERGENCY_STOP;
    sendToWebsocket__(notification);
    // Kept under its id in addition to being sent, so the open notification is known on this side
    // and not just on the page that received it.
    openNotifications__[EMERGENCY_NOTIFICATION] = notification;
    sendAction_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_EMERGENCY_STOP, 1);
    emergencyStop__ = true;
}

// Moves a plug from its old element to the new one and then checks whether it is connected. The
// old item is released first, then the new link is made, and only then are the notifications
// decided, because plugConnected__ follows the links as they stand by that point.
void WebManager::connectPlugItem__(IWebObject* plug, int plugId, const std::string& action, RequestPoll& poll)
{
    if (requestedPar(plug, "connectedItem")) {
        parameter::IProp* connected = valueOf(plug, "connectedItem");
        // asInt still gives the old element here, while linkPlugToElement__ reads the new one with
        // ReqAsInt. This works only as long as the request has not been deployed.
        int oldId = connected->asInt();
        // With a multi component plug the former item keeps its plugID when another element is
        // chosen, since such a plug can serve several items.
        if (oldId > 0 && !multiComponent(plug)) {
            IWebObject* element = findById__(oldId);
            if (element != nullptr && valueOf(element, "itemID") != nullptr && intOf(element, "itemID") != 0) {
                LOGGER("itemID != 0", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                IWebObject* item = findById__(intOf(element, "itemID"));
                if (item != nullptr && valueOf(item, "plugID") != nullptr) {
                    // The old item no longer names this plug. It goes into the poll so that the
                    // released link is deployed along with the rest.
                    dynamic_cast<Parameterisable*>(item)->setPar("plugID", 0);
                    poll.requests.insert(WebObjectValues::idOf(item));
                }
            }
        }
        linkPlugToElement__(plug, plugId, poll);
    }
    // Asked even if connectedItem did not change, so that edited output settings of a plug that is
    // already linked still reach its item.
    if (plugConnected__(plug, poll)) {
        return;
    }
    LOGGER("no connected element, or multiItem", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "connectedItem: %d", intOf(plug, "connectedItem"));
    // From here on it is only about telling the user, which is limited to saving a bridge plug
    // whose notification property is set.
    parameter::IProp* notification = valueOf(plug, "notification");
    if (notification == nullptr || !notification->asBool() || intOf(plug, "itemType") != trackplan::ITEM_TYPE_BRIDGE ||
        action != "save") {
        return;
    }
    if (!multiComponent(plug)) {
        sendNotification__(WEB_ERROR_CODE_CONFIGURED_PLUG_NOT_CONNECTED,
                           NOTIFICATION_ID_ERROR_CONFIGURED_PLUG_NOT_CONNECTED, WEB_NOTIFICATION_TYPE_ERROR, false);
    } else if (intOf(plug, "subtype") != trackplan::PLUG_TYPE_DIGITALBUS) {
        // A missing element is reported before a missing slot, so one save brings at most one of
        // these. A power supply may go without a slot, and a multi component plug for a digital
        // bus gets no notification.
        if (intOf(plug, "connectedItem") == 0) {
            sendNotification__(WEB_MESSAGE_CODE_CONFIGURED_MULTIITEM_PLUG_NOT_CONNECTED,
                               NOTIFICATION_ID_INFO_CONFIGURED_MULTIITEM_PLUG_NOT_CONNECTED,
                               WEB_NOTIFICATION_TYPE_INFO, false);
        } else if (intOf(plug, "sensorSlot") == 0 && intOf(plug, "subtype") != trackplan::PLUG_TYPE_POWERSUPPLY) {
            sendNotification__(WEB_ERROR_CODE_CONFIGURED_MULTIITEM_NO_SLOT_SELECTED,
                               NOTIFICATION_ID_ERROR_CONFIGURED_MULTIITEM_NO_SLOT_SELECTED,
                               WEB_NOTIFICATION_TYPE_ERROR, false);
        }
    }
}

// The element the plug now drives: its item takes the plug's id and name,
// or a new item is made for it.
void WebManager::linkPlugToElement__(IWebObject* plug, int plugId, RequestPoll& poll)
{
    IWebObject* element = findById__(valueOf(plug, "connectedItem")->ReqAsInt());
    if (element == nullptr) {
        return;
    }
    LOGGER("item to connect found", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    parameter::IProp* elementItem = valueOf(element, "itemID");
    if (elementItem == nullptr) {
        LOGGER("something went wrong: element has no itemID!!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    // Read once up front, since it names an existing item as well as a new one.
    const std::string plugName = plug->name();
    int itemId = elementItem->asInt();
    if (itemId != 0) {
        LOGGER("itemID != 0", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        IWebObject* item = findById__(itemId);
        if (item == nullptr) {
            // The element points to an item that is gone. Its link is requested back to 0, and
            // setting itemId to 0 as well lets the code below make a new item in the same pass.
            elementItem->request(0);
            poll.requests.insert(WebObjectValues::idOf(element));
            itemId = 0;
        } else if (valueOf(item, "plugID") == nullptr) {
            // itemId stays as it is, so no second item is made for an element that already has
            // one.
            LOGGER("something went wrong: item has no plugID", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        } else {
            if (valueOf(item, "name") != nullptr) {
                valueOf(item, "name")->request(plugName.c_str());
            }
            if (multiComponent(plug) && valueOf(item, "channel") != nullptr && valueOf(plug, "sensorSlot") != nullptr) {
                LOGGER("slot set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
                // Channels lie one above the slot: slot 1 becomes channel 2.
                int channel = intOf(plug, "sensorSlot") + 1;
                valueOf(item, "channel")->request(channel);
                LOGGER(channel, LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            } else {
                Parameterisable::copyRelevantParameters(item, plug, false, false);
            }
            // Together with the element's itemID this closes the ring from plug to element to item
            // and back. It is a request, so it takes effect only through the poll.
            valueOf(item, "plugID")->request(plugId);
            poll.requests.insert(itemId);
        }
    }
    // A non-zero id means the element has an item, whether or not it could be linked. What follows
    // is for an element without one.
    if (itemId != 0) {
        return;
    }
    LOGGER("itemID == 0", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    int elementType = WebObjectValues::typeOf(element);
    if (elementType != OBJECT_TYPE_TRACKPLANELEMENT && elementType != OBJECT_TYPE_TRACKPLANMICROELEMENT) {
        LOGGER("error: wrong object type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    IWebObject* item = generateNewItem__(element);
    if (item == nullptr) {
        return;
    }
    Parameterisable* newItem = dynamic_cast<Parameterisable*>(item);
    // Values are set directly on the new item instead of being requested, so that requestNew
    // receives it complete.
    newItem->setPar("plugID", plugId);
    bool dropped = false;
    if (multiComponent(plug) && valueOf(item, "channel") != nullptr && valueOf(plug, "sensorSlot") != nullptr) {
        int slot = intOf(plug, "sensorSlot");
        bool powerSupply = WebObjectValues::typeOf(item) == OBJECT_TYPE_POWERSUPPLY;
        // Without a slot there is no channel to assign, so no item is made. A power supply is
        // exempt: slot 0 gives it channel 1.
        if (slot < 1 && !powerSupply) {
            dropped = true;
        } else {
            LOGGER("slot set", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            newItem->setPar("channel", slot + 1);
            if (powerSupply) {
                Parameterisable::copyPar(plug, item, "terminalLoop", false, false);
                Parameterisable::copyPar(plug, item, "invert", false, false);
            }
            // For a plug named "A" with slot 2, a turnout becomes "A 2" and a power supply "A 3";
            // the channel is 3 in both cases.
            std::string name = plugName + " " + std::to_string(powerSupply ? slot + 1 : slot);
            newItem->setPar("name", name);
            LOGGER(tools::TextTools::escaped(name), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    } else {
        Parameterisable::copyRelevantParameters(plug, item, false, false);
        newItem->setPar("name", plugName);
    }
    if (!dropped) {
        requestNew(item);
    }
    // The object is owned here and freed whether or not it was requested, so requestNew must not
    // hold on to the pointer.
    delete item;
}

// A plug that now drives an item passes its output settings on to it, and
// the notifications about an unconnected plug go away.
bool WebManager::plugConnected__(IWebObject* plug, RequestPoll& poll)
{
    // Without a pending request there is nothing to pass on. The caller then goes on to its checks
    // for the notifications.
    if (!plug->requested()) {
        return false;
    }
    if (intOf(plug, "connectedItem") != 0 && !multiComponent(plug)) {
        IWebObject* element = findById__(intOf(plug, "connectedItem"));
        if (element == nullptr || valueOf(element, "itemID") == nullptr) {
            LOGGER("no element", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            // True although nothing was copied: the plug does name an element, and that keeps the
            // caller from reporting it as unconnected. A missing item below is treated the same
            // way.
            return true;
        }
        IWebObject* item = findById__(intOf(element, "itemID"));
        if (item == nullptr) {
            LOGGER("no item", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            return true;
        }
        LOGGER("updating object...", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        Parameterisable::copyRelevantParameters(plug, item, true, true);
        // The item joins the poll only if the copying left it with a request, so an edit that
        // changes none of the shared settings does not deploy it.
        if (item->requested()) {
            LOGGER("new object requested", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
            poll.requests.insert(WebObjectValues::idOf(item));
        }
        closePlugNotifications__();
        return true;
    }
    // The second way to count as connected is by another plug instead of an element, which applies
    // to this one kind of bridge and only while connectedPlug is not 0.
    parameter::IProp* connectedPlug = valueOf(plug, "connectedPlug");
    if (connectedPlug == nullptr || connectedPlug->asInt() == 0 ||
        intOf(plug, "itemSubtype") != trackplan::ITEM_SUBTYPE_BRIDGE_GOX) {
        return false;
    }
    parameter::IProp* subSubtype = valueOf(plug, "subSubtype");
    std::string text = subSubtype != nullptr ? subSubtype->asChar() : "";
    int number = 0;
    // subSubtype is kept as text. What cannot be read as a number is logged and taken as 0, so the
    // plug then counts as not connected.
    if (!WebRequest::asInt(Json::Value(text), number)) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "string \"subSubtype\" '%s' nicht in int wandelbar",
                                        tools::TextTools::escaped(text).c_str());
        number = 0;
    }
    // Only the value 2 counts as connected here; with "1", for instance, the caller goes on and
    // may notify the user.
    if (number != 2) {
        return false;
    }
    closePlugNotifications__();
    return true;
}

// Closes the three notifications connectPlugItem__ can raise, without checking which of them is
// open. One added there needs its counterpart here, or it would stay on the page after the plug is
// connected.
void WebManager::closePlugNotifications__()
{
    sendCloseNotification__(NOTIFICATION_ID_INFO_CONFIGURED_MULTIITEM_PLUG_NOT_CONNECTED);
    sendCloseNotification__(NOTIFICATION_ID_ERROR_CONFIGURED_MULTIITEM_NO_SLOT_SELECTED);
    sendCloseNotification__(NOTIFICATION_ID_ERROR_CONFIGURED_PLUG_NOT_CONNECTED);
}

} // namespace railroadcontrol
} // namespace norvane
