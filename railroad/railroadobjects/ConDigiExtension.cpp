/*
 * Translates between the browser's form of a digital decoder connection and the object's
 * parameters. A decoder output has two spellings, a group address with a slot from 0 to 3 or one
 * single address, and the code converts between them wherever either is shown or received. Two
 * sets of values run side by side: the temp members hold the choices of the connection menu until
 * a connection is checked, while the digital parameters are requested on the object itself.
 * Incoming members pass a range check that depends on the protocol, so the protocol has to be
 * known before an address can be judged. Refused input leads to a warning and mostly also to a
 * notification, together with a parameter change that leaves the object with a pending request.
 */
#include "railroad/railroadobjects/ConDigiExtension.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "parameter/JsonConverter.h"
#include "railroad/constants.h"
#include "railroad/railroadobjects/catalogues/StateCatalogue.h"
#include "tools/CLogger.h"

// Ends at the method's name, so that the argument list written after it picks the overload: level
// and place first with a format, or a finished text first.
#define WARNING ::norvane::tools::CLogger::getInstance()->warning

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using tools::LOG_LEVEL_BASIC;

namespace {

// Outputs per group address. The address arithmetic, the slot checks and the slot lists all rely
// on slots running from 0 to SLOT_COUNT - 1.
const int SLOT_COUNT = 4;

// Takes results computed in 64 bits back to int: a value beyond either end becomes INT_MIN or
// INT_MAX instead of wrapping.
int clampedToInt(int64_t value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// The largest integer not above numerator / denominator (denominator > 0).
int64_t floorDivision(int64_t numerator, int64_t denominator)
{
    // C++ division rounds towards zero, so a negative remainder means the quotient is one too
    // high: -1 / 4 gives 0 with remainder -1, and the result is -1.
    int64_t quotient = numerator / denominator;
    return numerator % denominator < 0 ? quotient - 1 : quotient;
}

// A whole decimal int: no blanks, no trailing characters, no overflow.
bool parsedInt(const char* text, int& out)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    // strtol reports overflow through errno but never clears it, so an old ERANGE would otherwise
    // reject a good number.
    char* end = nullptr;
    errno = 0;
    long value = std::strtol(text, &end, 10);
    // strtol skips leading blanks by itself, hence the look at the first character. The comparison
    // with the int limits matters where long is wider than int. On failure `out` keeps the
    // caller's value.
    if (errno == ERANGE || *end != '\0' || end == text || std::isspace(static_cast<unsigned char>(text[0])) ||
        value < INT_MIN || value > INT_MAX) {
        return false;
    }
    out = static_cast<int>(value);
    return true;
}

// Browser text for a log line, its control characters made visible.
std::string visible(const char* text)
{
    std::string shown;
    for (const char* c = text; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        // Bytes from 0x80 up pass unchanged, so UTF-8 letters stay readable. An escape such as
        // \x0a takes four characters and the terminator, which fits the buffer.
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
            shown += escaped;
        } else {
            shown += *c;
        }
    }
    return shown;
}

// Any other value than `value` that fits an int.
int otherThan(int value)
{
    // INT_MAX has no successor, and adding 1 to it would be undefined, so that one value steps
    // down instead.
    return value == INT_MAX ? value - 1 : value + 1;
}

} // namespace

// The menu starts without a plug, protocol or sensor slot. Address 1 with slot 0 is the first
// output, single address 1.
ConDigiExtension::ConDigiExtension(object_types_t type)
    : RailroadObject(type), tempPlugID(0), tempDigitalProtocol(0), tempDigitalAddress(1), tempDigitalSlot(0),
      tempGrpAddrUsed(false), tempSensorSlot(0)
{
}

ConDigiExtension::~ConDigiExtension() = default;

// Each member goes to the specific hook first and then to the digital check, whose answer is
// handed back to unviewMembers_: false for a digital member it has dealt with, true for the rest.
int ConDigiExtension::unview(Json::Value& root)
{
    unviewMembers_(root, [&](const char* name, const Json::Value& member) {
        unviewSpecificParameterForView_(root, name, member);
        return unviewCheckDigitalParameterForView__(root, name, member);
    });
    return 0;
}

// Does nothing here, so at this level unview is left with the digital check alone.
void ConDigiExtension::unviewSpecificParameterForView_(const Json::Value&, const char*, const Json::Value&) {}

// Groups count from 1 and slots from 0, while single addresses count from 1: group 3 with slot 2
// gives (3 - 1) * 4 + 2 + 1 = 11. Computing in 64 bits keeps an unchecked group from overflowing
// before the clamp.
int ConDigiExtension::getSingleAddress__(int grpAddr, int slot) const
{
    return clampedToInt((static_cast<int64_t>(grpAddr) - 1) * SLOT_COUNT + slot + 1);
}

// The inverse of getSingleAddress__: 11 becomes 14 after the shift, which is group 3 with slot 2.
// Rounding down keeps the slot within 0 to 3 for zero and negative input as well: 0 gives group 0
// with slot 3. The group is not checked here, so callers must test the range themselves.
get_digi_addr_slot_result_t ConDigiExtension::getDigitalAddressAndSlot__(int singleAddress) const
{
    int64_t shifted = static_cast<int64_t>(singleAddress) + SLOT_COUNT - 1;
    int64_t group = floorDivision(shifted, SLOT_COUNT);
    return {static_cast<int>(group), static_cast<int>(shifted - SLOT_COUNT * group)};
}

// The range depends on the protocol, and a protocol other than DCC or MM fails for every address.
// A failed check logs a warning but notifies nobody; that is left to the caller.
bool ConDigiExtension::isDigitalGrpAddrInValidRange__(int digitalProtocol, int digitalAddress) const
{
    return isInRange__(digitalProtocol, digitalAddress, MIN_ACC_GRP_ADDR, MAX_ACC_GRP_ADDR_DCC, MAX_ACC_GRP_ADDR_MM,
                       "Decoder-Gruppenadresse %d außerhalb Bereich; DCC: %d - %d, MM: %d - %d");
}

bool ConDigiExtension::isDigitalSingleAddrInValidRange__(int digitalProtocol, int singleAddress) const
{
    return isInRange__(digitalProtocol, singleAddress, MIN_ACC_SINGLE_ADDR, MAX_ACC_SINGLE_ADDR_DCC,
                       MAX_ACC_SINGLE_ADDR_MM,
                       "Decoder-Einzeladresse %d außerhalb Bereich; DCC: %d - %d, MM: %d - %d");
}

// Reads the "value" of a member as a number. An int is taken as it is and a text is parsed. A text
// that is no whole number gives defaultIfNoString, whereas a missing value or another JSON type
// gives defaultIfNoIntAndNoString. Callers use the two defaults to tell unreadable input from
// absent input.
int ConDigiExtension::getParameterValueAsInt__(const Json::Value& root, const char* paramterName,
                                               const Json::Value& jValueOfParameterName, int defaultIfNoString,
                                               int defaultIfNoIntAndNoString) const
{
    const Json::Value* value = parameter::JsonConverter::member(jValueOfParameterName, "value");
    if (value == nullptr) {
        return defaultIfNoIntAndNoString;
    }
    if (value->isInt()) {
        return value->asInt();
    }
    if (value->isString()) {
        int parsed = 0;
        if (parsedInt(value->asCString(), parsed)) {
            return parsed;
        }
        WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Parameter \"%s\" '%s' nicht in int wandelbar!",
                paramterName, visible(value->asCString()).c_str());
        return defaultIfNoString;
    }
    WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Wert von \"%s\" ist kein string und kein int",
            paramterName);
    LOGGER(root.toStyledString(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return defaultIfNoIntAndNoString;
}

// More than a query: on failure this and the similar checks below also queue a notification and
// leave a pending request on the element.
bool ConDigiExtension::isConParamPlugIDSelected()
{
    if (tempPlugID > 0) {
        return true;
    }
    WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "conPlugID %d ungültig", tempPlugID);
    putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_CON_PLUGID_INVALID);
    return false;
}

// Connectors count from 1, so the initial 0 fails as "none chosen".
bool ConDigiExtension::isConParamSensorSlotSelected(int numberConnectors)
{
    if (tempSensorSlot >= 1 && tempSensorSlot <= numberConnectors) {
        return true;
    }
    WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "conSensorSlot %d ungültig", tempSensorSlot);
    putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_CON_SENSOR_CONNECTOR_INVALID);
    return false;
}

// Must hold before an address is checked, since the address limits belong to the protocol. The
// initial 0 fails here too.
bool ConDigiExtension::isConDigitalProtocolSelected__()
{
    if (tempDigitalProtocol == PROTOCOL_DCC || tempDigitalProtocol == PROTOCOL_MM) {
        return true;
    }
    WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "conDigitalProtokoll %d ungültig",
            tempDigitalProtocol);
    putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_CON_DIGITAL_PROTOCOL_INVALID);
    return false;
}

bool ConDigiExtension::areAllParamSetForConnectPowerSupply()
{
    // Both checks run before their results are combined, so that one attempt reports every wrong
    // choice and not just the first.
    bool plug = isConParamPlugIDSelected();
    // Unlike for a sensor, 0 is accepted here: a connector left unchosen does not stop the
    // connection.
    bool connector = tempSensorSlot == 0 || tempSensorSlot == 1;
    if (!connector) {
        WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "conSensorSlot %d ungültig", tempSensorSlot);
        putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_CON_PS_CONNECTOR_INVALID);
    }
    return plug && connector;
}

// Collects all failures as for the power supply. Without a valid protocol the address counts as
// wrong but gets no notification of its own, because there is no range to measure it against.
bool ConDigiExtension::areAllParamSetForConnectDigital()
{
    bool plug = isConParamPlugIDSelected();
    bool protocol = isConDigitalProtocolSelected__();
    bool address = false;
    if (protocol) {
        if (tempGrpAddrUsed) {
            address = isDigitalGrpAddrInValidRange__(tempDigitalProtocol, tempDigitalAddress);
            if (!address) {
                putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID);
            }
        } else {
            // The menu keeps group and slot even when a single address was typed, so the single
            // address is rebuilt from them for the check.
            address = isDigitalSingleAddrInValidRange__(tempDigitalProtocol,
                                                        getSingleAddress__(tempDigitalAddress, tempDigitalSlot));
            if (!address) {
                putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_DECODER_SINGLE_ADDRESS_DIRECT_INVALID);
            }
        }
    }
    // The address check cannot stand in for this one: group 1 with slot 5 would yield single
    // address 6, which looks like an ordinary address.
    bool slot = tempDigitalSlot >= 0 && tempDigitalSlot < SLOT_COUNT;
    if (!slot) {
        WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                "Decoder-Ausgang konnte nicht korrekt bestimmt werden: %d", tempDigitalSlot);
        putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_CON_DIGITAL_SLOT_INVALID);
    }
    return plug && protocol && address && slot;
}

// Requests the removal of the item link and puts the menu's choices back to the values they have
// after construction.
void ConDigiExtension::disconnectTpElVOrTpMElV()
{
    requestValue__("itemID", 0);
    tempPlugID = 0;
    tempDigitalProtocol = 0;
    tempDigitalAddress = 1;
    tempDigitalSlot = 0;
    tempSensorSlot = 0;
}

// Shows the menu's temporary choices, not the object's parameters. Each slot is labelled with the
// single address it stands for: for group 3 the slots 0 to 3 read 9, 10, 11 and 12.
void ConDigiExtension::viewConnectionMenuTpElTpMEl_(Json::Value& root) const
{
    Json::Value& parameters = root["parameter"];
    for (int slot = 0; slot < SLOT_COUNT; ++slot) {
        parameters["conDigitalSlot"]["values"][std::to_string(slot)] = getSingleAddress__(tempDigitalAddress, slot);
    }
    parameters["conDigitalSlot"]["value"] = tempDigitalSlot;
    parameters["conDigitalAddress"]["value"] = tempDigitalAddress;
    parameters["conDigitalSingleAddrDirect"]["value"] = getSingleAddress__(tempDigitalAddress, tempDigitalSlot);
}

// Takes one member of the connection menu and returns true if the name belongs to the menu, even
// when its value was refused. Values are stored before they are checked, so an address out of
// range stays in the menu and areAllParamSetForConnectDigital has to reject it again.
bool ConDigiExtension::unviewConnectionMenuTpElTpMEl_(const Json::Value& root, const char* parameterName,
                                                      const Json::Value& jValueOfParameterName)
{
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%s", "");
    const std::string name = parameterName;
    const bool isObject = jValueOfParameterName.isObject();
    // A member that is no object resets the choice. An object without a usable value keeps the
    // current one, while a text that is no number gives 0.
    auto choice = [&](int current, int reset) {
        return isObject ? getParameterValueAsInt__(root, parameterName, jValueOfParameterName, 0, current) : reset;
    };
    if (name == "conPlugID") {
        tempPlugID = choice(tempPlugID, 0);
    } else if (name == "conDigitalProtocol") {
        tempDigitalProtocol = choice(tempDigitalProtocol, 0);
    } else if (name == "conDigitalAddress") {
        tempDigitalAddress = choice(tempDigitalAddress, 1);
        if (isObject) {
            setTpElOrTpMElRequested__();
        }
        // The protocol check comes first and sends its own notification, so a missing protocol is
        // not reported as a wrong address as well.
        if (isConDigitalProtocolSelected__() &&
            !isDigitalGrpAddrInValidRange__(tempDigitalProtocol, tempDigitalAddress)) {
            putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID);
        }
    } else if (name == "conDigitalSlot") {
        tempDigitalSlot = choice(tempDigitalSlot, 0);
    } else if (name == "conDigitalSingleAddrDirect") {
        // Both defaults are 0 here, so absent or unreadable input is split like single address 0,
        // into group 0 and slot 3.
        int single = isObject ? getParameterValueAsInt__(root, parameterName, jValueOfParameterName, 0, 0) : 0;
        get_digi_addr_slot_result_t split = getDigitalAddressAndSlot__(single);
        tempDigitalAddress = split.digiAddr;
        tempDigitalSlot = split.digiSlot;
        // Tests the number as received, not the pair it was split into.
        if (isConDigitalProtocolSelected__() && !isDigitalSingleAddrInValidRange__(tempDigitalProtocol, single)) {
            putNextActionAndSetTpElOrTpMElRequested__(INTERNAL_NOTIFICATION_DECODER_SINGLE_ADDRESS_DIRECT_INVALID);
        }
    } else if (name == "conSensorSlot") {
        tempSensorSlot = choice(tempSensorSlot, 0);
    } else if (name == "itemID") {
        // The item number may arrive bare or wrapped in an object. Only the wrapped form can lack
        // a value, and that clears the link.
        const Json::Value* value = isObject ? parameter::JsonConverter::member(jValueOfParameterName, "value")
                                            : &jValueOfParameterName;
        if (value == nullptr) {
            requestValue__("itemID", 0);
        } else if (value->isInt() && value->asInt() != 0 && value->asInt() == getID()) {
            // Its own item would be removed with it a second time.
            WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "Obj %d nennt sich selbst als itemID", getID());
        } else if (value->isInt()) {
            requestValue__("itemID", value->asInt());
        } else {
            WARNING("itemID is not integer", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            LOGGER(root.toStyledString(), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // A bare value that is no int clears the link, whereas an unusable value inside an
            // object leaves it as it was.
            if (!isObject) {
                requestValue__("itemID", 0);
            }
        }
    } else {
        return false;
    }
    return true;
}

bool ConDigiExtension::admitsItemNumber_(StateCatalogue& states, const std::map<int, std::string>& kinds,
                                         const std::string& name, double number)
{
    // Has to be known before the casts below, as converting a double outside the range of int is
    // undefined. NaN fails too, because it never equals itself.
    const bool whole = std::trunc(number) == number && number >= INT_MIN && number <= INT_MAX;
    if (name == "subtype") {
        return whole && kinds.count(static_cast<int>(number)) == 1;
    }
    if (name == "state") {
        // The state is judged against the requested subtype, so a subtype requested beforehand
        // already counts. An object without a subtype admits any whole state.
        IProp* kind = getValueP("subtype");
        return whole && (kind == nullptr || states.admits(kind->ReqAsInt(), static_cast<int>(number)));
    }
    // Other names are not restricted here, not even to whole numbers.
    return true;
}

// Adds the derived entries only where they are needed: the full view gets everything, other views
// just what an undeployed address or slot changes.
int ConDigiExtension::viewDigitalParameterForView_(Json::Value& root, parameter::view_type_t viewtype)
{
    viewValue("digitalAddress", "digitalAddress", viewtype, root);
    viewValue("digitalSlot", "digitalSlot", viewtype, root);
    viewValue("digitalProtocol", "digitalProtocol", viewtype, root);
    IProp* address = getValueP("digitalAddress");
    IProp* slot = getValueP("digitalSlot");
    bool slotList = false;
    bool singleAddress = false;
    if (viewtype == parameter::VIEW_TYPE_FULL) {
        viewSetupType(root, "digitalProtocol", "select", 0, 1, 20, -1);
        root["parameter"]["digitalProtocol"]["values"][std::to_string(PROTOCOL_DCC)] = "DCC";
        root["parameter"]["digitalProtocol"]["values"][std::to_string(PROTOCOL_MM)] = "MM";
        viewSetupType(root, "digitalAddress", "text", 0, 1, 21, -1);
        viewSetupType(root, "digitalSlot", "select", 0, 1, 22, -1);
        viewSetupType(root, "digitalSingleAddrDirect", "text", 0, 1, 23, -1);
        slotList = true;
        singleAddress = true;
    } else if (address != nullptr && address->undeployed()) {
        // A new group relabels every slot: going from 3 to 4 turns 9 to 12 into 13 to 16. A new
        // slot alone, handled below, changes only the single address.
        slotList = true;
        singleAddress = true;
    } else if (slot != nullptr && slot->undeployed()) {
        singleAddress = true;
    }
    int group = address != nullptr ? address->asInt() : 0;
    if (slotList) {
        for (int i = 0; i < SLOT_COUNT; ++i) {
            root["parameter"]["digitalSlot"]["values"][std::to_string(i)] = getSingleAddress__(group, i);
        }
    }
    if (singleAddress) {
        root["parameter"]["digitalSingleAddrDirect"]["value"] =
            getSingleAddress__(group, slot != nullptr ? slot->asInt() : 0);
    }
    return 0;
}

// Checks a digital member and requests it on the object. Returns false once it has dealt with the
// member, whether accepted or refused, and true for members it leaves alone.
bool ConDigiExtension::unviewCheckDigitalParameterForView__(const Json::Value& root, const char* parameterName,
                                                           const Json::Value& jValueOfParameterName)
{
    IProp* protocolValue = getValueP("digitalProtocol");
    if (protocolValue == nullptr) {
        WARNING("Parameter \"digitalProtocol\" nicht vorhanden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return true;
    }
    const std::string name = parameterName;
    if (name == "digitalSlot") {
        // With -1 for both defaults, absent and unreadable values fail the range test below, and
        // the slot keeps its value.
        int slot = getParameterValueAsInt__(root, parameterName, jValueOfParameterName, -1, -1);
        if (slot >= 0 && slot < SLOT_COUNT) {
            requestValue__("digitalSlot", slot);
        } else {
            WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                    "Decoder-Ausgang konnte nicht korrekt bestimmt werden: %d", slot);
        }
        return false;
    }
    // The members of one message need not arrive protocol first, so an address is measured against
    // the protocol the same message brings, if it brings a valid one.
    const int protocol = protocolInMessage__(root, protocolValue->asInt());
    if (name == "digitalProtocol") {
        int newProtocol = getParameterValueAsInt__(root, parameterName, jValueOfParameterName, 0, 0);
        protocolValue->request(newProtocol);
        // The address this message leaves behind must fit the new protocol.
        IProp* address = getValueP("digitalAddress");
        // ReqAsInt sees an address already requested by this message. One that does not fit,
        // whether too high or too low, is replaced by the highest group of the new protocol.
        if (address != nullptr && (newProtocol == PROTOCOL_DCC || newProtocol == PROTOCOL_MM) &&
            !isDigitalGrpAddrInValidRange__(newProtocol, address->ReqAsInt())) {
            address->request(newProtocol == PROTOCOL_DCC ? MAX_ACC_GRP_ADDR_DCC : MAX_ACC_GRP_ADDR_MM);
            putNextAction(InternalNotification(INTERNAL_NOTIFICATION_DEC_GRP_ADDR_INVALID_AFTER_PROTO_CHANGE));
        }
        return false;
    }
    if (name == "digitalAddress") {
        int group = getParameterValueAsInt__(root, parameterName, jValueOfParameterName, 0, 0);
        // Without a protocol yet, the widest range: choosing one checks it again.
        if (isDigitalGrpAddrInValidRange__(protocol == 0 ? PROTOCOL_DCC : protocol, group)) {
            requestValue__("digitalAddress", group);
        } else {
            resendDigitalAddress__(INTERNAL_NOTIFICATION_DECODER_GRP_ADDRESS_INVALID);
        }
        return false;
    }
    // Without a protocol the direct single address is not handled, so neither address nor slot
    // changes.
    if (protocol == 0) {
        return true;
    }
    if (name == "digitalSingleAddrDirect") {
        int single = getParameterValueAsInt__(root, parameterName, jValueOfParameterName, 0, 0);
        if (isDigitalSingleAddrInValidRange__(protocol, single)) {
            // One typed number sets both parameters: 11 requests address 3 and slot 2.
            get_digi_addr_slot_result_t split = getDigitalAddressAndSlot__(single);
            requestValue__("digitalAddress", split.digiAddr);
            requestValue__("digitalSlot", split.digiSlot);
        } else {
            resendDigitalAddress__(INTERNAL_NOTIFICATION_DECODER_SINGLE_ADDRESS_DIRECT_INVALID);
        }
        return false;
    }
    return true;
}

// Looks ahead in the whole message for parameter, digitalProtocol, value. A missing or unreadable
// value, or one that is neither DCC nor MM, falls back to the stored protocol.
int ConDigiExtension::protocolInMessage__(const Json::Value& root, int storedProtocol) const
{
    const Json::Value* parameters = parameter::JsonConverter::member(root, "parameter");
    const Json::Value* member =
        parameters != nullptr ? parameter::JsonConverter::member(*parameters, "digitalProtocol") : nullptr;
    const Json::Value* value = member != nullptr ? parameter::JsonConverter::member(*member, "value") : nullptr;
    int protocol = 0;
    // parsedInt fills `protocol` inside the condition below, so passing both branches means a
    // number was read from either an int or a text.
    if (value != nullptr && value->isInt()) {
        protocol = value->asInt();
    } else if (value == nullptr || !value->isString() || !parsedInt(value->asCString(), protocol)) {
        return storedProtocol;
    }
    return protocol == PROTOCOL_DCC || protocol == PROTOCOL_MM ? protocol : storedProtocol;
}

void ConDigiExtension::putNextActionAndSetTpElOrTpMElRequested__(internal_notification_id_t id)
{
    setTpElOrTpMElRequested__();
    putNextAction(InternalNotification(id));
}

// Leaves the element with a pending request without altering what it ends up with. Plan elements
// use "occupied" for this and micro elements "rotation"; other object types, and elements lacking
// the parameter, are left untouched.
void ConDigiExtension::setTpElOrTpMElRequested__()
{
    int type = intValue_("type");
    if (type == OBJECT_TYPE_TRACKPLANELEMENT) {
        IProp* occupied = getValueP("occupied");
        if (occupied != nullptr) {
            bool stored = occupied->asBool();
            // The order matters: the opposite value is put in place and deployed first, so that
            // the request for the stored value differs from it and counts as a change.
            occupied->set(!stored);
            occupied->deployChange();
            occupied->request(stored);
        }
    } else if (type == OBJECT_TYPE_TRACKPLANMICROELEMENT) {
        IProp* rotation = getValueP("rotation");
        if (rotation != nullptr) {
            int stored = rotation->asInt();
            // Half a turn away, 90 becoming 270 for example. Close to INT_MAX it turns the other
            // way, since the sum would overflow.
            rotation->set(stored <= INT_MAX - 180 ? stored + 180 : stored - 180);
            rotation->deployChange();
            rotation->request(stored);
        }
    }
}

// Brings the valid address back after a refused one, by the same detour: a stored 5 is set to 6
// and deployed, then 5 is requested. The notification names this object's id and goes out even if
// there is no address parameter.
void ConDigiExtension::resendDigitalAddress__(internal_notification_id_t id)
{
    IProp* address = getValueP("digitalAddress");
    if (address != nullptr) {
        int stored = address->asInt();
        address->set(otherThan(stored));
        address->deployChange();
        address->request(stored);
    }
    putNextAction(InternalNotification(id, getID()));
}

// Objects differ in the parameters they have; a missing one is passed over silently, so callers
// need not test for it.
void ConDigiExtension::requestValue__(const char* name, int value)
{
    IProp* property = getValueP(name);
    if (property != nullptr) {
        property->request(value);
    }
}

bool ConDigiExtension::isInRange__(int digitalProtocol, int address, int min, int maxDcc, int maxMm,
                                   const char* warning) const
{
    if (address >= min && ((digitalProtocol == PROTOCOL_DCC && address <= maxDcc) ||
                           (digitalProtocol == PROTOCOL_MM && address <= maxMm))) {
        return true;
    }
    // The caller's format must take exactly these five ints in this order: the address, then
    // minimum and maximum for DCC, then the same for MM.
    WARNING(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, warning, address, min, maxDcc, min, maxMm);
    return false;
}

} // namespace railroadcontrol
} // namespace norvane
