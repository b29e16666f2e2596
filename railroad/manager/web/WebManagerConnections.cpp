/*
 * Runs the menu that connects a turnout element or a micro element to a plug, or gives it an item
 * without one. processWebRequestConChange__ derives the item's type from the element and takes one
 * branch per message, from the choice of connector to the confirm button. Between messages the
 * state lies in the temp values of the element's ConDigiExtension: readCurrentConnection__ fills
 * them from the existing item, the form is built from them, and confirmConnection__ makes the new
 * item from them rather than from the request. renewDigitalParameterTextField__ stands apart and
 * refreshes an item's own address fields.
 */
#include <climits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "parameter/Parameterisable.h"
#include "railroad/manager/web/WebManager.h"
#include "railroad/manager/web/WebObjectValues.h"
#include "railroad/manager/web/WebRequest.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/trackplan/TrackplanEditingTables.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/ElementView.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "railroad/railroadobjects/views/MicroElementView.h"
#include "railroad/railroadobjects/views/PlugTables.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SensorSwitchView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"
#include "trackplan/elements/TrackplanElementType.h"
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {

using parameter::Parameterisable;
using tools::CLogger;
using tools::LOG_LEVEL_BASIC;
using trackplan::PlugView;

namespace {

// These are function pointers, so each of the three names must stay without overloads in
// WebObjectValues; an overload would leave auto with no single type to take.
const auto intOf = WebObjectValues::intOf;
const auto valueOf = WebObjectValues::valueOf;
const auto idOf = WebObjectValues::idOf;

// The menu follows from the element: a micro element of the power or sensor kind gets its own
// menu, and the others, like the track elements, get the digital one.
enum connection_menu_t { MENU_DIGITAL = 0, MENU_POWER = 1, MENU_SENSOR = 2 };

// Values of the "connector" field. -1 equals none of the three choices, so a field that is read as
// -1 opens no form and sends nothing.
const int CONNECTOR_UNREAD = -1;
const int CONNECTOR_REMOVE = 0;
const int CONNECTOR_HARDWARE = 1;
const int CONNECTOR_MAN_SIM_VIRT = 2;

// Holds the rows of all three hardware menus together, so that they can be removed without knowing
// which menu was open.
const char* const HARDWARE_FIELDS[] = {"conPlugID",          "conDigitalProtocol", "conSingleOrGrpAddress",
                                       "conDigitalAddress",  "conDigitalSlot",     "conDigitalSingleAddrDirect",
                                       "con_OK_digital",     "conSensorSlot",      "con_OK_power",
                                       "con_OK_sensor"};
// confirmConnection__ takes the first of these that the request holds, so the order decides if
// there are several.
const char* const CONFIRM_BUTTONS[] = {"con_OK_power", "con_OK_sensor", "con_OK_digital"};

// The values a new item of a confirmed connection gets.
struct new_connection_t {
    std::string name;
    int plug = 0;
    int protocol = 0;
    int address = 1;
    int slot = 0;
    int channel = 0;
};

bool present(const Json::Value& parameter, const char* name)
{
    return !WebRequest::member(parameter, name).isNull();
}

// A button is a select with the single value 1, which is the value the confirming branches demand
// when it comes back.
void okButton(Json::Value& reply, const char* button, int index)
{
    FormRows::select(reply, button, 1, index);
    reply["parameter"][button]["values"]["1"] = "OK";
}

// The single address of output `slot` of decoder group `group`; held at the
// ends of the int range for groups that no decoder has.
int singleAddress(int group, int slot)
{
    // Groups count from 1 and slots from 0, with four outputs to a group: group 5, slot 2 gives (5
    // - 1) * 4 + 2 + 1 = 19. The sum is made in long long because a large group times 4 would
    // overflow an int.
    long long single = (static_cast<long long>(group) - 1) * 4 + slot + 1;
    return single > INT_MAX ? INT_MAX : single < INT_MIN ? INT_MIN : static_cast<int>(single);
}

// Only the plug of a suitable module takes the confirmed item.
bool plugSuitsButton(PlugView* plug, const std::string& button)
{
    // The power and sensor tests must match those by which offerConnectionDialog__ offers plugs,
    // or an offered plug would be refused on confirming. The digital button has no test here. The
    // plug must not be null.
    if (button == "con_OK_power") {
        return plug->getSubtype() == trackplan::PLUG_TYPE_POWERSUPPLY && plug->isBridgePEV();
    }
    if (button == "con_OK_sensor") {
        return plug->getSubtype() == trackplan::PLUG_TYPE_SENSOR;
    }
    return true;
}

} // namespace

// The connection menu of a turnout track element or of a micro element:
// offers plugs, slots and addresses, makes the item behind the element, or
// drops the connection. The element's own changes leave with the poll.
void WebManager::processWebRequestConChange__(IWebObject* obj, const Json::Value& request)
{
    int type = WebObjectValues::typeOf(obj);
    int subtype = intOf(obj, "subtype");
    bool trackElement =
        type == OBJECT_TYPE_TRACKPLANELEMENT && subtype != TRACKPLAN_ELEMENT_TYPE_LEVELTRANSITION;
    if (!trackElement && type != OBJECT_TYPE_TRACKPLANMICROELEMENT) {
        return;
    }
    int id = idOf(obj);
    // confirmConnection__ later uses itemID without a test of its own, so this check has to stay
    // ahead of it.
    if (valueOf(obj, "itemID") == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      "Kein Parameter itemID vorhanden!");
        return;
    }
    // A failed dynamic_cast gives null and the upcast keeps it null, so the one test below covers
    // both kinds of element. The helpers called later cast to ConDigiExtension again without a
    // test and rely on this one.
    ConDigiExtension* menuValues = trackElement ? static_cast<ConDigiExtension*>(dynamic_cast<ElementView*>(obj))
                                                : static_cast<ConDigiExtension*>(dynamic_cast<MicroElementView*>(obj));
    if (menuValues == nullptr) {
        CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                      trackElement ? "IWebObject %d, Typ %d nicht in ElementView wandelbar"
                                                   : "IWebObject %d, Typ %d nicht in MicroElementView wandelbar",
                                      id, type);
        return;
    }
    const Json::Value& parameter = WebRequest::member(request, "parameter");
    if (!parameter.isObject()) {
        return;
    }
    // These values hold for a track element: its item is a turnout with the element's own subtype,
    // on the digital menu. The block below replaces them for a micro element.
    int itemType = OBJECT_TYPE_TURNOUT;
    int itemSubtype = subtype;
    int menu = MENU_DIGITAL;
    if (!trackElement) {
        std::unordered_map<int, object_types_t>::const_iterator kind = microElementTypeToObjectTypeMap.find(subtype);
        if (kind == microElementTypeToObjectTypeMap.end()) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                            "micro_element_type_t %d nicht in object_type_t wandelbar!", subtype);
            itemType = OBJECT_TYPE_UNKNOWN;
        } else {
            itemType = kind->second;
        }
        menu = subtype == trackplan::MICRO_ELEMENT_POWER    ? MENU_POWER
               : subtype == trackplan::MICRO_ELEMENT_SENSOR ? MENU_SENSOR
                                                            : MENU_DIGITAL;
        itemSubtype = 0;
        // The symbol's ID is text and serves as the item's subtype when it can be read as a
        // number; otherwise it is logged and the subtype is 0. A power supply keeps 0 without a
        // look at the symbol.
        if (itemType != OBJECT_TYPE_POWERSUPPLY) {
            parameter::IProp* symbol = valueOf(obj, "symbolID");
            std::string text = symbol != nullptr && symbol->asChar() != nullptr ? symbol->asChar() : "";
            if (!WebRequest::asInt(Json::Value(text), itemSubtype)) {
                CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                                "String symbolID '%s' nicht in int wandelbar!",
                                                tools::TextTools::escaped(text).c_str());
                itemSubtype = 0;
            }
        }
    }
    Json::Value reply;
    reply["id"] = id;
    reply["target"] = "plan";

    // The branches are tried in this order and one runs per request. "connector" comes first, so a
    // request that also holds a button is handled as a new choice of connector.
    if (present(parameter, "connector")) {
        int choice = getParameterValueAsInt__(parameter, "connector", CONNECTOR_UNREAD);
        bool offered = false;
        if (choice == CONNECTOR_REMOVE || choice == CONNECTOR_MAN_SIM_VIRT) {
            removeFormParamterRealHW__(reply);
            bool remove = choice == CONNECTOR_REMOVE;
            // The two choices without hardware share one form: the button of the other choice goes
            // and the button of this one is put in.
            FormRows::remove(reply, {remove ? "con_OK_manSimVirt" : "con_OK_disconnect"});
            okButton(reply, remove ? "con_OK_disconnect" : "con_OK_manSimVirt", 1);
        } else if (choice == CONNECTOR_HARDWARE) {
            offered = offerConnectionDialog__(obj, reply, menu, itemType);
        }
        // For a sensor, offerConnectionDialog__ may already have sent a slot list on its own; this
        // test decides on the complete form. Without a plug to offer, the form is held back and
        // logged.
        if (offered || choice == CONNECTOR_REMOVE || choice == CONNECTOR_MAN_SIM_VIRT) {
            sendToWebsocket__(reply);
        } else {
            LOGGER("NULL message suppressed!", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    } else if (present(parameter, "con_OK_disconnect")) {
        if (hasParameterWantedValue__(parameter, "con_OK_disconnect", 1, 0)) {
            menuValues->disconnectTpElVOrTpMElV();
        } else {
            LOGGER(request.toStyledString(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    } else if (present(parameter, "con_OK_manSimVirt")) {
        if (hasParameterWantedValue__(parameter, "con_OK_manSimVirt", 1, 0)) {
            makeManSimVirtItem__(obj, itemType, itemSubtype);
        } else {
            LOGGER(request.toStyledString(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        }
    } else if (present(parameter, "conSingleOrGrpAddress")) {
        bool useGroupAddress = getParameterValueAsInt__(parameter, "conSingleOrGrpAddress", 0) != 0;
        // The flag is kept on the element because it cannot be read back from the item. Switching
        // changes how the address is entered and shown, while the working address and slot stay as
        // they are.
        menuValues->tempGrpAddrUsed = useGroupAddress;
        digitalConnectUseSingleOrGroupAddress__(reply, useGroupAddress, menuValues->tempDigitalAddress,
                                                menuValues->tempDigitalSlot);
        sendToWebsocket__(reply);
    } else if (!trackElement && present(parameter, "conPlugID")) {
        // A change of plug needs an answer just for a micro element, where the slot list depends
        // on the plug's module. For a track element the message falls through to
        // confirmConnection__, which returns if it finds no button.
        generateSlotListForPlugID__(reply, getParameterValueAsInt__(parameter, "conPlugID", 0),
                                    menuValues->tempSensorSlot);
    } else {
        confirmConnection__(obj, request, reply, itemType, itemSubtype);
    }
}

// The hardware choice of the menu: the plugs that suit the menu and the
// current connection. False when no plug was offered.
bool WebManager::offerConnectionDialog__(IWebObject* element, Json::Value& reply, int menu, int itemType)
{
    std::unique_ptr<TRuvoObjectContainer<IWebObject*>> plugs(
        objectstorage.objects->get(OBJECT_TYPE_PLUG, parameter::CONTAINER_TYPE_ALL));
    if (plugs->elements.empty()) {
        return false;
    }
    ConDigiExtension* menuValues = dynamic_cast<ConDigiExtension*>(element);
    FormRows::select(reply, "conPlugID", 1, 1);
    // The reference stays valid while other rows are added, because JsonCpp keeps object members
    // in a map whose entries do not move. Replacing reply["parameter"] as a whole would break it.
    Json::Value& offer = reply["parameter"]["conPlugID"];
    offer["value"] = 0;
    offer["values"] = Json::Value(Json::arrayValue);
    bool pureDigital = Settings::getInstance()->isPureDigital();
    for (IWebObject* candidate : plugs->elements) {
        PlugView* plug = dynamic_cast<PlugView*>(candidate);
        if (plug == nullptr) {
            continue;
        }
        int plugType = plug->getSubtype();
        int plugId = idOf(candidate);
        bool offered = false;
        if (menu == MENU_POWER) {
            offered = plugType == trackplan::PLUG_TYPE_POWERSUPPLY && plug->isBridgePEV();
        } else if (menu == MENU_SENSOR) {
            offered = plugType == trackplan::PLUG_TYPE_SENSOR;
        } else if (pureDigital && plugType == trackplan::PLUG_TYPE_POWERSUPPLY) {
            // In pure digital operation a power-supply plug can carry digital items too, depending
            // on its supply. Digital bus plugs are offered in either mode.
            offered = servesDigitalItems__(plugId);
        } else {
            offered = plugType == trackplan::PLUG_TYPE_DIGITALBUS;
        }
        if (offered) {
            offer["values"].append(plugId);
        }
    }
    bool anyOffered = !offer["values"].empty();

    // An existing item is read first, so that the form opens with its plug and address. If the
    // itemID names no object, this is logged and the form opens with the working values as they
    // were.
    int itemId = intOf(element, "itemID");
    if (itemId > 0) {
        IWebObject* item = findById__(itemId);
        if (item == nullptr) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                            "Verknüpftes Objekt %d nicht auffindbar!", itemId);
        } else {
            readCurrentConnection__(element, item, itemType);
        }
    }
    FormRows::remove(reply, {"con_OK_disconnect", "con_OK_manSimVirt"});
    // This has to come after readCurrentConnection__, which may have changed tempPlugID.
    offer["value"] = menuValues->tempPlugID;
    if (menu == MENU_SENSOR) {
        FormRows::select(reply, "conSensorSlot", 1, 2);
        // With a sensor plug already chosen, this call sends the reply itself, up to twice, before
        // the OK button is in it; the caller's send then delivers the full form. With plug 0 it
        // adds and sends nothing.
        generateSlotListForPlugID__(reply, menuValues->tempPlugID, menuValues->tempSensorSlot);
        okButton(reply, "con_OK_sensor", 5);
    } else if (menu == MENU_POWER) {
        // The module is fixed here because this menu offers just those power-supply plugs for
        // which isBridgePEV() holds, so the plug need not be asked.
        trackplan::PlugViewer::generatePowerSupplySlotListFromItemSubtype(reply, "conSensorSlot",
                                                                          trackplan::ITEM_SUBTYPE_BRIDGE_PEV, 1);
        reply["parameter"]["conSensorSlot"]["value"] = menuValues->tempSensorSlot;
        okButton(reply, "con_OK_power", 5);
    } else {
        FormRows::select(reply, "conDigitalProtocol", 1, 2);
        // The keys are the numbers found in an item's digitalProtocol, since the value below is
        // read from there. They are data and not mere labels, so they cannot be renumbered freely.
        reply["parameter"]["conDigitalProtocol"]["values"]["4"] = "DCC";
        reply["parameter"]["conDigitalProtocol"]["values"]["5"] = "MM";
        reply["parameter"]["conDigitalProtocol"]["value"] = menuValues->tempDigitalProtocol;
        FormRows::select(reply, "conSingleOrGrpAddress", 1, 5);
        reply["parameter"]["conSingleOrGrpAddress"]["values"]["0"] = "sel_directInput";
        reply["parameter"]["conSingleOrGrpAddress"]["values"]["1"] = "sel_withGrpAddr";
        digitalConnectUseSingleOrGroupAddress__(reply, menuValues->tempGrpAddrUsed, menuValues->tempDigitalAddress,
                                                menuValues->tempDigitalSlot);
        okButton(reply, "con_OK_digital", 15);
    }
    return anyOffered;
}

// In pure digital operation a power-supply plug serves digital items when
// its first power supply is not put on a block.
bool WebManager::servesDigitalItems__(int plugId)
{
    std::unique_ptr<TRuvoObjectContainer<IWebObject*>> supplies(
        objectstorage.objects->get(OBJECT_TYPE_POWERSUPPLY, parameter::CONTAINER_TYPE_ALL));
    for (IWebObject* supply : supplies->elements) {
        if (dynamic_cast<PowerSupplyView*>(supply) == nullptr || valueOf(supply, "plugID") == nullptr) {
            CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                            "Kein PowerSupplyView oder kein Parameter plugID");
            continue;
        }
        // The first match ends the search, so further supplies on the same plug have no say.
        // Finding no supply, or one without putOnBlock, counts as not serving digital items.
        if (intOf(supply, "plugID") == plugId) {
            parameter::IProp* putOnBlock = valueOf(supply, "putOnBlock");
            return putOnBlock != nullptr && !putOnBlock->asBool();
        }
    }
    return false;
}

// The connection that the element's item has becomes the menu's working
// values; the group-address flag stays the menu's own.
void WebManager::readCurrentConnection__(IWebObject* element, IWebObject* item, int itemType)
{
    ConDigiExtension* menuValues = dynamic_cast<ConDigiExtension*>(element);
    int elementId = idOf(element);
    int itemId = idOf(item);
    bool trackElement = WebObjectValues::typeOf(element) == OBJECT_TYPE_TRACKPLANELEMENT;
    // The item's class is checked against the kind the element calls for before any value is read.
    // An element linked to another kind of object thus leaves the working values unchanged.
    const char* expected = nullptr;
    bool matches = false;
    bool digital = true;
    if (trackElement) {
        expected = "TurnoutView";
        matches = dynamic_cast<TurnoutView*>(item) != nullptr;
    } else if (itemType == OBJECT_TYPE_SIGNAL) {
        expected = "SignalView";
        matches = dynamic_cast<SignalView*>(item) != nullptr;
    } else if (itemType == OBJECT_TYPE_ACCESSORY) {
        expected = "AccessoryView";
        matches = dynamic_cast<AccessoryView*>(item) != nullptr;
    } else if (itemType == OBJECT_TYPE_POWERSUPPLY) {
        expected = "PowerSupplyView";
        matches = dynamic_cast<PowerSupplyView*>(item) != nullptr;
        digital = false;
    } else if (itemType == OBJECT_TYPE_SENSOR) {
        expected = "SensorSwitchView";
        matches = dynamic_cast<SensorSwitchView*>(item) != nullptr;
        digital = false;
    } else {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "object_types_t %d beim Verknüpfen nicht unterstützt", itemType);
        return;
    }
    if (!matches) {
        // The joined text is used as a format string. That works because the class name comes from
        // the fixed names above, which hold no percent sign.
        std::string text = std::string("Mit ID %d verknüpftes Objekt %d ist kein ") + expected;
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, text.c_str(), elementId,
                                        itemId);
        return;
    }
    menuValues->tempPlugID = intOf(item, "plugID");
    if (digital) {
        menuValues->tempDigitalProtocol = intOf(item, "digitalProtocol");
        menuValues->tempDigitalAddress = intOf(item, "digitalAddress");
        menuValues->tempDigitalSlot = intOf(item, "digitalSlot");
    } else {
        // Channels on the item count from 1, slots in the menu from 0: channel 3 becomes slot 2
        // here, and confirmConnection__ adds the 1 again.
        menuValues->tempSensorSlot = intOf(item, "channel") - 1;
    }
}

// A manual, simulated or virtual item: made afresh, without plug.
void WebManager::makeManSimVirtItem__(IWebObject* element, int itemType, int itemSubtype)
{
    ConDigiExtension* menuValues = dynamic_cast<ConDigiExtension*>(element);
    int itemId = intOf(element, "itemID");
    // Covers an element without an item and one whose itemID names no object. The number is
    // cleared before generateNewItem__ is called with the element.
    if (itemId == 0 || findById__(itemId) == nullptr) {
        menuValues->setPar("itemID", 0);
        std::unique_ptr<IWebObject> item(generateNewItem__(element));
        if (item != nullptr) {
            requestNew(item.get());
        }
        return;
    }
    // Here an item does exist: the element is disconnected from it first, and a new item that
    // names the element in elementID is then requested.
    menuValues->disconnectTpElVOrTpMElV();
    std::unique_ptr<IWebObject> item(objectstorage.objectFactory->getObject(static_cast<uint8_t>(itemType)));
    Parameterisable* values = dynamic_cast<Parameterisable*>(item.get());
    if (values == nullptr) {
        return;
    }
    if (itemType != OBJECT_TYPE_POWERSUPPLY) {
        values->setPar("subtype", itemSubtype);
    }
    values->setPar("elementID", idOf(element));
    item->acceptChange();
    requestNew(item.get());
}

// The confirm buttons: a complete choice makes the item, which its manager
// then links to the element; an incomplete one resets the button.
void WebManager::confirmConnection__(IWebObject* element, const Json::Value& request, Json::Value& reply,
                                     int itemType, int itemSubtype)
{
    const Json::Value& parameter = WebRequest::member(request, "parameter");
    std::string button;
    for (const char* candidate : CONFIRM_BUTTONS) {
        if (present(parameter, candidate)) {
            button = candidate;
            break;
        }
    }
    if (button.empty()) {
        return;
    }
    if (!hasParameterWantedValue__(parameter, button, 1, 0)) {
        LOGGER(request.toStyledString(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return;
    }
    ConDigiExtension* menuValues = dynamic_cast<ConDigiExtension*>(element);
    bool trackElement = WebObjectValues::typeOf(element) == OBJECT_TYPE_TRACKPLANELEMENT;
    // The plug comes from the working values. If it is not found, the suitability test is skipped
    // and the completeness checks below decide.
    PlugView* chosen = dynamic_cast<PlugView*>(findById__(menuValues->tempPlugID));
    new_connection_t made;
    bool ok = false;
    if (button != "con_OK_digital" && trackElement) {
        // ok stays false here, so the button is reset below just as after an incomplete choice.
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "object_types_t %d bei %s NICHT unterstützt!", itemType, button.c_str());
    } else if (chosen != nullptr && !plugSuitsButton(chosen, button)) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Plug %d passt nicht zu %s, nichts verknüpft", menuValues->tempPlugID,
                                        button.c_str());
        return;
    } else if (button == "con_OK_power") {
        ok = menuValues->areAllParamSetForConnectPowerSupply();
        if (ok) {
            made.plug = menuValues->tempPlugID;
            // Slot 2 becomes channel 3, and the name then reads "Anschluss 3" if the plug's own
            // name cannot be found.
            made.channel = menuValues->tempSensorSlot + 1;
            made.name = plugName__(made.plug, "Anschluss") + " " + std::to_string(made.channel);
        }
    } else if (button == "con_OK_sensor") {
        ok = sensorSlotChosen__(element);
        if (ok) {
            made.plug = menuValues->tempPlugID;
            made.channel = menuValues->tempSensorSlot + 1;
            made.name = plugName__(made.plug, "Anschluss") + " " + std::to_string(menuValues->tempSensorSlot);
        }
    } else {
        ok = menuValues->areAllParamSetForConnectDigital();
        if (ok) {
            made.plug = menuValues->tempPlugID;
            made.protocol = menuValues->tempDigitalProtocol;
            made.address = menuValues->tempDigitalAddress;
            made.slot = menuValues->tempDigitalSlot;
            // Group 5 with slot 2 under DCC gives the name "Digital DCC 19". The item itself
            // stores group and slot; the single address goes into the name alone.
            made.name = std::string("Digital ") + (made.protocol == ConDigiExtension::PROTOCOL_DCC ? "DCC " : "MM ") +
                        std::to_string(singleAddress(made.address, made.slot));
        }
    }
    if (!ok) {
        // The button's values go out as null and then again with "OK". The two sends must keep
        // this order, or the button would end up without its label.
        reply["parameter"][button]["values"] = Json::Value();
        sendToWebsocket__(reply);
        reply["parameter"][button]["values"]["1"] = "OK";
        sendToWebsocket__(reply);
        return;
    }
    std::unique_ptr<IWebObject> item(objectstorage.objectFactory->getObject(static_cast<uint8_t>(itemType)));
    Parameterisable* values = dynamic_cast<Parameterisable*>(item.get());
    if (values != nullptr) {
        if (button != "con_OK_power") {
            values->setPar("subtype", itemSubtype);
        }
        values->setPar("elementID", idOf(element));
        values->setPar("plugID", made.plug);
        values->setPar("name", made.name);
        // Each button writes just the fields it filled in above, so the defaults of
        // new_connection_t for the other fields do not reach the item.
        if (button == "con_OK_digital") {
            values->setPar("digitalProtocol", made.protocol);
            values->setPar("digitalAddress", made.address);
            values->setPar("digitalSlot", made.slot);
        } else {
            values->setPar("channel", made.channel);
        }
        item->acceptChange();
        requestNew(item.get());
    }
    // The pointer is not null, as processWebRequestConChange__ turned away elements without
    // itemID.
    valueOf(element, "itemID")->request(0);
}

// A sensor plug is chosen and the slot is one of its module's.
bool WebManager::sensorSlotChosen__(IWebObject* element)
{
    ConDigiExtension* menuValues = dynamic_cast<ConDigiExtension*>(element);
    if (!menuValues->isConParamPlugIDSelected()) {
        return false;
    }
    int plugId = menuValues->tempPlugID;
    PlugView* plug = dynamic_cast<PlugView*>(findById__(plugId));
    if (plug == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Für plugID %d kein PlugView gefunden!", plugId);
        return false;
    }
    trackplan::item_subtype_t module = plug->getItemSubtype();
    if (module == trackplan::ITEM_SUBTYPE_UNKNOWN) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Für Plug %d ist kein item_subtype_t bestimmbar", plugId);
        return false;
    }
    // A module has as many slots as it has labels in this table, and the slot can be judged only
    // against that number. A module that is missing here, or has an empty list, counts as no valid
    // choice.
    std::unordered_map<trackplan::item_subtype_t, std::vector<std::string>>::const_iterator labels =
        trackplan::itemSubtypeToSensorSlotLabelsMap.find(module);
    int slots = 0;
    if (labels == trackplan::itemSubtypeToSensorSlotLabelsMap.end()) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "item_subtype_t %d nicht in itemSubtypeToSensorSlotLabelsMap enthalten!",
                                        static_cast<int>(module));
    } else {
        slots = static_cast<int>(labels->second.size());
    }
    if (slots < 1) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Anzahl Sensor-Ausgänge nicht bestimmbar!");
        return false;
    }
    return menuValues->isConParamSensorSlotSelected(slots);
}

// The name of a stored plug, or the fallback when the id names none.
std::string WebManager::plugName__(int plugId, const std::string& fallback)
{
    IWebObject* plug = findById__(plugId);
    // A dynamic_cast of null gives null, so a missing plug and an object of another class end in
    // the same fallback, as does a plug without a name.
    parameter::IProp* name = dynamic_cast<PlugView*>(plug) != nullptr ? valueOf(plug, "name") : nullptr;
    if (name == nullptr || name->asChar() == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Für plugID %d kein PlugView gefunden!", plugId);
        return fallback;
    }
    return name->asChar();
}

void WebManager::digitalConnectUseSingleOrGroupAddress__(Json::Value& reply, bool useGroupAddress, int groupAddress,
                                                         int slot) const
{
    Json::Value& fields = reply["parameter"];
    if (useGroupAddress) {
        FormRows::remove(reply, {"conDigitalSingleAddrDirect"});
        Parameterisable::viewSetupType(reply, "conDigitalAddress", "text", 1, 1, 10, -1);
        FormRows::select(reply, "conDigitalSlot", 1, 11);
        // The keys are slots and the labels single addresses: for group 5 the keys 0 to 3 show 17,
        // 18, 19 and 20.
        for (int output = 0; output < 4; ++output) {
            fields["conDigitalSlot"]["values"][std::to_string(output)] = singleAddress(groupAddress, output);
        }
    } else {
        FormRows::remove(reply, {"conDigitalAddress", "conDigitalSlot"});
        Parameterisable::viewSetupType(reply, "conDigitalSingleAddrDirect", "text", 1, 1, 10, -1);
    }
    // The values for both ways of entry are written whichever is shown, and they come from the
    // same group and slot, so they agree: group 5 with slot 2 goes with single address 19.
    fields["conSingleOrGrpAddress"]["value"] = useGroupAddress;
    fields["conDigitalAddress"]["value"] = groupAddress;
    fields["conDigitalSlot"]["value"] = slot;
    fields["conDigitalSingleAddrDirect"]["value"] = singleAddress(groupAddress, slot);
}

void WebManager::removeFormParamterRealHW__(Json::Value& reply) const
{
    for (const char* field : HARDWARE_FIELDS) {
        FormRows::remove(reply, {field});
    }
}

// The slots of a sensor plug's module, sent twice: first without the old
// list, then with the new one.
void WebManager::generateSlotListForPlugID__(Json::Value& reply, int plugId, int slot)
{
    // Plug 0 means that none is chosen yet, which is normal and not logged, unlike an ID that
    // names no plug.
    if (plugId == 0) {
        return;
    }
    PlugView* plug = dynamic_cast<PlugView*>(findById__(plugId));
    if (plug == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__, "plugID %d ist kein PlugView",
                                        plugId);
        return;
    }
    if (plug->getSubtype() != trackplan::PLUG_TYPE_SENSOR) {
        return;
    }
    // Rows the caller has already put into the reply go out with this send and the next one.
    reply["parameter"]["conSensorSlot"]["values"] = Json::Value();
    sendToWebsocket__(reply);
    trackplan::item_subtype_t module = plug->getItemSubtype();
    // Returning here, after the first send, leaves the browser with the emptied list, so the slots
    // of an earlier plug do not stay on offer.
    if (module == trackplan::ITEM_SUBTYPE_UNKNOWN) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "item_subtype_t %d bei Plug %d nicht bekannt", static_cast<int>(module),
                                        plugId);
        return;
    }
    trackplan::PlugViewer::generateSensorSlotListFromItemSubtype(reply, "conSensorSlot", module, 1);
    // The slot is not compared with the new list here; sensorSlotChosen__ does that when the
    // choice is confirmed.
    reply["parameter"]["conSensorSlot"]["value"] = slot;
    sendToWebsocket__(reply);
}

// An item's own address fields after a refused address: the browser drops
// what the user typed and shows the stored address again.
void WebManager::renewDigitalParameterTextField__(const InternalNotification& notification)
{
    // Just the first ID is used, and a notification without IDs ends without a log entry.
    std::vector<int> ids = notification.getIds();
    if (ids.empty()) {
        return;
    }
    RailroadObject* object = dynamic_cast<RailroadObject*>(findById__(ids[0]));
    if (object == nullptr) {
        CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__,
                                        "Für ID %d wurde kein RailroadObject gefunden", ids[0]);
        return;
    }
    Json::Value message;
    object->viewHeader(message);
    // The removal has to go out before updateView__ is called. In the other order it would take
    // away the fields that the full view has just brought back.
    FormRows::remove(message, {"digitalAddress", "digitalSingleAddrDirect"});
    sendToWebsocket__(message);
    updateView__(object, parameter::VIEW_TYPE_FULL);
}

} // namespace railroadcontrol
} // namespace norvane
