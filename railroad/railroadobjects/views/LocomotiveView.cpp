/*
 * Holds the settings of a locomotive or wagon as parameters and carries them into the creation
 * statement and to and from the browser form. The form is written by view, which lets
 * viewDecoder__ add or remove fields to suit the kind of vehicle and its decoder. In the other
 * direction unview walks the members the browser sent and requests new values, with separate paths
 * for speed, lights, function keys and address. The parameter "address" holds both the number and
 * the extended mark, so two form fields read and write the same value.
 */
#include "railroad/railroadobjects/views/LocomotiveView.h"

#include <algorithm>
#include <set>
#include <vector>

#include "parameter/JsonConverter.h"
#include "parameter/ValueConversion.h"
#include "railroad/constants.h"
#include "railroad/railroadobjects/views/BrowserInput.h"
#include "railroad/railroadobjects/views/BrowserRanges.h"
#include "railroad/railroadobjects/views/BrowserValues.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "trackplan/rolling/DecoderType.h"

namespace norvane {
namespace railroadcontrol {

using parameter::IProp;
using parameter::JsonConverter;
using parameter::VIEW_TYPE_FULL;
using parameter::view_type_t;
using tools::LOG_LEVEL_BASIC;

namespace {

// Each function key has one bit in a 32-bit mask, key k at bit k - 1, so a mask has no room for
// more keys than this.
const int FUNCTION_KEYS = 32;
// Both bits together mark an extended address. Address 1000 is stored as 0xC000 + 1000 = 50152,
// and masking with ADDRESS_PART gives 1000 back.
const int EXTENDED_FORM = 0xC000;
const int ADDRESS_PART = 0x3FFF;

// Maps each key number to its parameter name: with the kind "Name", key 1 gives "f1Name" and key
// 32 gives "f32Name".
std::map<int, std::string> functionParameterNames(const char* kind)
{
    std::map<int, std::string> names;
    for (int k = 1; k <= FUNCTION_KEYS; ++k) {
        names[k] = "f" + std::to_string(k) + kind;
    }
    return names;
}

// Made once: every locomotive names its function keys alike.
const std::map<int, std::string>& functionNames()
{
    static const std::map<int, std::string> NAMES = functionParameterNames("Name");
    return NAMES;
}

const std::map<int, std::string>& functionIcons()
{
    static const std::map<int, std::string> ICONS = functionParameterNames("Icon");
    return ICONS;
}

// One of the two bits alone is not enough. A negative number such as -1 has both set and would
// count as extended, so unviewAddress__ must read the mark before it requests -1.
bool isExtended(int address)
{
    return (address & EXTENDED_FORM) == EXTENDED_FORM;
}

// The browser's number for an address: a number, or the number a text begins with.
bool addressNumber(const Json::Value& v, int& out)
{
    // A text does not fail here: "12abc" reads as 12. An object, an array or null gives false and
    // leaves `out` as it was.
    if (v.isString()) {
        out = parameter::ValueConversion::leadingInt(v.asCString());
        return true;
    }
    return v.isNumeric() && JsonConverter::toInt(v, out);
}

// A member of a function key as a number; anything else counts as 0.
int keyNumber(const Json::Value& key, const char* name)
{
    const Json::Value* member = JsonConverter::member(key, name);
    int number = 0;
    // Booleans are admitted beside numbers, but a text such as "1" is not and counts as 0.
    if (member == nullptr || !(member->isBool() || member->isNumeric()) || !JsonConverter::toInt(*member, number)) {
        return 0;
    }
    return number;
}

void removeFields(Json::Value& root, std::initializer_list<const char*> aliases)
{
    for (const char* alias : aliases) {
        parameter::Parameterisable::viewRemoveFormParameter(root, alias);
    }
}

// The browser may not set the id nor the slot the base manager gives.
const std::set<std::string> NOT_FROM_BROWSER = {"id", "digitalSlot"};

// The keys are parameter names, so the limits of the form field "type" stand under "subtype"; 1 to
// 5 are the kinds that view offers.
const BrowserRanges::table_t RANGES = {
    {"subtype", BrowserRanges::oneOf({1, 2, 3, 4, 5})},
    {"speedIntMin", BrowserRanges::pwm()},
    {"speedIntMax", BrowserRanges::pwm()},
    {"speedIntStart", BrowserRanges::pwm()},
    {"speedMax", BrowserRanges::atLeast(0)},
    {"length", BrowserRanges::atLeast(0)},
    {"speedSteps", BrowserRanges::speedSteps()},
};

std::vector<parameter::ParameterDefinition> locomotiveParameters()
{
    using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
    using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
    std::vector<parameter::ParameterDefinition> definitions;
    // This local addPar only collects definitions; the constructor makes the parameters from them
    // with addPars.
    auto addPar = [&definitions](const std::string& name, parameter::norvane_par_t kind,
                           parameter::norvane_par_visibility_t visibility) {
        definitions.push_back({parameter::SharedName(name.c_str()), kind, visibility});
    };
    addPar("name", parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("subtype", parameter::NORVANE_PAR_SUBTYPE, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("track", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("speed", parameter::NORVANE_PAR_VELOCITY, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("speedTarget", parameter::NORVANE_PAR_VELOCITY, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("speedMax", parameter::NORVANE_PAR_VELOCITY, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("speedIntMin", parameter::NORVANE_PAR_PWM, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("speedIntMax", parameter::NORVANE_PAR_PWM, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("speedIntStart", parameter::NORVANE_PAR_PWM, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("useKickStart", parameter::NORVANE_PAR_BOOL, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("direction", parameter::NORVANE_PAR_DIRECTION, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("decoderType", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("speedSteps", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("digitalSlot", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("address", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("length", parameter::NORVANE_PAR_DECIMAL, NORVANE_PAR_VISIBILITY_VISIBLE);
    // The maps run in number order, so f2Icon comes before f10Icon, and all icons come before the
    // names.
    for (const auto& icon : functionIcons()) {
        addPar(icon.second, parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    }
    for (const auto& name : functionNames()) {
        addPar(name.second, parameter::NORVANE_PAR_TEXT, NORVANE_PAR_VISIBILITY_INVISIBLE);
    }
    addPar("switchFunctions", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("activeFunctions", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_INVISIBLE);
    addPar("frontlight", parameter::NORVANE_PAR_STATES, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("light", parameter::NORVANE_PAR_STATES, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("emergency", parameter::NORVANE_PAR_BOOL, NORVANE_PAR_VISIBILITY_VISIBLE);
    addPar("functions", parameter::NORVANE_PAR_NUMBER, NORVANE_PAR_VISIBILITY_VISIBLE);
    return definitions;
}

// Made once: every locomotive makes the same parameters, all at once.
const std::vector<parameter::ParameterDefinition>& locomotiveParameterDefinitions()
{
    static const std::vector<parameter::ParameterDefinition> DEFINITIONS = locomotiveParameters();
    return DEFINITIONS;
}

} // namespace

LocomotiveView::LocomotiveView()
    : RailroadObject(OBJECT_TYPE_LOCOMOTIVE), parameterFunctionNamesMap(functionNames()),
      parameterFunctionIconsMap(functionIcons())
{
    const std::vector<parameter::ParameterDefinition>& definitions = locomotiveParameterDefinitions();
    addPars(definitions.data(), definitions.size());

    // These values must follow addPars, which makes the parameters that the names here refer to.
    setPar("track", 2);
    setPar("speedMax", 120.0);
    setPar("speedIntMin", 70);
    setPar("speedIntMax", 500);
    setPar("speedIntStart", 15);
    setPar("useKickStart", true);
    setPar("direction", 1);
    setPar("address", 0);
    setPar("decoderType", 0);
    setPar("speedSteps", 0);
    setPar("digitalSlot", -1);
    setPar("length", 4.0);
}

LocomotiveView::~LocomotiveView() = default;

NewObjectStatement LocomotiveView::buildNewObjectStatement()
{
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_LOCOMOTIVE);
    // Decoder type, address, speed steps and function keys are not among the arguments, so this
    // statement alone does not carry them.
    statement.add(getValueP("name")->asChar())
        .add(intValue_("track"))
        .add(getValueP("length")->asDouble())
        .add(intValue_("speedMax"))
        .add(intValue_("speedIntMin"))
        .add(intValue_("speedIntMax"))
        .add(intValue_("speedIntStart"))
        .add(getValueP("useKickStart")->asBool())
        .add(intValue_("subtype"))
        .add(intValue_("speedMax"))
        .add(intValue_("direction"));
    return statement;
}

bool LocomotiveView::isLoc()
{
    // 4 and 5 are the two wagon kinds in the choices of view. Any other number counts as a
    // locomotive, even one outside 1 to 5.
    int subtype = intValue_("subtype");
    return subtype != 4 && subtype != 5;
}

// No model is built for a locomotive here: the call is logged and answered with -1, as in
// updateViewObjectModel.
int LocomotiveView::initViewObjectModel()
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return -1;
}

int LocomotiveView::updateViewObjectModel()
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return -1;
}

void LocomotiveView::processUpdate(Observable*)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
}

// Fits an address into the range of the current decoder type and adds the extended mark where it
// applies. Only DCC trains have extended addresses; for every other type the flag is ignored and
// the MM limits hold. `outOfRange` may be null, and it is only ever set to true, so the caller
// must start it at false.
int LocomotiveView::addressInt16__(int address, bool extended, bool* outOfRange)
{
    int low = MIN_ADDR_MM;
    int high = MAX_ADDR_MM;
    int offset = 0;
    if (intValue_("decoderType") == DECODER_TYPE_DCC_TRAIN) {
        if (extended) {
            low = MIN_EXT_ADDR_DCC;
            high = MAX_EXT_ADDR_DCC;
            offset = EXTENDED_FORM;
        } else {
            low = MIN_BASE_ADDR_DCC;
            high = MAX_BASE_ADDR_DCC;
        }
    }
    // Clamping comes before the offset, because the limits are meant for the plain number. An
    // extended address that is too large ends as 0xC000 + MAX_EXT_ADDR_DCC.
    int clamped = address < low ? low : (address > high ? high : address);
    if (clamped != address && outOfRange != nullptr) {
        *outOfRange = true;
    }
    return offset + clamped;
}

// ---- web form ----

int LocomotiveView::view(Json::Value& root, view_type_t viewType, IWebObject*)
{
    // A full view also writes units, labels and choices. In other views the address and the
    // decoder part go out only when one of their parameters is undeployed.
    bool full = viewType == VIEW_TYPE_FULL;
    viewHeader(root);
    viewValue("speed", "speed", viewType, root);
    viewSub("speedTarget", "speed", "target", viewType, root);
    viewSub("speedMax", "speed", "max", viewType, root);
    viewDirect("direction", "direction", viewType, root);
    viewValue("name", "name", viewType, root);
    viewValue("subtype", "type", viewType, root);
    for (const char* name : {"decoderType", "speedMax", "speedIntMin", "speedIntMax", "speedIntStart", "useKickStart",
                             "speedSteps", "length"}) {
        viewValue(name, name, viewType, root);
    }
    if (full) {
        root["parameter"]["items"] = Json::Value(Json::arrayValue);
        root["parameter"]["speed"]["unit"] = "km/h";
    }
    IProp* address = getValueP("address");
    // One parameter feeds two form fields, so a change to either sends both: 50152 goes out as
    // address 1000 with extended "1".
    if (full || address->undeployed()) {
        int stored = address->asInt();
        root["parameter"]["address"]["value"] = stored & ADDRESS_PART;
        root["parameter"]["extended"]["value"] = isExtended(stored) ? "1" : "0";
    }
    if (full) {
        viewSetupType(root, "name", "text", 1, 0, 2, -1);
        viewSetupType(root, "type", "select", 1, 1, 3, -1);
        const char* const kinds[][2] = {
            {"1", "Diesellok"}, {"2", "Dampflok"}, {"3", "S-Bahn"}, {"4", "Personenwagen"}, {"5", "Güterwagen"}};
        for (const auto& kind : kinds) {
            root["parameter"]["type"]["values"][kind[0]] = kind[1];
        }
        FormRows::slider(root, "length", 1, 25, 1, 100, 0.1);
    }
    // Which fields apply depends on the kind of vehicle and the decoder, so a change to either
    // sends the setup again even in a partial view. This step must stay last, since it takes out
    // fields that the lines above may have written.
    if (full || getValueP("subtype")->undeployed() || getValueP("decoderType")->undeployed()) {
        viewDecoder__(root);
    }
    return 0;
}

void LocomotiveView::viewDecoder__(Json::Value& root)
{
    if (!isLoc()) {
        // A wagon has no use for these fields, but view may already have written some of them, so
        // it is not enough to skip their setup.
        removeFields(root, {"decoderType", "speedMax", "speedIntMin", "speedIntMax", "speedIntStart", "useKickStart",
                            "extended", "address", "speedSteps", "funcs"});
        return;
    }
    viewSetupType(root, "decoderType", "select", 1, 1, 5, -1);
    Json::Value& decoders = root["parameter"]["decoderType"]["values"];
    decoders["1"] = "DCC";
    decoders["2"] = "Märklin Motorola";
    decoders["3"] = "Märklin Motorola 2";
    decoders["7"] = "DC Power";
    Settings* settings = Settings::getInstance();
    if (settings->isMiddleRail() && settings->getTrackType() == TRACK_TYPE_H0) {
        decoders["6"] = "AC Power";
    }
    FormRows::slider(root, "speedMax", 1, 10, 0, 500, 1);
    FormRows::slider(root, "speedIntMin", 1, 11, 0, 1000, 1);
    FormRows::slider(root, "speedIntMax", 1, 12, 0, 1000, 1);
    int decoder = intValue_("decoderType");
    // The digital train decoders get address, speed steps and function keys; the analog and
    // unknown ones get start speed and kick start instead. Each of these branches also removes the
    // fields of the other, which view may have written without looking at the decoder type.
    switch (decoder) {
    case DECODER_TYPE_DCC_TRAIN:
    case DECODER_TYPE_MM1_TRAIN:
    case DECODER_TYPE_MM2_TRAIN:
        if (decoder == DECODER_TYPE_DCC_TRAIN) {
            viewSetupType(root, "extended", "select", 1, 1, 20, -1);
            root["parameter"]["extended"]["values"]["0"] = "sel_primary";
            root["parameter"]["extended"]["values"]["1"] = "sel_extended";
        } else {
            // addressInt16__ ignores the extended flag for these decoders, so the choice would
            // have no effect.
            removeFields(root, {"extended"});
        }
        viewSetupType(root, "address", "text", 1, 1, 21, -1);
        viewSetupType(root, "speedSteps", "select", 1, 1, 22, -1);
        for (const char* steps : {"14", "28", "128"}) {
            root["parameter"]["speedSteps"]["values"][steps] = steps;
        }
        root["parameter"]["speedSteps"]["values"]["0"] = "-";
        viewSetupType(root, "funcs", "trainFunctions", 1, 0, 30, -1);
        // This is full even when the caller asked for a partial view: after a change of decoder
        // the key list may be new to the form, and a partial list would leave keys without name or
        // icon.
        viewFunctions__(root, VIEW_TYPE_FULL);
        removeFields(root, {"speedIntStart", "useKickStart"});
        break;
    case DECODER_TYPE_UNKNOWN:
    case DECODER_TYPE_ANALOG_AC:
    case DECODER_TYPE_ANALOG_DC:
        FormRows::slider(root, "speedIntStart", 1, 15, 0, 1000, 1);
        viewSetupType(root, "useKickStart", "select", 1, 1, 16, -1);
        root["parameter"]["useKickStart"]["values"]["0"] = "sel_no";
        root["parameter"]["useKickStart"]["values"]["1"] = "sel_yes";
        removeFields(root, {"extended", "address", "speedSteps", "funcs"});
        break;
    case DECODER_TYPE_DCC_ACCESSORY:
    case DECODER_TYPE_MM_ACCESSORY:
    case DECODER_TYPE_MM_FUNCTION:
        // These types only cause a log line. The fields set up before the switch stay in the form,
        // and nothing is removed.
        tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                               "Decoder-Typ %d sollte hier nicht vorkommen", decoder);
        break;
    default:
        break;
    }
}

int LocomotiveView::unview(Json::Value& root)
{
    // A request without a parameter object is not an error: nothing changes and the result is 0.
    const Json::Value* parameters = JsonConverter::member(root, "parameter");
    if (parameters == nullptr || !parameters->isObject()) {
        return 0;
    }
    // The direction is a bare integer under its name, not an object with a "value", so it is read
    // apart and the loop below passes it over.
    const Json::Value* direction = JsonConverter::member(*parameters, "direction");
    if (direction != nullptr) {
        if (direction->isInt()) {
            unviewDirect("direction", nullptr, root);
        } else {
            BrowserInput::skipped("direction that is no integer skipped:", JsonConverter::typeName(*direction));
        }
    }
    // The names come in byte order, so "address" is handled before "extended", which then builds
    // on the address just requested.
    for (const std::string& name : parameters->getMemberNames()) {
        const Json::Value& member = (*parameters)[name];
        if (name == "speed") {
            // Only "target" is taken from the speed. A current or maximum speed sent along with it
            // has no effect here.
            const Json::Value* target = member.isObject() ? JsonConverter::member(member, "target") : nullptr;
            if (target != nullptr) {
                // Within the locomotive's speeds.
                const double speed = target->isNumeric() ? target->asDouble() : 0.0;
                // A target that is no number counts as 0 and so asks for a stop. With a maximum of
                // 120, a target of 150 becomes 120 and one of -5 becomes 0.
                getValueP("speedTarget")->request(std::min(std::max(speed, 0.0), getValueP("speedMax")->asDouble()));
            }
        } else if (name == "states") {
            if (member.isObject()) {
                // States other than these two lights are passed over without a log line.
                for (const std::string& state : member.getMemberNames()) {
                    if (state == "lightHead") {
                        unviewStates("frontlight", "lightHead", root);
                    } else if (state == "lightInterior") {
                        unviewStates("light", "lightInterior", root);
                    }
                }
            }
        } else if (name == "funcs") {
            LOGGER("functions received", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            unviewFunctions(root);
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        } else if (name == "address") {
            unviewAddress__(member);
        } else if (name == "extended") {
            unviewExtended__(member);
        } else if (name != "direction") {
            const Json::Value* value = member.isObject() ? JsonConverter::member(member, "value") : nullptr;
            // The form calls the subtype "type". Without a parameter of that name, or without a
            // "value" in the member, the type check is left out and unviewValue gets the name as
            // it came.
            IProp* own = getValueP(name == "type" ? "subtype" : name.c_str());
            // Serves only the check, which needs somewhere to put the converted value; unviewValue
            // reads the value from `root` again.
            Json::Value read;
            if (NOT_FROM_BROWSER.count(name) != 0) {
                BrowserInput::skipped("not to be set from the browser:", name);
            } else if (value != nullptr && own != nullptr && !BrowserValues::inTypeOf(own, *value, read)) {
                BrowserInput::skipped("value of a wrong type skipped for", name);
            } else {
                unviewValue(name.c_str(), nullptr, root);
            }
        }
    }
    return 0;
}

bool LocomotiveView::admitsBrowserNumber_(const std::string& name, double number)
{
    return BrowserRanges::admits(RANGES, name, number);
}

void LocomotiveView::unviewAddress__(const Json::Value& member)
{
    const Json::Value* v = member.isObject() ? JsonConverter::member(member, "value") : nullptr;
    if (v == nullptr) {
        return;
    }
    IProp* address = getValueP("address");
    // The mark comes from the requested address, so an edit of the number keeps the form of
    // address asked for last.
    bool extended = isExtended(address->ReqAsInt());
    int number = 1;
    // Unlike most fields, a value of the wrong kind is not skipped: it becomes address 1, which is
    // then clamped like any other number.
    if (!addressNumber(*v, number)) {
        LOGGER("JSon parameter of incompatible type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        // Set again, so that nothing depends on what a failed conversion left in `number`.
        number = 1;
    }
    bool outOfRange = false;
    int encoded = addressInt16__(number, extended, &outOfRange);
    if (outOfRange) {
        // The clamped value must count as a change, so that the browser sees it.
        address->request(-1);
        // This must stand between the two requests. If the stored address is already the highest
        // allowed and the browser sends a larger one, the clamped result equals the stored one;
        // only against the accepted -1 does it count as new.
        address->acceptChange();
    }
    address->request(encoded);
}

void LocomotiveView::unviewExtended__(const Json::Value& member)
{
    const Json::Value* v = member.isObject() ? JsonConverter::member(member, "value") : nullptr;
    if (v == nullptr) {
        return;
    }
    // An object, an array or null is logged and counts as not extended, and the address is still
    // requested. A text goes by its leading number, which fits the "0" and "1" that view sends.
    bool extended = false;
    if (v->isBool()) {
        extended = v->asBool();
    } else if (v->isString()) {
        extended = parameter::ValueConversion::leadingInt(v->asCString()) != 0;
    } else if (v->isNumeric()) {
        extended = v->asDouble() != 0.0;
    } else {
        LOGGER("JSon parameter of incompatible type", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    IProp* address = getValueP("address");
    // The old mark is masked off first, or the offset would be added to a number that already
    // contains it. Switching 50152 to the short form gives 1000, which is then clamped to the base
    // range. A clamp here is not reported, hence the null.
    address->request(addressInt16__(address->ReqAsInt() & ADDRESS_PART, extended, nullptr));
}

// ---- function keys ----

int LocomotiveView::viewFunctions__(Json::Value& root, view_type_t viewType)
{
    bool full = viewType == VIEW_TYPE_FULL;
    IProp* active = getValueP("activeFunctions");
    IProp* switching = getValueP("switchFunctions");
    // A mask covers all keys, so one changed bit sends that flag for every key, while names and
    // icons go out key by key.
    bool activeShown = full || active->undeployed();
    bool switchShown = full || switching->undeployed();
    // Unsigned, because key 32 uses the top bit and makes the stored number negative; a signed
    // shift to the right would then depend on the sign.
    uint32_t activeMask = static_cast<uint32_t>(active->asInt());
    uint32_t switchMask = static_cast<uint32_t>(switching->asInt());
    Json::Value& keys = root["parameter"]["funcs"]["value"];
    for (const auto& entry : parameterFunctionNamesMap) {
        int k = entry.first;
        // The form counts keys from 0 and the parameters from 1, so f1Name stands under "0" and
        // f32Name under "31". The access creates the entry, so in a partial view a key without
        // changes appears as null.
        Json::Value& key = keys[std::to_string(k - 1)];
        IProp* name = getValueP(entry.second.c_str());
        IProp* icon = getValueP(parameterFunctionIconsMap.at(k).c_str());
        if (full || name->undeployed()) {
            key["name"] = name->asChar();
        }
        if (full || icon->undeployed()) {
            key["icon"] = icon->asInt();
        }
        if (activeShown) {
            key["active"] = static_cast<int>((activeMask >> (k - 1)) & 1u);
        }
        if (switchShown) {
            key["mode"] = static_cast<int>((switchMask >> (k - 1)) & 1u);
        }
    }
    return 0;
}

int LocomotiveView::unviewFunctions(Json::Value& root)
{
    const Json::Value* parameters = JsonConverter::member(root, "parameter");
    const Json::Value* funcs = parameters == nullptr ? nullptr : JsonConverter::member(*parameters, "funcs");
    const Json::Value* keys = funcs == nullptr ? nullptr : JsonConverter::member(*funcs, "value");
    // Without an object of keys nothing changes. An empty object is different: it passes this
    // check and clears both masks.
    if (keys == nullptr || !keys->isObject()) {
        return 0;
    }
    // The masks are rebuilt from the edit, not merged with the stored ones.
    uint32_t activeMask = 0;
    uint32_t switchMask = 0;
    for (int k = 1; k <= FUNCTION_KEYS; ++k) {
        const Json::Value* key = JsonConverter::member(*keys, std::to_string(k - 1).c_str());
        // A key that is left out keeps its name and icon, but its bits stay 0, so it ends up
        // inactive. An edit that holds only key "2", marked active, gives the mask 4.
        if (key == nullptr) {
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "%d is not a member", k);
            continue;
        }
        unviewFunction__(k, *key, activeMask, switchMask);
    }
    // Key 32 is the top bit; the parameter keeps the same 32 bits.
    getValueP("activeFunctions")->request(static_cast<int>(activeMask));
    getValueP("switchFunctions")->request(static_cast<int>(switchMask));
    return 0;
}

// Requests name and icon at once, but only collects the two flags in the masks, which the caller
// requests after the last key. Bits are added and not cleared, so the masks must start at 0. On -2
// the key adds no bits, and unviewFunctions goes on with the next one.
int LocomotiveView::unviewFunction__(int k, const Json::Value& jsonFunction, uint32_t& activeFunctions,
                                     uint32_t& switchFunctions)
{
    IProp* name = getValueP(parameterFunctionNamesMap.at(k).c_str());
    IProp* icon = getValueP(parameterFunctionIconsMap.at(k).c_str());
    if (name == nullptr || icon == nullptr) {
        return -2;
    }
    const Json::Value* text = jsonFunction.isObject() ? JsonConverter::member(jsonFunction, "name") : nullptr;
    bool isObject = jsonFunction.isObject();
    // A missing name, or one that is no text, empties the stored name, whereas a text that does
    // not fit the column leaves it as it was.
    if (text == nullptr || !text->isString()) {
        name->request("");
    } else if (BrowserInput::fitsColumn(parameterFunctionNamesMap.at(k), text->asString())) {
        name->request(text->asCString());
    }
    icon->request(isObject ? keyNumber(jsonFunction, "icon") : 0);
    // The 1 is unsigned because key 32 shifts it by 31, into what would be the sign bit of an int.
    uint32_t bit = 1u << (k - 1);
    if (isObject && keyNumber(jsonFunction, "active") != 0) {
        activeFunctions |= bit;
    }
    if (isObject && keyNumber(jsonFunction, "mode") != 0) {
        switchFunctions |= bit;
    }
    return 0;
}

// The list is keyed 1 to 32 like the parameter names, not 0 to 31 like the form. Each name is
// copied into a string, so later changes to the parameters do not reach a list already returned.
std::map<int, std::pair<std::string, int>> LocomotiveView::getFunctionsNameAndIconList()
{
    std::map<int, std::pair<std::string, int>> list;
    for (const auto& entry : parameterFunctionNamesMap) {
        list[entry.first] = std::make_pair(std::string(getValueP(entry.second.c_str())->asChar()),
                                           getValueP(parameterFunctionIconsMap.at(entry.first).c_str())->asInt());
    }
    return list;
}

} // namespace railroadcontrol
} // namespace norvane
