// What the browsers see of a plug: whether it is listed, its open dialog and
// the settings of its plug type.
#include <string>
#include <vector>

#include "railroad/railroadobjects/CatalogueTypes.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/catalogues/SignalCatalogue.h"
#include "railroad/railroadobjects/catalogues/TurnoutCatalogue.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/PowerSupplyView.h"
#include "railroad/railroadobjects/views/SignalView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/viewer/PlugViewer.h"
#include "template/Settings.h"
#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IProp;
using parameter::view_type_t;
using parameter::VIEW_TYPE_FULL;
using tools::LOG_LEVEL_BASIC;

namespace {

// The fields a plug without a plug type, or with a new one, does not show.
const std::vector<const char*> TYPE_FIELDS = {
    "sensorSlot",   "subSubtype", "occupied",  "current",     "brightness", "brightnessUpper", "brightnessLower",
    "mode",         "fadeUpOnce", "fadeDownOnce", "fadeUpPer", "fadeDownPer", "period",        "pulse",
    "voltage",      "pwm",        "invert",    "pulseDuration", "lightType", "terminalLoop",
};

// Removes the listed fields from the form except the one named; a null except spares none. The
// names are compared as strings, since comparing the pointers would compare addresses.
void removeFields(Json::Value& root, const std::vector<const char*>& fields, const char* except)
{
    for (const char* field : fields) {
        if (except == nullptr || std::string(field) != except) {
            parameter::Parameterisable::viewRemoveFormParameter(root, field);
        }
    }
}

// The occupancy choices of a power-supply field.
void occupancyField(Json::Value& root, const char* name, int digit)
{
    // The digit is sent as text because the choices are keyed by text. The labels mean free,
    // occupied and short circuit. A digit other than 0, 4 or 5 is sent all the same, but matches
    // none of the choices.
    parameter::Parameterisable::viewSetupType(root, name, "select", 1, 1, 0, -1);
    Json::Value& field = root["parameter"][name];
    field["value"] = std::to_string(digit);
    field["values"]["0"] = "unbelegt";
    field["values"]["4"] = "belegt";
    field["values"]["5"] = "Kurzschluss";
}

void appendTo(Json::Value& list, const Json::Value& value)
{
    // append works only on an array or on null, which it turns into an array. Anything else, such
    // as an object of keyed choices, is dropped first, so its entries are lost.
    if (!list.isArray()) {
        list = Json::Value();
    }
    list.append(value);
}

} // namespace

// Tells whether the plug stays listed while no dialog is open for it. multi comes from viewToJson,
// which has already ruled out power supplies in purely digital operation.
bool PlugViewer::retained__(bool multi)
{
    plug_type_t type = plug__->getSubtype();
    // Besides the setting that shows plugs in general, boxes, multiplexers and connector plugs
    // stay, and so does a power supply on the one module type where another plug is connected to
    // it.
    return multi || Settings::getInstance()->getShowPlugs() != 0 || type == PLUG_TYPE_BOX || type == PLUG_TYPE_MUX ||
           type == PLUG_TYPE_CON ||
           (type == PLUG_TYPE_POWERSUPPLY && plug__->getItemSubtype() == ITEM_SUBTYPE_BRIDGE_GOX &&
            intValue__("connectedPlug") != 0);
}

int PlugViewer::hide__()
{
    // The browsers are told only if they were shown the plug before, so repeated calls for a
    // hidden plug send nothing more.
    if (shown__) {
        askToRemoveNotification__();
        askToRemovePlug__();
        shown__ = false;
    }
    return 0;
}

// Builds the view in a fixed order: first the decision whether the plug is listed, with the open
// dialog if there is one, then the header, the settings of the plug type and the name. Each way
// into hide__ lies before the first write to root, so a hidden plug adds nothing to it.
int PlugViewer::viewToJson(Json::Value& root, view_type_t viewtype, IWebObject*)
{
    if (!hasPlug()) {
        return 0;
    }
    const bool full = viewtype == VIEW_TYPE_FULL;
    // In purely digital operation a power supply does not count as a multiple item, so it has to
    // earn its place in the list through the other conditions of retained__.
    const bool multi = plug__->multiItem() &&
                       !(plug__->getSubtype() == PLUG_TYPE_POWERSUPPLY && Settings::getInstance()->isPureDigital());
    const bool retained = retained__(multi);
    // An inactive plug gets no dialog, whatever its notification says; it is either listed plainly
    // or hidden.
    if (intValue__("active") == 0) {
        if (!retained) {
            return hide__();
        }
    } else {
        LOGGER("stecker aktiv", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        IProp* notification = notification__();
        // The notification has just been switched off. A plug that stays listed must tell the
        // browser to close the dialog; one that does not is hidden, which removes the dialog with
        // it.
        if (notification->undeployed() && !notification->asBool()) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "notification %d, requested %d",
                   notification->asInt(), notification->ReqAsInt());
            if (!retained) {
                return hide__();
            }
            root["notification"] = false;
        }
        // Reached with the notification off either just now or for some time. In the second case a
        // retained plug needs no word about the dialog, as nothing changed.
        if (!notification->asBool()) {
            if (!retained) {
                return hide__();
            }
        } else {
            fillOpenDialog__(root, viewtype);
        }
    }
    IProp* activeValue = valueP__("active");
    // Sent on change or in a full view. A plug that is not active also has its notification
    // reported as off, so no browser keeps a dialog open for it.
    if (activeValue != nullptr && (activeValue->undeployed() || full)) {
        root["active"] = activeValue->asInt();
        if (activeValue->asInt() == 0) {
            root["notification"] = false;
        }
    }
    // The header once, after everything that may decide to hide the plug.
    show__(root);
    fillTypeSection__(root, viewtype);
    nameField__(root, full);
    // Set last on purpose: fillOpenDialog__ and fillSimpleObject__ read shown__ as it was before
    // this view, and ask for fields to be removed only if a browser can already have them.
    shown__ = true;
    return 0;
}

void PlugViewer::nameField__(Json::Value& root, bool full)
{
    // A full view sets up the field and its value. Otherwise just a changed name is sent, as the
    // browser already has the field. The open dialog passes true for every view type.
    if (full) {
        parameter::Parameterisable::viewSetupType(root, "name", "text", 0, 1, 0, -1);
        root["parameter"]["name"]["value"] = textValue__("name");
        return;
    }
    IProp* name = valueP__("name");
    if (name != nullptr && name->undeployed()) {
        root["parameter"]["name"]["value"] = textValue__("name");
    }
}

// Fills the dialog step by step, as far as the user's choices reach: without a plug type only the
// type list and the name make sense, then come slots or the kind, and then the items to connect.
// Each early return marks a stage where the next choice is still open or nothing is left to
// choose.
void PlugViewer::fillOpenDialog__(Json::Value& root, view_type_t viewtype)
{
    LOGGER("notification : true", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    root["notification"] = true;
    const int subtype = intValue__("subtype");
    // The plug type list depends on nothing the dialog changes below, so it
    // is written once for every view type.
    generateSubtypeList__(root);
    generateElementList__(root);
    nameField__(root, true);
    Json::Value& parameters = root["parameter"];
    if (subtype == PLUG_TYPE_UNKNOWN) {
        LOGGER("PLUG_TYPE_UNKNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // An explicit empty object, not null, gives the browser an empty list in place of the
        // items it may still show.
        parameters["connectedItem"]["values"] = Json::Value(Json::objectValue);
        removeFields(root, TYPE_FIELDS, nullptr);
        if (shown__) {
            askToRemoveParameter__("connectedPlug");
            askToRemoveParameter__("testState");
            askToRemoveStates__();
        }
        return;
    }
    // A new plug type makes the earlier choices meaningless, so kind, item and slot go back to
    // zero before the lists below are built. There is no return here: the same call goes on to
    // fill the dialog for the new type.
    if (valueP__("subtype")->undeployed()) {
        LOGGER("SUBTYPE CHANGED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        setLocally__("subSubtype", "0");
        setLocally__("connectedItem", 0);
        setLocally__("sensorSlot", 0);
        parameters["connectedItem"]["values"] = Json::Value(Json::objectValue);
        // subSubtype is spared, because it is the next thing to choose for the new type.
        removeFields(root, TYPE_FIELDS, "subSubtype");
        if (shown__) {
            askToRemoveParameter__("testState");
            askToRemoveStates__();
            // The names of the sensor slot fields depend on the module, so they are looked up; a
            // module without an entry gives an empty list.
            askToRemoveParameter(lookupOrEmpty(itemSubtypeToSensorSlotNamesMap, plug__->getItemSubtype()));
            askToRemoveSubSubtypeList__();
        }
    }
    LOGGER("PLUG_TYPE_KNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    const int module = intValue__("itemSubtype");
    const bool full = viewtype == VIEW_TYPE_FULL;
    // A digital bus plug has nothing to set, so the notification set to true at the start is taken
    // back and the fields for choosing are removed.
    if (subtype == PLUG_TYPE_DIGITALBUS) {
        LOGGER("PLUG_TYPE_DIGITALBUS", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        root["notification"] = false;
        parameters["connectedItem"]["values"] = Json::Value(Json::objectValue);
        parameters["connectedItem"]["value"] = 0;
        FormRows::remove(root, {"sensorSlot", "subSubtype", "subtype", "putOnBlock", "terminalLoop"});
        return;
    }
    LOGGER("PLUG IS NOT DIGITALBUS", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    const bool sensorModule =
        module == ITEM_SUBTYPE_BRIDGE_DAV || module == ITEM_SUBTYPE_BRIDGE_DEV || module == ITEM_SUBTYPE_BRIDGE_DIV;
    // Only two combinations have slots to choose from: a sensor plug on a module other than the
    // three above, and a power supply on the one module with two supplies. The rest connect to a
    // single item and go to fillSimpleObject__.
    const bool sensorSlots = subtype == PLUG_TYPE_SENSOR && !sensorModule;
    const bool powerSupplySlots = subtype == PLUG_TYPE_POWERSUPPLY && module == ITEM_SUBTYPE_BRIDGE_PEV;
    if (!sensorSlots && !powerSupplySlots) {
        LOGGER("PLUG IS SIMPLE OBJECT", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        fillSimpleObject__(root, viewtype, subtype);
        return;
    }
    LOGGER(sensorSlots ? "PLUG CAN HAVE MORE THAN ONE SENSOR" : "PLUG CAN HAVE MORE THAN ONE POWERSUPPLIES",
           LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // Has to come before the test below, which decides by the slot whether items can be offered
    // yet.
    ensureSensorSlot__();
    if (intValue__("sensorSlot") != 0) {
        LOGGER("SENSOR SLOT KNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // With a slot chosen, the slot list goes out only in a full view; while the slot is open,
        // the branch further down sends it in every view.
        if (full) {
            if (sensorSlots) {
                generateSensorSlotList__(root);
            } else {
                generatePowerSupplySlotList__(root);
            }
        }
        // The list written at the start was built before the resets for a new type and before
        // ensureSensorSlot__, so it is written again from the present values.
        generateElementList__(root);
        return;
    }
    LOGGER("SENSOR SLOT UNKNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (sensorSlots) {
        generateSensorSlotList__(root);
    } else {
        generatePowerSupplySlotList__(root);
    }
}

// Fills the dialog for a plug that connects to a single item. Once that item is known, there is
// nothing more to offer and the method returns at once.
void PlugViewer::fillSimpleObject__(Json::Value& root, view_type_t viewtype, int subtype)
{
    const bool full = viewtype == VIEW_TYPE_FULL;
    if (intValue__("connectedItem") != 0) {
        LOGGER("CONNECTED ITEMID IS KNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return;
    }
    LOGGER("CONNECTED ITEMID IS NOT KNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (subtype == PLUG_TYPE_POWERSUPPLY) {
        LOGGER("PLUG_TYPE_POWERSUPPLY", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (plug__->getItemSubtype() == ITEM_SUBTYPE_BRIDGE_GOX) {
            // On this module a power supply works together with a multiplexer plug, so the choice
            // of kind appears only if the store holds one; otherwise the dialog stays without it.
            if (!plugsInStore__(PLUG_TYPE_MUX, true).empty()) {
                generateSubSubtypeList__(root);
            }
        } else {
            generateElementList__(root);
        }
        return;
    }
    LOGGER("PLUG IS NOT POWERSUPPLY", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    const item_subtype_t module = plug__->getItemSubtype();
    // For a plug type just changed, the user first has to pick a kind. Returning here keeps the
    // item list from being built for a kind that belonged to the old type.
    if (valueP__("subtype")->undeployed()) {
        LOGGER("SUBTYPE CHANGED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        generateSubSubtypeList__(root);
        setLocally__("subSubtype", "0");
        return;
    }
    LOGGER("SUBTYPE NOT CHANGED", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    // The text is the message for a subSubtype that is not convertible to a number; 0 means that
    // no kind has been chosen.
    if (subSubtypeNumber__("string \"subSubtype\" '%s' nicht in int wandelbar") != 0) {
        // A changed kind makes the items and states on the browser's page outdated, so they are
        // removed before the new list is written. A browser that has not seen the plug has nothing
        // to remove.
        if (valueP__("subSubtype")->undeployed() && shown__) {
            askToRemoveElementList__();
            askToRemoveParameter__("testState");
            askToRemoveStates__();
        }
        LOGGER("SUBSUBTYPE KNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        if (full) {
            generateSubSubtypeList__(root);
        }
        generateElementList__(root);
    } else {
        LOGGER("SUBSUBTYPE UNKNOWN", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        generateSubSubtypeList__(root);
    }
    // Terminal blocks are offered whether or not the kind is known, but not in the call where the
    // plug type has just changed, as that one has returned above.
    if (subtype == PLUG_TYPE_CON) {
        generateTerminalBlockList__(root, module);
    }
}

// ---- Settings of the plug type ----

void PlugViewer::valueOf__(Json::Value& root, const char* name)
{
    // Without this test, the write would create an entry for a setting the plug does not have.
    if (getPar__(name) != nullptr) {
        root["parameter"][name]["value"] = intValue__(name);
    }
}

void PlugViewer::doubleValueOf__(Json::Value& root, const char* name)
{
    // For settings with a fractional part, which intValue__ would hand over as an int.
    IProp* value = valueP__(name);
    if (value != nullptr) {
        root["parameter"][name]["value"] = value->asDouble();
    }
}

// Adds the settings of the plug type for each plug that stays visible, with or without an open
// dialog. Types without a case, among them no type at all, add nothing.
void PlugViewer::fillTypeSection__(Json::Value& root, view_type_t viewtype)
{
    switch (intValue__("subtype")) {
    case PLUG_TYPE_POWERSUPPLY:
        fillPowerSupplySection__(root);
        break;
    case PLUG_TYPE_SENSOR:
        fillSensorSection__(root);
        break;
    case PLUG_TYPE_ACCESSORY:
        fillAccessorySection__(root);
        break;
    case PLUG_TYPE_TURNOUT:
        fillTurnoutSection__(root);
        break;
    case PLUG_TYPE_SIGNAL:
        fillSignalSection__(root);
        break;
    case PLUG_TYPE_BOX:
    case PLUG_TYPE_MUX:
    case PLUG_TYPE_CON:
        fillModuleSection__(root, viewtype);
        break;
    default:
        break;
    }
}

void PlugViewer::fillPowerSupplySection__(Json::Value& root)
{
    valueOf__(root, "startCalibration");
    const int connected = intValue__("connectedPlug");
    // The connected plug is shown here only while no notification is set on the plug. Its number
    // is the one choice added, so the browser has an entry to match the value.
    if (getPar__("connectedPlug") != nullptr && connected != 0 && !plug__->getNotification()) {
        Json::Value& field = root["parameter"]["connectedPlug"];
        appendTo(field["values"], connected);
        field["value"] = connected;
    }
    valueOf__(root, "terminalLoop");
    valueOf__(root, "putOnBlock");
    valueOf__(root, "invert");
    if (getPar__("occupied") == nullptr) {
        return;
    }
    const int occupied = intValue__("occupied");
    // This module carries two supplies in one number: 45 shows 5 for slot13 and 4 for slot24.
    // applyPowerSupplyMembers__ puts the digits together the same way, so both sides must change
    // together.
    if (intValue__("itemSubtype") == ITEM_SUBTYPE_BRIDGE_PEV) {
        occupancyField(root, "slot13", occupied % 10);
        occupancyField(root, "slot24", occupied / 10);
        return;
    }
    // With a single supply only the units digit counts; the settings view follows for this case
    // alone.
    occupancyField(root, "occupied", occupied % 10);
    PowerSupplyView::viewSettings(plug__, root, VIEW_TYPE_FULL, 1);
}

// Shows one field per sensor slot of the module, with its state taken from the bits of pressed. A
// module without slot names gets no fields.
void PlugViewer::fillSensorSection__(Json::Value& root)
{
    if (getPar__("pressed") == nullptr) {
        return;
    }
    const int pressed = intValue__("pressed");
    const std::vector<std::string> names =
        lookupOrEmpty(itemSubtypeToSensorSlotNamesMap, plug__->getItemSubtype());
    for (size_t slot = 0; slot < names.size(); ++slot) {
        const char* name = names[slot].c_str();
        parameter::Parameterisable::viewSetupType(root, name, "select", 1, 1, 10 + static_cast<int>(slot), -1);
        Json::Value& field = root["parameter"][name];
        // Bit n belongs to slot n: a pressed of 5, binary 101, gives "1" for slots 0 and 2 and "0"
        // for slot 1. The limit of 31 keeps the shift within the int, since shifting by its full
        // width or more is undefined.
        field["value"] = slot < 31 && (pressed >> slot & 1) != 0 ? "1" : "0";
        field["values"]["1"] = "Aktiviert";
    }
}

void PlugViewer::fillAccessorySection__(Json::Value& root)
{
    for (const char* name : {"pwm", "voltage", "brightness", "brightnessUpper", "brightnessLower"}) {
        valueOf__(root, name);
    }
    // These three are sent as doubles; the loops around them send whole numbers. A setting the
    // plug lacks is skipped in either case.
    for (const char* name : {"fadeUpOnce", "fadeDownOnce", "period"}) {
        doubleValueOf__(root, name);
    }
    for (const char* name : {"fadeUpPer", "fadeDownPer", "pulse", "mode", "current", "pulseDuration"}) {
        valueOf__(root, name);
    }
    if (getPar__("state") != nullptr) {
        valueOf__(root, "state");
        // appendTo turns the list into an array if it is none yet, so the two numbers are the
        // whole choice unless an array was there before.
        Json::Value& states = root["parameter"]["state"]["values"];
        appendTo(states, 5);
        appendTo(states, 6);
    }
    // The kind is a text parameter and has to be turned into a number for the view; the format is
    // the message for a text that is not one.
    int kind = subSubtypeNumber__("Acc-string \"subSubtype\" '%s' nicht in int wandelbar");
    AccessoryView::viewSettings(plug__, kind, DECODER_TYPE_UNKNOWN, root, VIEW_TYPE_FULL, 1);
}

void PlugViewer::fillTurnoutSection__(Json::Value& root)
{
    const bool ac = getPar__("ac") != nullptr && intValue__("ac") != 0;
    const bool hasDuration = getPar__("pulseDuration") != nullptr;
    // A plug without a pulse duration uses 500, both for the view and for the value sent below.
    // The value is therefore written directly and not through valueOf__, which would skip a
    // missing parameter.
    const int duration = hasDuration ? intValue__("pulseDuration") : 500;
    TurnoutView::viewSettings(plug__, root, VIEW_TYPE_FULL, DECODER_TYPE_UNKNOWN, 1, ac, duration);
    root["parameter"]["pulseDuration"]["value"] = duration;
    valueOf__(root, "invert");
    if (getPar__("ac") != nullptr) {
        valueOf__(root, "ac");
        if (intValue__("ac") == 0) {
            FormRows::remove(root, {"pulseFrequency", "pulsePercentage"});
        }
    }
    valueOf__(root, "pulseFrequency");
    valueOf__(root, "pulsePercentage");
    // Comes last, so that the states of the chosen turnout kind are put into the form after the
    // general settings.
    fillStates__(root, CATALOGUE_TYPE_TURNOUTTYPES,
                 subSubtypeNumber__("To-string \"subSubtype\" '%s' nicht in int wandelbar"));
}

void PlugViewer::fillSignalSection__(Json::Value& root)
{
    // A missing signalDesign shows that the signal parameters have not been set up yet, so this
    // block runs once and later views skip it when initPlugType has added it.
    if (getPar__("signalDesign") == nullptr) {
        // The parameters a signal plug gains here are the dialog's own.
        const size_t before = plug__->countPar();
        plug__->initPlugType();
        // Only the parameters from the old count on are marked as deployed, so the new ones do not
        // look like changes by the user, while changes still waiting on the earlier ones are kept.
        for (size_t i = before; i < plug__->countPar(); ++i) {
            plug__->getPar(i)->deployChange();
        }
    }
    if (getPar__("invert") != nullptr) {
        // Sent as text here, unlike for turnouts and power supplies, where valueOf__ sends the
        // number.
        root["parameter"]["invert"]["value"] = std::to_string(intValue__("invert"));
    }
    for (const char* name : {"pulseDuration", "current", "brightness", "lightType"}) {
        valueOf__(root, name);
    }
    int kind = subSubtypeNumber__("sig-string \"subSubtype\" '%s' nicht in int wandelbar");
    SignalView::viewSettings(plug__, root, VIEW_TYPE_FULL, kind,
                             static_cast<signal_light_type_t>(intValue__("lightType")), DECODER_TYPE_UNKNOWN, 1);
    fillStates__(root, CATALOGUE_TYPE_SIGNALTYPES, kind);
}

// Lists the states that the catalogue knows for the chosen kind, together with the present state.
// The form is left as it is if the catalogue is not found, the plug has no state, or no kind has
// been chosen.
void PlugViewer::fillStates__(Json::Value& root, int catalogueType, int kind)
{
    IWebObject* found = objectstorage__->catalogues->find(static_cast<long>(catalogueType),
                                                          parameter::FIND_CRITERIA_TYPE);
    StateCatalogue* catalogue = nullptr;
    if (catalogueType == CATALOGUE_TYPE_TURNOUTTYPES) {
        // dynamic_cast gives null for a null pointer as well as for an object of another class, so
        // the one test below covers both.
        catalogue = dynamic_cast<TurnoutCatalogue*>(found);
    } else {
        catalogue = dynamic_cast<SignalCatalogue*>(found);
    }
    if (catalogue != nullptr && getPar__("state") != nullptr && kind != 0) {
        Json::Value& states = root["parameter"]["state"]["values"];
        // Choices in any other form are dropped before the catalogue adds its own; an existing
        // array is kept and added to.
        if (!states.isArray()) {
            states = Json::Value();
        }
        catalogue->view(states, kind, VIEW_TYPE_FULL);
        root["parameter"]["state"]["value"] = intValue__("state");
    }
}

void PlugViewer::fillModuleSection__(Json::Value& root, view_type_t viewtype)
{
    IProp* state = valueP__("state");
    // The state goes out when it has changed or when a full view is asked for, which spares the
    // browser repeated values.
    if (state != nullptr && (state->undeployed() || viewtype == VIEW_TYPE_FULL)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "sending state: %d of id %d", intValue__("state"),
               plug__->getID());
        root["parameter"]["state"]["value"] = intValue__("state");
    }
    const int subtype = intValue__("subtype");
    // A connector plug gets its terminal blocks here even while its dialog is closed, which
    // fillSimpleObject__ does not cover.
    if (subtype == PLUG_TYPE_CON) {
        generateTerminalBlockList__(root, plug__->getItemSubtype());
    }
    // A multiplexer shows the plug it is connected to only in AC power mode and while no
    // notification is set. The field is set up here in full, with that plug as the added choice,
    // so a view that is not full can show it too.
    if (subtype == PLUG_TYPE_MUX && Settings::getInstance()->isAcPowerModeUsed() && !plug__->getNotification()) {
        const int connected = intValue__("connectedPlug");
        if (connected != 0) {
            parameter::Parameterisable::viewSetupType(root, "connectedPlug", "select", 1, 1, 10, -1);
            Json::Value& field = root["parameter"]["connectedPlug"];
            appendTo(field["values"], connected);
            field["value"] = connected;
        }
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
