/*
 * Keeps a plug and the item connected to it in step when the user changes one of them, with the
 * item's "plugID" as the link. A name travels from the item to its plug, a state chosen on a plug
 * travels to the item, and switching an accessory off sets both. Changes that must reach a manager
 * go through updateAndDeployIWebObject__, while sendChangesToGuiAndDeploy__ informs the browsers
 * alone.
 */
#include <string>

#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {

using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

const auto intOf = WebObjectValues::intOf;
const auto valueOf = WebObjectValues::valueOf;
const auto idOf = WebObjectValues::idOf;

const int ACCESSORY_STATE_OFF = 6;

// The "plugID" of an item of the class its type stands for; 0 for an object
// of another class, with a warning.
template <class View>
int plugIdAs(IWebObject* obj, const char* className)
{
    if (dynamic_cast<View*>(obj) == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "IWebObject %d ist kein %s",
                                        idOf(obj), className);
        return 0;
    }
    return intOf(obj, "plugID");
}

// True when the item is of the class that a plug of this type drives.
bool drivenBy(int plugType, IWebObject* item)
{
    switch (plugType) {
    case trackplan::PLUG_TYPE_TURNOUT:
        return dynamic_cast<TurnoutView*>(item) != nullptr;
    case trackplan::PLUG_TYPE_SIGNAL:
        return dynamic_cast<SignalView*>(item) != nullptr;
    case trackplan::PLUG_TYPE_ACCESSORY:
        return dynamic_cast<AccessoryView*>(item) != nullptr;
    // A plug of another type has no item class here, so syncStatePlugAndRelatedView__ forwards its
    // state on the plug itself.
    default:
        return false;
    }
}

} // namespace

// A name typed for an item becomes its plug's name when the plug drives
// that item alone (or is a power-supply plug in pure digital operation),
// once the item has taken it.
IWebObject* WebManager::syncObjNameWithPlugView__(IWebObject* obj, const Json::Value& request)
{
    if (obj == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "obj ist nullptr!");
        return nullptr;
    }
    const Json::Value& name = WebRequest::parameter(request, "name");
    if (name.isNull()) {
        return nullptr;
    }
    int plugId = 0;
    switch (WebObjectValues::typeOf(obj)) {
    case OBJECT_TYPE_TURNOUT:
        plugId = plugIdAs<TurnoutView>(obj, "TurnoutView");
        break;
    case OBJECT_TYPE_SIGNAL:
        plugId = plugIdAs<SignalView>(obj, "SignalView");
        break;
    case OBJECT_TYPE_ACCESSORY:
        plugId = plugIdAs<AccessoryView>(obj, "AccessoryView");
        break;
    case OBJECT_TYPE_POWERSUPPLY:
        plugId = plugIdAs<PowerSupplyView>(obj, "PowerSupplyView");
        break;
    default:
        break;
    }
    // 0 stands for a type without a case above, for an object of the wrong class and for an item
    // whose "plugID" is 0; in each case there is no plug to rename.
    if (plugId == 0) {
        return nullptr;
    }
    PlugView* plug = dynamic_cast<PlugView*>(findById__(plugId));
    if (plug == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "IWebObject %d ist kein PlugView", plugId);
        return nullptr;
    }
    // A plug shared by several items keeps its own name, since one item's name would be wrong for
    // the others.
    if (plug->multiItem() && !PlugView::isObjPureDigitalPowerSupplyPV(plug)) {
        return nullptr;
    }
    const Json::Value& text = WebRequest::member(name, "value");
    parameter::IPar* itemName = obj->getPar("name");
    // The tests run in this order because asString may throw on an object or array, and itemName
    // must exist before it is asked. If "Main" was typed but the item now requests "Main 2", the
    // plug keeps its name.
    if (!text.isString() || text.asString().empty() || itemName == nullptr || !itemName->requested() ||
        text.asString() != itemName->getP("value")->ReqAsChar()) {
        return nullptr;
    }
    plug->setPar("name", text.asString());
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "Name \"%s\" des Obj %d bei plug %d gesetzt",
           tools::TextTools::escaped(text.asString()).c_str(), idOf(obj), plugId);
    // The plug has its new name but has not been sent to anyone; that is left to the caller, who
    // gets nullptr when nothing was changed.
    return plug;
}

// Choosing the state an item already has makes the brick apply it again.
void WebManager::checkAndActSameStateSelectedByUser__(IWebObject* obj, const Json::Value& request)
{
    // If the item has a requested "state", the choice differs from the old one and takes the
    // normal way. A request that does not mention "state" is no choice at all.
    if (WebObjectValues::requested(obj, "state") || WebRequest::parameter(request, "state").isNull()) {
        return;
    }
    parameter::IProp* plugId = valueOf(obj, "plugID");
    if (plugId == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Bei Obj:%d kein Parameter \"plugID\" vorhanden", idOf(obj));
        return;
    }
    if (plugId->asInt() > 0) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
               "plugID:%d : Für Obj %d denselben Zustand nochmals schalten", plugId->asInt(), idOf(obj));
        // The plug's id comes first and the item's second, so item 40 on plug 12 gives {12, 40}.
        sendAction_(MANAGER_TYPE_BASE, INTERNAL_NOTIFICATION_ACTION_RESEND_PLUG_STATE_TO_BRICK,
                    std::vector<int>{plugId->asInt(), idOf(obj)});
    }
}

// A state chosen on a plug goes to its item, which its manager then
// switches; the plug itself is only shown. A plug whose item cannot take
// the state is forwarded as it is, so the choice is not lost.
void WebManager::syncStatePlugAndRelatedView__(IWebObject* plug)
{
    PlugView* plugView = dynamic_cast<PlugView*>(plug);
    if (plugView == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "übergebener PlugView ist nullptr");
        return;
    }
    int plugId = idOf(plug);
    parameter::IProp* state = valueOf(plug, "state");
    if (state == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "PlugView %d hat keinen Parameter \"state\"", plugId);
        updateAndDeployIWebObject__(plug);
        return;
    }
    IWebObject* item = nullptr;
    // The first object with this plug's id in "plugID" is taken. The null test comes first so that
    // an object without that parameter is never compared.
    for (IWebObject* candidate : objectstorage.objects->elements) {
        if (valueOf(candidate, "plugID") != nullptr && intOf(candidate, "plugID") == plugId) {
            item = candidate;
            break;
        }
    }
    if (item == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "Für PlugView %d ist kein verknüpfter View zu finden", plugId);
        updateAndDeployIWebObject__(plug);
        return;
    }
    if (!drivenBy(plugView->getSubtype(), item)) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "gefundener Accessory-/Signal-/Turnout-View %d für Plug %d nicht änderbar",
                                      idOf(item), plugId);
        updateAndDeployIWebObject__(plug);
        return;
    }
    // drivenBy has already confirmed the item's class. The cast result is used directly, which
    // relies on each class accepted there also being a ConDigiExtension.
    dynamic_cast<ConDigiExtension*>(item)->setPar("state", state->asInt());
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "state Plug %d wird über View %d geändert.", plugId,
           idOf(item));
    // The plug goes to the browsers alone and the item also to its manager, so the switching is
    // requested once, through the item.
    sendChangesToGuiAndDeploy__(plug);
    updateAndDeployIWebObject__(item);
}

// The plan manager switched an accessory off: it and its plug show it.
void WebManager::setAccesssoryAndPlugStateOff__(IWebObject* obj)
{
    // The cast gives null for a null object as well as for one of another class, so one test
    // covers both.
    AccessoryView* accessory = dynamic_cast<AccessoryView*>(obj);
    if (accessory == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "übergebenes IWebObject ist nullptr oder kein AccessoryView");
        return;
    }
    accessory->setPar("state", ACCESSORY_STATE_OFF);
    // The accessory is sent before its plug is looked up, so it is shown as off even when no plug
    // can be found.
    updateAndDeployIWebObject__(obj);
    int accessoryId = idOf(obj);
    parameter::IProp* plugId = valueOf(obj, "plugID");
    if (plugId == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "AccessoryView %d hat keinen Parameter \"plugID\"", accessoryId);
        return;
    }
    PlugView* plug = dynamic_cast<PlugView*>(findById__(plugId->asInt()));
    if (plug == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "Für AccessoryView %d mit plugID %d ist kein PlugView zu finden", accessoryId,
                                      plugId->asInt());
        return;
    }
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
           "state == 6 (Off) bei PlugView %d verknüpft mit AccessoryView %d", plugId->asInt(), accessoryId);
    plug->setPar("state", ACCESSORY_STATE_OFF);
    // The manager has already been told through the accessory, so the plug's new state goes to the
    // browsers alone.
    sendChangesToGuiAndDeploy__(plug);
}

} // namespace railroadcontrol
} // namespace norvane
