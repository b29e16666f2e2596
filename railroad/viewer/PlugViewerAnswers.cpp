// The user's answers in the plug dialog: change requests on the plug, kept
// consistent with each other, and the closing of a configured dialog.
#include <climits>
#include <set>
#include <string>

#include "parameter/JsonConverter.h"
#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/views/AccessoryView.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/viewer/PlugViewer.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"
#include "trackplan/microelements/specifications/PowerSupply.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IProp;
using parameter::JsonConverter;
using tools::LOG_LEVEL_BASIC;

namespace {

// What identifies the plug and its module: the device and the database
// set these, never the user.
const std::set<std::string> REFUSED_MEMBERS = {
    "id",
    "serialNumber",
    "pnpID",
    "channel",
    "itemType",
    "itemSubtype",
    "itemNumber",
    "digitalSlot",
    "eepromMasterData",
    "manufacturerPrimary",
    "manufacturerSecondary",
    "itemNumberSecondary",
    "itemShortDescription",
    "preconfigurable",
    "numConfigUpdates",
    "configReserve",
    "hwRevision",
    "psuVoltage",
    "psuPower",
    "manufacturerData",
    "timeFactorMinVal",
    "timeFactorMinExp",
    "timeFactorMaxVal",
    "timeFactorMaxExp",
    "symbolID",
};

// The fields the browser drops when the dialog closes.
const std::vector<std::string> CLOSED_FIELDS = {"userDefineFinished", "sensorSlot", "subSubtype",
                                                 "subtype",            "state",      "terminalLoop",
                                                 "invert",             "occupied",   "putOnBlock"};

// Matches a numeric 0 or 0.0 only; null, false and the text "0" do not count. The type is tested
// first because asDouble throws in jsoncpp on values it cannot convert.
bool isNumberZero(const Json::Value& value)
{
    return (value.isInt() || value.isUInt() || value.isDouble()) && value.asDouble() == 0.0;
}

// The "value" of an answered field, or null.
const Json::Value* answered(const Json::Value& member)
{
    // A bare 0 in place of a field object counts as no answer, so callers need a single null test
    // for both cases.
    return isNumberZero(member) ? nullptr : JsonConverter::member(member, "value");
}

} // namespace

// Returns a cleaned copy of the browser's answer and leaves root as it is. Refused names and
// values that cannot be read or are out of range are dropped one by one, so one bad field does not
// spoil the rest. Values that fit a parameter are rewritten in its type. unViewFromJson and the
// apply methods work on this copy, not on root.
Json::Value PlugViewer::checkedAnswer__(const Json::Value& root)
{
    // An answer that is no object becomes an empty one, because the member access below needs an
    // object.
    Json::Value answer = root.isObject() ? root : Json::Value(Json::objectValue);
    Json::Value* parameters = answer.isMember("parameter") ? &answer["parameter"] : nullptr;
    if (parameters == nullptr || !parameters->isObject()) {
        return answer;
    }
    // getMemberNames returns its own list of names, so members may be removed inside the loop.
    for (const std::string& name : parameters->getMemberNames()) {
        if (REFUSED_MEMBERS.count(name) == 1) {
            BrowserInput::skipped("plug dialog answer refused, the browser may not set", name);
            parameters->removeMember(name);
            continue;
        }
        Json::Value& member = (*parameters)[name];
        if (name == "states" && member.isObject()) {
            // The two states are judged separately: a bad train entry goes without taking
            // shortCircuit with it.
            for (const char* state : {"train", "shortCircuit"}) {
                const Json::Value* entry = JsonConverter::member(member, state);
                const Json::Value* value = entry != nullptr ? answered(*entry) : nullptr;
                int number = 0;
                bool unreadable = value == nullptr || !wholeNumber__(*value, number);
                // An entry stays when it is a bare 0 or holds a whole number. Anything else, such
                // as an object without a "value", is reported and removed.
                if (entry != nullptr && !isNumberZero(*entry) && unreadable) {
                    BrowserInput::skipped("plug dialog answer without a number skipped: states.", state);
                    member.removeMember(state);
                }
            }
            continue;
        }
        if (!member.isObject() || !member.isMember("value")) {
            continue;
        }
        Json::Value& given = member["value"];
        int number = 0;
        // These two are digits of the occupied value, so only their readability is checked here.
        // The range is tested in applyPowerSupplyMembers__, where the combined number is known.
        if (name == "slot13" || name == "slot24") {
            if (!wholeNumber__(given, number)) {
                BrowserInput::skipped("plug dialog answer without a number skipped:", name);
                parameters->removeMember(name);
            }
            continue;
        }
        // The browser's names type and testState stand for the parameters subtype and state, whose
        // types decide how the value is read. The member keeps its own name in the answer.
        const char* target = name == "type" ? "subtype" : name == "testState" ? "state" : name.c_str();
        IProp* value = valueP__(target);
        if (value == nullptr) {
            continue;
        }
        if (value->propType() == parameter::NORVANE_PROP_TYPE_STRING && given.isInt()) {
            // Item kinds come as numbers or as their decimal texts.
            given = std::to_string(given.asInt());
            continue;
        }
        Json::Value read;
        // The converted value goes to read first and replaces the given one only after the range
        // check, so a rejected value never reaches the answer half converted.
        if (BrowserValues::inTypeOf(value, given, read)) {
            if (!BrowserValues::withinRange(name, read)) {
                parameters->removeMember(name);
                continue;
            }
            given = read;
            continue;
        }
        // given refers into parameters, so its type name has to be copied before removeMember
        // destroys it.
        std::string what = std::string("plug dialog answer of JSON type ") + JsonConverter::typeName(given);
        BrowserInput::skipped((what + " skipped for").c_str(), name);
        parameters->removeMember(name);
    }
    return answer;
}

// Turns one browser answer into change requests: first the plain fields, then the members with
// side effects, then those of a power supply. The action comes last, so configured__ is asked once
// the answer has been applied. The result is 0 on every path, so a caller cannot tell from it
// whether anything was taken over.
int PlugViewer::unViewFromJson(Json::Value& root)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (!hasPlug()) {
        return 0;
    }
    Json::Value answer = checkedAnswer__(root);
    plug__->unviewValue("name", nullptr, answer);
    plug__->unviewValue("subtype", nullptr, answer);
    plug__->unviewValue("subSubtype", nullptr, answer);
    if (getPar__("state") != nullptr) {
        // Both browser fields feed the one state parameter; when an answer holds both, state is
        // handled after testState.
        plug__->unviewValue("state", "testState", answer);
        plug__->unviewValue("state", nullptr, answer);
    }
    if (getPar__("sensorSlot") != nullptr) {
        plug__->unviewValue("sensorSlot", nullptr, answer);
    }
    const Json::Value* parameters = JsonConverter::member(answer, "parameter");
    // A "parameter" that is a bare 0 counts as absent. One of another wrong type counts as
    // present, but the isObject tests keep it away from the apply methods.
    const bool hasParameters = parameters != nullptr && !isNumberZero(*parameters);
    if (hasParameters && parameters->isObject()) {
        applyMembers__(answer);
    }
    // A power supply answer without parameters ends here, before its action is read, so a lone
    // "save" does not close the dialog.
    if (intValue__("subtype") == PLUG_TYPE_POWERSUPPLY) {
        if (!hasParameters) {
            return 0;
        }
        if (parameters->isObject()) {
            applyPowerSupplyMembers__(answer);
        }
    }
    const Json::Value* action = JsonConverter::member(answer, "action");
    // asString throws in jsoncpp on an object or array, so an action that is no text is turned
    // away first. The changes requested above stay.
    if (action != nullptr && !action->isString()) {
        BrowserInput::skipped("plug dialog action that is no text skipped:", JsonConverter::typeName(*action));
        return 0;
    }
    // Any other action, or a save on a plug that still lacks something, leaves the dialog open and
    // the requests in place.
    if (action == nullptr || action->asString() != "save" || !configured__()) {
        return 0;
    }
    close__();
    return 0;
}

void PlugViewer::applyMembers__(Json::Value& answer)
{
    // The loop reads from a copy, so nothing unviewValue does to answer can disturb the names and
    // values being walked.
    const Json::Value parameters = answer["parameter"];
    for (const std::string& name : parameters.getMemberNames()) {
        const Json::Value* value = answered(parameters[name]);
        if (value == nullptr) {
            continue;
        }
        if (name == "subtype") {
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // The subtype itself was handled in unViewFromJson; only its consequences follow here.
            // Going back to no plug type resets subSubtype and releases the connected plug, if
            // there is one.
            if (valueP__("subtype")->ReqAsInt() == PLUG_TYPE_UNKNOWN) {
                valueP__("subSubtype")->request("0");
                IProp* connected = valueP__("connectedPlug");
                if (connected != nullptr && connected->asInt() != 0) {
                    connected->request(0);
                }
            }
        } else if (name == "connectedItem") {
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // The old item is cleared before the answered one is read in; the other way round, the
            // clearing would hit the new choice.
            setLocally__("connectedItem", 0);
            plug__->unviewValue("connectedItem", nullptr, answer);
        } else if (getPar__(name.c_str()) == nullptr) {
            // The plug has no such parameter, so the name is only logged. It is escaped because it
            // is text chosen by the browser.
            LOGGER(tools::TextTools::escaped(name), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else {
            LOGGER(tools::TextTools::escaped(name), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            int share = 0;
            JsonConverter::toInt(*value, share);
            // Whichever of the three values is answered goes with the two others to
            // limitPeriodValues, before the answered one is itself taken over below. A new member
            // of this group needs its own branch here.
            if (name == "fadeUpPer") {
                AccessoryView::limitPeriodValues(share, valueP__("fadeDownPer"), valueP__("pulse"));
            } else if (name == "fadeDownPer") {
                AccessoryView::limitPeriodValues(share, valueP__("fadeUpPer"), valueP__("pulse"));
            } else if (name == "pulse") {
                AccessoryView::limitPeriodValues(share, valueP__("fadeUpPer"), valueP__("fadeDownPer"));
            }
            plug__->unviewValue(name.c_str(), nullptr, answer);
        }
    }
}

// Handles what only a power supply has, after applyMembers__ has gone through the same answer. The
// occupied parameter packs two decimal digits for the slots: units for slot13, tens for slot24.
void PlugViewer::applyPowerSupplyMembers__(Json::Value& answer)
{
    const Json::Value parameters = answer["parameter"];
    IProp* occupied = valueP__("occupied");
    for (const std::string& name : parameters.getMemberNames()) {
        const Json::Value& member = parameters[name];
        if (isNumberZero(member)) {
            continue;
        }
        const Json::Value* value = JsonConverter::member(member, "value");
        int number = 0;
        if (value == nullptr) {
            // states is the one member used here without a "value" of its own; its entries carry
            // the values instead.
            if (name != "states" || occupied == nullptr) {
                continue;
            }
            // Both entries request the same parameter, so when both hold a number, shortCircuit is
            // requested last.
            for (const char* state : {"train", "shortCircuit"}) {
                const Json::Value* entry = JsonConverter::member(member, state);
                const Json::Value* stateValue = entry != nullptr ? answered(*entry) : nullptr;
                if (stateValue != nullptr && wholeNumber__(*stateValue, number)) {
                    occupied->request(number);
                }
            }
        } else if (name == "occupied") {
            if (occupied != nullptr && wholeNumber__(*value, number)) {
                occupied->request(number);
            }
        } else if (name == "slot13" || name == "slot24") {
            if (occupied != nullptr && wholeNumber__(*value, number)) {
                // Wide, so that an oversized digit from the browser cannot overflow.
                const long long current = occupied->asInt();
                // Replaces one digit and keeps the other. With 45 stored, a slot13 of 4 gives 40 +
                // 4 = 44, and a slot24 of 0 gives 0 + 5 = 5.
                const long long wanted = name == "slot13" ? current / 10 * 10 + number : number * 10LL + current % 10;
                // A slot24 of 300000000 would give 3000000000 or more, beyond INT_MAX, and is
                // reported instead of being cut by the cast.
                if (wanted < INT_MIN || wanted > INT_MAX) {
                    BrowserInput::skipped("plug dialog occupancy digit beyond the int range skipped:", name);
                } else {
                    occupied->request(static_cast<int>(wanted));
                }
            }
        } else if (name == "subSubtype") {
            // Every readable choice except the multiplexed AC supply gives up the connected plug.
            if (wholeNumber__(*value, number) && number != POWER_SUPPLY_TYPE_MUX_AC_POWERSUPPLY &&
                getPar__("connectedPlug") != nullptr) {
                valueP__("connectedPlug")->request(0);
            }
        } else if (name == "connectedPlug") {
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            setLocally__("connectedPlug", 0);
            plug__->unviewValue("connectedPlug", nullptr, answer);
        }
    }
}

// Decides whether a save may close the dialog, by what each plug type still needs from the user.
bool PlugViewer::configured__()
{
    const int module = plug__->getItemSubtype();
    const bool itemConnected = intValue__("connectedItem") != 0;
    switch (plug__->getSubtype()) {
    case PLUG_TYPE_UNKNOWN:
        return false;
    case PLUG_TYPE_POWERSUPPLY:
        // On this module a power supply is complete by itself; elsewhere it needs either a
        // connected item or a connected plug.
        return module == ITEM_SUBTYPE_BRIDGE_PEV || itemConnected || intValue__("connectedPlug") != 0;
    case PLUG_TYPE_SENSOR:
        // On these three modules a sensor plug stands for one item and needs it connected; on
        // others the slots are enough. The same three modules are singled out in fillOpenDialog__,
        // so a change belongs in both places.
        if (module == ITEM_SUBTYPE_BRIDGE_DAV || module == ITEM_SUBTYPE_BRIDGE_DEV ||
            module == ITEM_SUBTYPE_BRIDGE_DIV) {
            return itemConnected;
        }
        return true;
    case PLUG_TYPE_BOX:
    case PLUG_TYPE_DIGITALBUS:
    case PLUG_TYPE_MUX:
    case PLUG_TYPE_CON:
    case PLUG_TYPE_CON_PAV:
    case PLUG_TYPE_CON_BAV:
    case PLUG_TYPE_CON_CAV:
        return true;
    default:
        // Accessories, turnouts and signals end up here, as does any type not listed above:
        // without a connected item there is nothing to control.
        return itemConnected;
    }
}

// Ends the dialog on both sides: the request switches the notification off on the plug, and the
// two askToRemove calls have the browser drop the element list and the fields that belong to the
// open dialog.
void PlugViewer::close__()
{
    LOGGER("close", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    notification__()->request(false);
    askToRemoveElementList__();
    askToRemoveParameter(CLOSED_FIELDS);
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
