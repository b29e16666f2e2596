/*
 * Holds one plug of a module as a set of named parameters plus two kinds of nested state: digital
 * item sets kept by id, and two power-supply channel records. The constructor adds the common
 * parameters, and initPlugType adds those of the plug's type once the subtype is known. Forms
 * between managers are written by ruvoize and read by deruvoize, which requests most values
 * instead of setting them; acceptChange and deployChange then move them on. The change-cycle
 * methods ask the plug's own parameters, its item sets and, for a PEV bridge, the channel records.
 * Partner plugs point at each other, and both ends are kept in step.
 */
#include "railroad/railroadobjects/views/PlugView.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "parameter/JsonConverter.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/views/ItemSetForm.h"
#include "parameter/ValueConversion.h"
#include "template/Settings.h"
#include "tools/CLogger.h"
#include "tools/TextTools.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IPar;
using parameter::IProp;
using parameter::JsonConverter;
using parameter::norvane_par_t;
using parameter::NORVANE_PAR_BOOL;
using parameter::NORVANE_PAR_DECIMAL;
using parameter::NORVANE_PAR_NUMBER;
using parameter::NORVANE_PAR_STATE;
using parameter::NORVANE_PAR_TEXT;
using parameter::NORVANE_PAR_VISIBILITY_INVISIBLE;
using parameter::NORVANE_PAR_VISIBILITY_VISIBLE;
using parameter::norvane_par_visibility_t;
using parameter::Parameterisable;
using tools::LOG_LEVEL_BASIC;

namespace {

const norvane_par_visibility_t VISIBLE = NORVANE_PAR_VISIBILITY_VISIBLE;
const norvane_par_visibility_t INVISIBLE = NORVANE_PAR_VISIBILITY_INVISIBLE;

// Carries no start value: the constructor sets the few identity parameters that need one after
// adding them.
struct par_spec_t {
    const char* name;
    norvane_par_t kind;
    norvane_par_visibility_t visibility;
};

// A parameter a plug type adds, with the value it starts at when it has one.
struct type_par_t {
    // Used as the parameter's key in every later lookup by name, so a name here must match the one
    // used in unview, initPlugType and the special settings.
    const char* name;
    norvane_par_t kind;
    norvane_par_visibility_t visibility;
    // When false, initPlugType leaves the property as addPar made it, and the number in the next
    // field has no effect.
    bool hasValue;
    // Held as a double so that one table serves every kind. initPlugType converts it by kind: 20
    // for "pulseBreak" is set as the int 20, 1 for "period" as the double 1.0, and 0 for
    // "tiStaPresent" as false.
    double value;
};

// Added to a plug whatever its type, in this order, before the type is known. The type tables
// below come on top of these.
const std::vector<par_spec_t> IDENTITY_PARAMETERS = {
    {"pnpID", NORVANE_PAR_NUMBER, VISIBLE},
    {"subtype", NORVANE_PAR_NUMBER, VISIBLE},
    {"subSubtype", NORVANE_PAR_TEXT, VISIBLE},
    {"name", NORVANE_PAR_TEXT, VISIBLE},
    {"channel", NORVANE_PAR_NUMBER, VISIBLE},
    {"notification", NORVANE_PAR_BOOL, VISIBLE},
    {"serialNumber", NORVANE_PAR_TEXT, VISIBLE},
    {"additionalParameters", NORVANE_PAR_NUMBER, VISIBLE},
    {"eepromMasterData", NORVANE_PAR_TEXT, INVISIBLE},
    {"itemSubtype", NORVANE_PAR_NUMBER, VISIBLE},
    {"itemType", NORVANE_PAR_NUMBER, VISIBLE},
    {"itemNumber", NORVANE_PAR_NUMBER, INVISIBLE},
    {"manufacturerPrimary", NORVANE_PAR_NUMBER, INVISIBLE},
    {"manufacturerSecondary", NORVANE_PAR_NUMBER, INVISIBLE},
    {"itemNumberSecondary", NORVANE_PAR_NUMBER, INVISIBLE},
    {"itemShortDescription", NORVANE_PAR_TEXT, INVISIBLE},
    {"preconfigurable", NORVANE_PAR_NUMBER, INVISIBLE},
    {"numConfigUpdates", NORVANE_PAR_NUMBER, INVISIBLE},
    {"configReserve", NORVANE_PAR_TEXT, INVISIBLE},
    {"hwRevision", NORVANE_PAR_NUMBER, INVISIBLE},
    {"psuVoltage", NORVANE_PAR_NUMBER, INVISIBLE},
    {"psuPower", NORVANE_PAR_NUMBER, INVISIBLE},
    {"manufacturerData", NORVANE_PAR_TEXT, INVISIBLE},
    {"timeFactorMinVal", NORVANE_PAR_NUMBER, INVISIBLE},
    {"timeFactorMinExp", NORVANE_PAR_NUMBER, INVISIBLE},
    {"timeFactorMaxVal", NORVANE_PAR_NUMBER, INVISIBLE},
    {"timeFactorMaxExp", NORVANE_PAR_NUMBER, INVISIBLE},
    {"symbolID", NORVANE_PAR_TEXT, INVISIBLE},
    {"connectedItem", NORVANE_PAR_NUMBER, INVISIBLE},
};

// Shared by the box, multiplexer and connector types, so a change here reaches the three of them.
const std::vector<type_par_t> TERMINAL_BLOCK_PARAMETERS = {
    {"state", NORVANE_PAR_STATE, VISIBLE, true, 0},
    {"terminalBlock", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
};

// "terminalLoop" of a power supply is set from "additionalParameters" apart.
const std::map<plug_type_t, std::vector<type_par_t>> TYPE_PARAMETERS = {
    {PLUG_TYPE_POWERSUPPLY,
     {
         {"timeStamp", NORVANE_PAR_NUMBER, INVISIBLE, true, -1},
         {"tiStaPresent", NORVANE_PAR_BOOL, INVISIBLE, true, 0},
         {"occupied", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"trainID", NORVANE_PAR_NUMBER, INVISIBLE, true, 0},
         {"polarity", NORVANE_PAR_NUMBER, INVISIBLE, true, 0},
         {"voltage", NORVANE_PAR_NUMBER, INVISIBLE, true, 0},
         {"invert", NORVANE_PAR_NUMBER, INVISIBLE, true, 0},
         {"acquiredDigitalProtocol", NORVANE_PAR_NUMBER, INVISIBLE, true, -1},
         {"acquiredDigitalAddress", NORVANE_PAR_NUMBER, INVISIBLE, true, -1},
         {"digitalFormat", NORVANE_PAR_NUMBER, INVISIBLE, true, 0},
         {"putOnBlock", NORVANE_PAR_NUMBER, INVISIBLE, true, 0},
         {"terminalLoop", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"startCalibration", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"muxDeactivated", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
     }},
    {PLUG_TYPE_SENSOR,
     {
         {"pressed", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"pulseBreak", NORVANE_PAR_NUMBER, VISIBLE, true, 20},
     }},
    {PLUG_TYPE_ACCESSORY,
     {
         {"pulseDuration", NORVANE_PAR_NUMBER, VISIBLE, true, 500},
         {"poles", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"invert", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"current", NORVANE_PAR_NUMBER, VISIBLE, true, 2},
         {"state", NORVANE_PAR_STATE, VISIBLE, false, 0},
         {"slot", NORVANE_PAR_STATE, VISIBLE, false, 0},
         {"brightness", NORVANE_PAR_NUMBER, VISIBLE, true, 100},
         {"brightnessUpper", NORVANE_PAR_NUMBER, VISIBLE, true, 100},
         {"brightnessLower", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"mode", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"fadeUpOnce", NORVANE_PAR_DECIMAL, VISIBLE, true, 0},
         {"fadeDownOnce", NORVANE_PAR_DECIMAL, VISIBLE, true, 0},
         {"fadeUpPer", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"fadeDownPer", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"period", NORVANE_PAR_DECIMAL, VISIBLE, true, 1},
         {"pulse", NORVANE_PAR_NUMBER, VISIBLE, true, 50},
         {"speed", NORVANE_PAR_DECIMAL, VISIBLE, false, 0},
         {"voltage", NORVANE_PAR_NUMBER, VISIBLE, true, 8},
         {"pwm", NORVANE_PAR_NUMBER, VISIBLE, true, 1000},
         {"rgb-red", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"rgb-green", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"rgb-blue", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
     }},
    {PLUG_TYPE_TURNOUT,
     {
         {"state", NORVANE_PAR_STATE, VISIBLE, false, 0},
         {"pulseDuration", NORVANE_PAR_NUMBER, VISIBLE, true, 500},
         {"poles", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"invert", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"ac", NORVANE_PAR_NUMBER, VISIBLE, true, 0},
         {"pulsePercentage", NORVANE_PAR_NUMBER, VISIBLE, true, 50},
         {"pulseFrequency", NORVANE_PAR_NUMBER, VISIBLE, true, 100},
     }},
    {PLUG_TYPE_SIGNAL,
     {
         {"state", NORVANE_PAR_STATE, VISIBLE, false, 0},
         {"manualState", NORVANE_PAR_STATE, VISIBLE, false, 0},
         {"advanceState", NORVANE_PAR_STATE, VISIBLE, false, 0},
         {"pulseDuration", NORVANE_PAR_NUMBER, VISIBLE, true, 500},
         {"brightness", NORVANE_PAR_NUMBER, VISIBLE, true, 100},
         {"current", NORVANE_PAR_NUMBER, VISIBLE, true, 2},
         {"poles", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"invert", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"voltage", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
         {"lightType", NORVANE_PAR_NUMBER, VISIBLE, true, 1},
         {"signalDesign", NORVANE_PAR_NUMBER, VISIBLE, false, 0},
     }},
    {PLUG_TYPE_BOX, TERMINAL_BLOCK_PARAMETERS},
    {PLUG_TYPE_MUX, TERMINAL_BLOCK_PARAMETERS},
    {PLUG_TYPE_CON, TERMINAL_BLOCK_PARAMETERS},
};

// The parameters of a digital item set, in the order they are added, both
// when an item is connected and when a form names a set the plug lacks.
const std::vector<const char*> ITEM_SET_PARAMETERS = {
    "id",      "subtype",    "type",  "cmd",     "invert",      "pulseDuration",   "state",
    "current", "brightness", "speed", "channel", "digitalSlot", "digitalProtocol", "digitalAddress",
};

// The parameters that acceptAndDeploySpecialSettings settles outside the normal change cycle;
// others keep waiting for acceptChange and deployChange.
const std::vector<const char*> SPECIAL_SETTINGS = {"pulseDuration", "poles", "invert"};

// The members of the channel records in a two-channel plug's form.
const char* const CHANNEL_KEYS[2] = {"0", "1"};

// An object with one member, null, under a literal key.
Json::Value withMember(const char* literal)
{
    Json::Value object;
    // A StaticString key is stored by its pointer and not copied, so the argument must live as
    // long as the object and its copies. The string literals in CHANNEL_KEYS do.
    object[Json::StaticString(literal)] = Json::Value();
    return object;
}

// The settings of a two-channel plug with the member of one channel in
// place: copying them costs a fraction of a search and an insertion.
const Json::Value& channelSettings(int channel)
{
    // Built on the first call and then shared. The index is not checked, so the channel must be 0
    // or 1, as the loop in ruvoize guarantees.
    static const Json::Value settings[2] = {withMember(CHANNEL_KEYS[0]), withMember(CHANNEL_KEYS[1])};
    return settings[channel];
}

bool pureDigital()
{
    return Settings::getInstance()->isPureDigital();
}

// The "value" of an integer parameter of any object, or null.
IProp* valueOf(parameter::IParameterisable* obj, const char* name)
{
    // Both steps can come back empty: the object may lack the parameter, and a parameter may have
    // no value property. Callers therefore test one pointer for both cases.
    IPar* par = obj->getPar(name);
    return par != nullptr ? par->getValueP() : nullptr;
}

} // namespace

PlugView::PlugView()
    : RailroadObject(OBJECT_TYPE_PLUG),
      handles__(),
      moreItems__(),
      plugType__(PLUG_TYPE_UNKNOWN),
      mData__(),
      connectedPlug__(nullptr),
      muxAcBwmMux__(nullptr),
      ps__(),
      noChannel__(),
      viewObjectModel__(nullptr),
      modelSupply__(nullptr),
      items__(),
      itemSupplies__(),
      watch__(nullptr)
{
    // The parameters have to exist before the values below are set, since those are found by name.
    for (const par_spec_t& spec : IDENTITY_PARAMETERS) {
        addPar(spec.name, spec.kind, spec.visibility);
    }
    // Starts at PLUG_TYPE_UNKNOWN, which lets checkSubtype__ infer a type later; it leaves a
    // subtype alone once that is something else.
    setParValue("subtype", static_cast<int>(plugType__));
    setParValue("channel", 1);
    setNotification(false);
}

PlugView::~PlugView()
{
    // The models outlive the plug: none may call it once it is gone.
    if (viewObjectModel__ != nullptr) {
        viewObjectModel__->unregisterObserver(this);
    }
    for (Observable* item : items__) {
        item->unregisterObserver(this);
    }
    // The plug owns its item sets: the map holds plain pointers, so each one is deleted here
    // before the map is emptied.
    for (auto& entry : moreItems__) {
        delete entry.second;
    }
    moreItems__.clear();
    PlugView* partner = connectedPlug__;
    // Cleared before the partner is told. The partner's setConnectedPlug then finds that this plug
    // no longer points back and does not call into an object that is being destroyed.
    connectedPlug__ = nullptr;
    if (partner != nullptr) {
        partner->setConnectedPlug(nullptr, true);
    }
}

// ---- Plug type and what it asks of the managers ----

int PlugView::initPlugType()
{
    // Must run before the type is read, because it may fill in a subtype that is still unknown.
    checkSubtype__();
    // A subtype from a form or a browser may name no plug type at all.
    plug_type_t type = getSubtype();
    // Adding the parameters hangs on a change of type, so repeated calls with the same subtype add
    // nothing and do not reset values to their start. A plug that stays unknown also ends here.
    if (type == plugType__) {
        return 0;
    }
    // Remembered even when the type has no table entry, such as a bridge type, so the next call
    // ends at the comparison above.
    plugType__ = type;
    auto parameters = TYPE_PARAMETERS.find(type);
    if (parameters == TYPE_PARAMETERS.end()) {
        return 0;
    }
    // Keeps one entry for each spec, null ones included, so that index i pairs a parameter with
    // its spec in the second loop.
    std::vector<IPar*> added;
    for (const type_par_t& spec : parameters->second) {
        added.push_back(addPar(spec.name, spec.kind, spec.visibility));
    }
    for (size_t i = 0; i < added.size(); ++i) {
        const type_par_t& spec = parameters->second[i];
        IProp* value = added[i] != nullptr ? added[i]->getValueP() : nullptr;
        if (value == nullptr || !spec.hasValue) {
            continue;
        }
        // The kind picks which overload of set is called. Without the casts below, each value
        // would be passed on as a double.
        if (spec.kind == NORVANE_PAR_DECIMAL) {
            value->set(spec.value);
        } else if (spec.kind == NORVANE_PAR_BOOL) {
            value->set(spec.value != 0);
        } else {
            value->set(static_cast<int>(spec.value));
        }
    }
    if (type == PLUG_TYPE_POWERSUPPLY) {
        // Takes the lowest bit of "additionalParameters": 5 gives 1, 4 gives 0. The other bits do
        // not matter here.
        setParValue("terminalLoop", intValue_("additionalParameters") & 1);
    }
    return 0;
}

void PlugView::checkSubtype__()
{
    // Fills in a subtype from the item type in the master data, but only while the subtype is
    // unknown. A type chosen earlier, by a form or a user, is thus not overwritten.
    IProp* subtype = getValueP("subtype");
    IProp* itemType = getValueP("itemType");
    if (subtype == nullptr || itemType == nullptr || subtype->asInt() != PLUG_TYPE_UNKNOWN) {
        return;
    }
    int itemSubtype = intValue_("itemSubtype");
    plug_type_t inferred = PLUG_TYPE_UNKNOWN;
    switch (itemType->asInt()) {
    case ITEM_TYPE_BRICK:
        // Other bricks stay unknown, since the item type alone does not settle what they drive.
        if (itemSubtype == ITEM_SUBTYPE_BRICK_NIM_E || itemSubtype == ITEM_SUBTYPE_BRICK_NIM_F) {
            inferred = PLUG_TYPE_BRICK_NIM;
        }
        break;
    case ITEM_TYPE_BOX:
        // The same item type covers two plug types: with a valid virtual serial the box counts as
        // a connector, otherwise as a plain box.
        inferred = serialNumber().isValidVirtual() ? PLUG_TYPE_CON : PLUG_TYPE_BOX;
        break;
    case ITEM_TYPE_MUX:
        LOGGER("MUX", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        inferred = PLUG_TYPE_MUX;
        break;
    case ITEM_TYPE_BRIDGE:
        // These two modules are taken as sensor plugs straight away. For other bridges the subtype
        // stays unknown until something else sets it.
        if (itemSubtype == ITEM_SUBTYPE_BRIDGE_SAV || itemSubtype == ITEM_SUBTYPE_BRIDGE_WAV) {
            inferred = PLUG_TYPE_SENSOR;
        }
        break;
    default:
        break;
    }
    // With nothing inferred the property is left untouched, so no needless write happens.
    if (inferred != PLUG_TYPE_UNKNOWN) {
        subtype->set(static_cast<int>(inferred));
    }
}

plug_type_t PlugView::getSubtype()
{
    // Out-of-range numbers are turned into PLUG_TYPE_UNKNOWN, so the cast yields a named type: 29
    // gives PLUG_TYPE_CON_CAV, while 30 and -1 give unknown.
    int value = intValue_(handles__.subtype);
    return value >= 1 && value < PLUG_TYPE_COUNT ? static_cast<plug_type_t>(value) : PLUG_TYPE_UNKNOWN;
}

item_subtype_t PlugView::getItemSubtype()
{
    // Range-checked in the same way as the plug type. ITEM_SUBTYPE_COUNT is itself outside the
    // range, so a new module kind must be numbered below it.
    int value = intValue_(handles__.itemSubtype);
    return value >= 1 && value < ITEM_SUBTYPE_COUNT ? static_cast<item_subtype_t>(value) : ITEM_SUBTYPE_UNKNOWN;
}

bool PlugView::isBridgePEV()
{
    return intValue_(handles__.itemSubtype) == ITEM_SUBTYPE_BRIDGE_PEV;
}

bool PlugView::multiItem()
{
    return multiItemFor__(intValue_(handles__.subtype), intValue_(handles__.itemSubtype));
}

bool PlugView::multiItemFor__(int subtype, int itemSubtype)
{
    // The module is judged before the plug type. TAV and PAV carry several items as sensors, PEV
    // as a power supply, SAV and WAV under any type. On other modules a digital bus does, and a
    // power supply does in pure digital operation. Both numbers are passed in so that deruvoize
    // can ask about values that are requested but not yet accepted.
    switch (itemSubtype) {
    case ITEM_SUBTYPE_BRIDGE_TAV:
    case ITEM_SUBTYPE_BRIDGE_PAV:
        return subtype == PLUG_TYPE_SENSOR;
    case ITEM_SUBTYPE_BRIDGE_PEV:
        return subtype == PLUG_TYPE_POWERSUPPLY;
    case ITEM_SUBTYPE_BRIDGE_SAV:
    case ITEM_SUBTYPE_BRIDGE_WAV:
        return true;
    default:
        return subtype == PLUG_TYPE_POWERSUPPLY ? pureDigital() : subtype == PLUG_TYPE_DIGITALBUS;
    }
}

bool PlugView::isMultiComponent(IManagerObject* obj)
{
    // Reads the object by parameter name, so any manager object can be asked. A null object or one
    // without both parameters answers false.
    IProp* subtype = obj != nullptr ? valueOf(obj, "subtype") : nullptr;
    IProp* itemSubtype = obj != nullptr ? valueOf(obj, "itemSubtype") : nullptr;
    if (subtype == nullptr || itemSubtype == nullptr) {
        return false;
    }
    int module = itemSubtype->asInt();
    switch (subtype->asInt()) {
    case PLUG_TYPE_SENSOR:
        // Differs from multiItemFor__: here a sensor counts on every module except these three,
        // while there the module has to be one of the listed ones.
        return module != ITEM_SUBTYPE_BRIDGE_DAV && module != ITEM_SUBTYPE_BRIDGE_DEV &&
               module != ITEM_SUBTYPE_BRIDGE_DIV;
    case PLUG_TYPE_DIGITALBUS:
        return true;
    case PLUG_TYPE_POWERSUPPLY:
        return module == ITEM_SUBTYPE_BRIDGE_PEV || pureDigital();
    default:
        return false;
    }
}

bool PlugView::isObjPureDigitalPowerSupplyPV(IManagerObject* obj)
{
    IProp* subtype = obj != nullptr ? valueOf(obj, "subtype") : nullptr;
    // A missing "subtype", like a null object, gives false before the settings are asked.
    return subtype != nullptr && pureDigital() && subtype->asInt() == PLUG_TYPE_POWERSUPPLY;
}

bool PlugView::pluggedInBrickE()
{
    hardware::Serial serial = serialNumber();
    // A virtual serial carries the serial of its brick in its first sizeReal() characters; that
    // part is cut out and tested. The validity test comes first, so a real or null serial is never
    // cut.
    return serial.isValidVirtual() &&
           hardware::Serial(serial.getAsStr().substr(0, hardware::Serial::sizeReal())).isSerialBrickESerial();
}

std::set<plug_type_t> PlugView::allowedTypes()
{
    // The E brick has its own table, which replaces the plain one and is not merged with it. The
    // set is returned by value, so the caller may keep it.
    return pluggedInBrickE() ? lookupOrEmpty(itemSubtypeToAllowedTypesBrickEMap, getItemSubtype())
                             : lookupOrEmpty(itemSubtypeToAllowedTypesMap, getItemSubtype());
}

bool PlugView::admitsBrowserNumber_(const std::string& name, double number)
{
    // Only "subtype" is judged here; other names pass. The number the plug already has passes too,
    // so sending a form back unchanged is not refused even if the module's table does not list
    // that type.
    if (name != "subtype" || number == intValue_("subtype")) {
        return true;
    }
    const plug_type_t type = getSubtype();
    // A box or multiplexer offers no other type, a connector box its module.
    if (type == PLUG_TYPE_BOX || type == PLUG_TYPE_MUX) {
        return false;
    }
    if (type == PLUG_TYPE_CON) {
        return number == getItemSubtype();
    }
    const std::set<plug_type_t> allowed = allowedTypes();
    // PLUG_TYPE_UNKNOWN is admitted even when the table omits it. The comparison is made in
    // double, so 6.5 matches no type and is refused instead of being cut to 6.
    return number == PLUG_TYPE_UNKNOWN || std::any_of(allowed.begin(), allowed.end(), [number](plug_type_t offered) {
               return number == offered;
           });
}

wm_modus_t PlugView::produceWMModus()
{
    // Some modules fix the mode whatever is connected, so they are decided before the plug type is
    // looked at. For the rest, subtype and sub-subtype decide.
    switch (intValue_("itemSubtype")) {
    case ITEM_SUBTYPE_BRIDGE_SAV:
    case ITEM_SUBTYPE_BRIDGE_WAV:
    case ITEM_SUBTYPE_BRIDGE_FAV:
        return WM_MODUS_CHARLIE;
    case ITEM_SUBTYPE_BRIDGE_QOX:
    case ITEM_SUBTYPE_BRIDGE_JOX:
        return WM_MODUS_CHARLIE_PULSE;
    default:
        break;
    }
    int subSubtype = subSubtype__();
    switch (intValue_("subtype")) {
    case PLUG_TYPE_SENSOR:
        LOGGER("WM_MODUS_CHARLIE_SENSOR", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return WM_MODUS_CHARLIE_SENSOR;
    case PLUG_TYPE_ACCESSORY:
        // The accessory kind picks the mode: 12 gives WM_MODUS_CHARLIE, 13 gives WM_MODUS_DCPWM,
        // and a kind not listed, such as 0, stays undefined.
        switch (subSubtype) {
        case 11:
        case 12:
            return WM_MODUS_CHARLIE;
        case 13:
            return WM_MODUS_DCPWM;
        case 14:
            return WM_MODUS_CHARLIE_PULSE;
        default:
            return WM_MODUS_UNDEFINED;
        }
    case PLUG_TYPE_TURNOUT:
        return WM_MODUS_CHARLIE_PULSE;
    case PLUG_TYPE_SIGNAL:
        // Zero has to be caught here, because getControlTypeFromType would answer light for it and
        // a signal without a kind would get a mode.
        if (subSubtype == 0) {
            return WM_MODUS_UNDEFINED;
        }
        return getControlTypeFromType(subSubtype) == SIGNAL_CONTROL_TYPE_FORM ? WM_MODUS_CHARLIE_PULSE
                                                                                : WM_MODUS_CHARLIE;
    default:
        return WM_MODUS_UNDEFINED;
    }
}

int PlugView::subSubtype__()
{
    // The parameter is a text, so the number is read from its start. A plug without the parameter
    // counts as 0.
    IProp* text = getValueP("subSubtype");
    return text != nullptr ? parameter::ValueConversion::leadingInt(text->asChar()) : 0;
}

signal_control_type_t PlugView::getControlTypeFromType(int signalType) const
{
    // Numbers 1 to 4 are form signals. Everything else is light, including 0 and negative numbers,
    // so callers must rule out an unset kind themselves.
    return signalType >= 1 && signalType <= 4 ? SIGNAL_CONTROL_TYPE_FORM : SIGNAL_CONTROL_TYPE_LIGHT;
}

IProp* PlugView::notification()
{
    return getValueP("notification");
}

void PlugView::setNotification(bool waiting)
{
    IProp* value = notification();
    if (value != nullptr) {
        value->set(waiting);
    }
}

bool PlugView::getNotification()
{
    IProp* value = notification();
    return value != nullptr && value->asBool();
}

power_supply_parameters_t& PlugView::getPowerSupplyParameters(int channel)
{
    // The reference leads into the plug's own record, so writes through it change the plug.
    if (channel == 0 || channel == 1) {
        return ps__[channel];
    }
    tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                         "ID %d: no power-supply channel %d, only 0 and 1", getID(), channel);
    // A wrong channel gets a spare record, reset at each such call. Writes to it do not reach
    // channel 0 or 1, and what an earlier wrong call left there is gone.
    noChannel__ = power_supply_parameters_t();
    return noChannel__;
}

PlugView::digital_items_t* PlugView::getDigitalItemList()
{
    // Hands out the plug's own map, not a copy. The sets in it stay owned by the plug, whose
    // destructor deletes them.
    return &moreItems__;
}

// ---- Partner plug and multiplexer ----

PlugView* PlugView::getConnectedPlug() const
{
    return connectedPlug__;
}

void PlugView::setConnectedPlug(PlugView* plug, bool updateParameterForDB)
{
    PlugView* former = connectedPlug__;
    // Stored before any call to another plug, because the calls below come back here and stop only
    // when they see the new pointer. For A.setConnectedPlug(B): A points at B, B is told about A,
    // B finds that A already points at it, and the recursion ends.
    connectedPlug__ = plug;
    // The former partner would otherwise keep pointing at this plug.
    if (former != nullptr && former != plug && former->connectedPlug__ == this) {
        former->setConnectedPlug(nullptr, updateParameterForDB);
    }
    // Partner id 0 stands for no partner, which is what gets stored when the connection is cut.
    int partnerId = 0;
    if (plug != nullptr) {
        partnerId = plug->getID();
        if (plug->connectedPlug__ != this) {
            plug->setConnectedPlug(this, updateParameterForDB);
        }
    }
    // With false only the pointers change, on both sides, and the stored parameters stay as they
    // are.
    if (!updateParameterForDB) {
        return;
    }
    setParValue("connectedPlug", partnerId);
    // A GOX bridge goes back to sub-subtype "0" when it loses its partner; other modules keep
    // theirs.
    if (partnerId == 0 && getItemSubtype() == ITEM_SUBTYPE_BRIDGE_GOX) {
        setParValue("subSubtype", "0");
    }
}

hardware::BrickWMMux* PlugView::getMuxAcBwmMux() const
{
    return muxAcBwmMux__;
}

void PlugView::setMuxAcBwmMux(hardware::BrickWMMux* mux)
{
    // Only the pointer is kept. The plug's destructor does not delete the multiplexer.
    muxAcBwmMux__ = mux;
}

// ---- Serial and master data ----

hardware::Serial PlugView::serialNumber()
{
    IProp* value = getValueP("serialNumber");
    if (value == nullptr) {
        tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "ID %d, Parameter \"serialNumber\" nicht gefunden, übergebe SERIAL_NULL)",
                                             getID());
        return hardware::Serial(SERIAL_NULL);
    }
    std::string text = value->asChar();
    // The two lengths a serial can have are checked before a Serial is built from the text. Any
    // other length, the empty text included, ends in the warning and SERIAL_NULL.
    if (text.size() == hardware::Serial::sizeReal() || text.size() == hardware::Serial::sizeVirtual()) {
        return hardware::Serial(text);
    }
    tools::CLogger::getInstance()->warning(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                           "ID %d, Seriennummer \"%s\": Länge ungültig, übergebe SERIAL_NULL", getID(),
                                           tools::TextTools::escaped(text).c_str());
    // The stored text is kept: it is what the device or database gave.
    return hardware::Serial(SERIAL_NULL);
}

bool PlugView::setSerialNumber(const hardware::Serial& sn)
{
    IProp* value = getValueP("serialNumber");
    if (value == nullptr) {
        tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "ID %d, Parameter \"serialNumber\" nicht gefunden", getID());
        return false;
    }
    // The text is replaced without a look at the former one; false is returned only when the plug
    // lacks the parameter.
    value->set(sn.getAsStr().c_str());
    return true;
}

int PlugView::getItemNumber()
{
    return serialNumber().itemNumber();
}

MasterData PlugView::masterData() const
{
    // Returns a copy, so changing it has no effect on the plug or its parameters.
    return mData__;
}

bool PlugView::setMasterData(char* bytes, int length)
{
    // The bytes come from a device: a short block must not be read past its end.
    if (mData__.set(bytes, length < 0 ? 0 : static_cast<size_t>(length)) != 0) {
        // A negative length was turned into 0 beforehand, since the cast to size_t would make a
        // huge number of -1. On refusal the method returns before setMasterParams__, so the
        // parameters still match the former record.
        tools::CLogger::getInstance()->error(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__,
                                             "ID %d: master data refused, the plug keeps what it had", getID());
        return false;
    }
    return setMasterParams__();
}

bool PlugView::setMasterDataDirect(const masterData_t& record)
{
    // Takes a record that is already split into fields, so no length has to be checked; the
    // parameters are then refreshed as after setMasterData.
    mData__.setDirect(record);
    return setMasterParams__();
}

bool PlugView::setMasterParams__()
{
    // Copies the record into the parameters, where forms and lookups by name find it. A parameter
    // the plug lacks is passed over, so one gap does not stop the rest.
    auto setText = [this](const char* name, const std::string& value) {
        IProp* property = getValueP(name);
        if (property != nullptr) {
            property->set(value.c_str());
        }
    };
    setIfPresent__("itemSubtype", mData__.itemSubtype);
    setIfPresent__("itemType", mData__.itemType);
    // The item description fills both "name" and "itemShortDescription". A name given by the user
    // is therefore replaced each time master data is taken over.
    setText("name", mData__.itemDescription);
    setIfPresent__("manufacturerPrimary", mData__.manufacturerPrim);
    setIfPresent__("manufacturerSecondary", mData__.manufacturerSec);
    setIfPresent__("itemNumberSecondary", mData__.itemNumberSec);
    setText("itemShortDescription", mData__.itemDescription);
    setIfPresent__("preconfigurable", mData__.itemPreconfigurable ? 1 : 0);
    setIfPresent__("numConfigUpdates", mData__.numItemConfigUpdates);
    setText("configReserve", mData__.reserved);
    setIfPresent__("hwRevision", mData__.hwRevision);
    setIfPresent__("psuVoltage", mData__.psuVoltage);
    setIfPresent__("psuPower", mData__.psuPower);
    setText("manufacturerData", mData__.manufacturerData);
    setIfPresent__("timeFactorMinVal", mData__.timeFactorMinValue);
    setIfPresent__("timeFactorMinExp", mData__.timeFactorMinExponent);
    setIfPresent__("timeFactorMaxVal", mData__.timeFactorMaxValue);
    setIfPresent__("timeFactorMaxExp", mData__.timeFactorMaxExponent);
    setText("symbolID", mData__.symbolID);
    return true;
}

bool PlugView::hasMasterData()
{
    IProp* description = getValueP("itemShortDescription");
    // Judged by the short description, which setMasterParams__ fills from the record. A record
    // with an empty description therefore counts as no master data.
    return description != nullptr && description->asChar()[0] != '\0';
}

// ---- Command lines ----

std::string PlugView::commandText__(const char* format, ...)
{
    // The brick takes a line of at most this many characters; a longer one is cut.
    char buffer[256];
    va_list arguments;
    va_start(arguments, format);
    // Writes at most 255 characters and the closing null into the 256 bytes, so a line that was
    // cut still ends properly.
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    return buffer;
}

int PlugView::itemInt__(Parameterisable* item, const char* name)
{
    IProp* value = item->getValueP(name);
    if (value == nullptr) {
        return 0;
    }
    // A property may hold its number as text; then the number at the start of the text is taken.
    // The item itself must not be null, while a missing value gives 0.
    if (value->propType() == parameter::NORVANE_PROP_TYPE_STRING) {
        return parameter::ValueConversion::leadingInt(value->asChar());
    }
    return value->asInt();
}

int PlugView::saturated__(long long value)
{
    // Clamps instead of letting the cast wrap round: with a 32-bit int, 3000000000 becomes
    // 2147483647. The comparison is made in long long, so both limits are exact.
    if (value > std::numeric_limits<int>::max()) {
        return std::numeric_limits<int>::max();
    }
    if (value < std::numeric_limits<int>::min()) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

double PlugView::doubleValue__(const char* name)
{
    IProp* value = getValueP(name);
    if (value == nullptr) {
        return 0.0;
    }
    // Follows itemInt__ for the plug's own parameters, with 0.0 for a missing one, but keeps the
    // fraction.
    if (value->propType() == parameter::NORVANE_PROP_TYPE_STRING) {
        return parameter::ValueConversion::leadingDouble(value->asChar());
    }
    return value->asDouble();
}

bool PlugView::hasRequired__(std::initializer_list<const char*> names)
{
    // Stops at the first missing parameter, so one log entry is written however many are absent.
    for (const char* name : names) {
        if (getPar(name) == nullptr) {
            tools::CLogger::getInstance()->error("Assertion would fail", tools::LOG_LEVEL_OFF, __FILE__, __LINE__,
                                                 __FUNCTION__);
            return false;
        }
    }
    return true;
}

// ---- Inter-manager form ----

int PlugView::ruvoize(Json::Value& root, ruvoize_type_t type)
{
    // The plug's own parameters go into the form first; channel records or item sets are then
    // added to the same root.
    CCommonObject::ruvoize(root, type);
    // Reads the current values, whereas deruvoize also looks at requested ones. What is sent thus
    // follows the accepted state.
    const int subtype = intValue_(handles__.subtype);
    const int itemSubtype = intValue_(handles__.itemSubtype);
    if (!multiItemFor__(subtype, itemSubtype)) {
        return 0;
    }
    if (subtype == PLUG_TYPE_POWERSUPPLY && itemSubtype == ITEM_SUBTYPE_BRIDGE_PEV) {
        // Made with the first value written: an update without changed records carries none.
        Json::Value* settings = nullptr;
        for (int channel = 0; channel < 2; ++channel) {
            // A record knows without a walk when nothing of it is to be passed on.
            if (type != RUVOIZE_FULL && !ps__[channel].undeployed()) {
                continue;
            }
            Json::Value* values = nullptr;
            for (auto& entry : ps__[channel].props) {
                // One changed entry makes the whole record count as changed, so each entry is
                // tested again and an update carries just those that differ.
                if (!entry.second.undeployed() && type != RUVOIZE_FULL) {
                    continue;
                }
                if (values == nullptr && settings == nullptr) {
                    settings = &root[Json::StaticString("powerSupplySettings")];
                    // The copied template already holds this channel's member. If only channel 1
                    // has changed, the object starts as {"1": null}, and begin() below leads to
                    // that single member.
                    settings->copyPayload(channelSettings(channel));
                    values = &*settings->begin();
                } else if (values == nullptr) {
                    // The object already exists because channel 0 wrote to it, so this channel is
                    // added beside it under its own key.
                    values = &(*settings)[Json::StaticString(CHANNEL_KEYS[channel])];
                }
                (*values)[entry.first] = entry.second.get();
            }
        }
        return 0;
    }
    writeItemSets__(root, type);
    return 0;
}

const ItemSetForm& PlugView::fullItemSetForm__()
{
    // Built on the first call and shared by every plug, so new sets get the same parameters in the
    // same order.
    static const ItemSetForm FULL_FORM(ITEM_SET_PARAMETERS);
    return FULL_FORM;
}

void PlugView::writeItemSets__(Json::Value& root, ruvoize_type_t type)
{
    // Writes two lists: "objectIds" names each set held, changed or not, and "objects" carries the
    // contents. The receiver drops sets whose id is missing from the first list, so unchanged sets
    // must still be named there.
    static const ItemSetForm& FULL_FORM = fullItemSetForm__();
    static const size_t ID = FULL_FORM.position("id");
    static const size_t CMD = FULL_FORM.position("cmd");
    Json::Value objects;
    // Made with the first set: a plug without sets sends no list of ids.
    Json::Value* ids = nullptr;
    std::vector<IProp*> values;
    for (auto& entry : moreItems__) {
        Parameterisable* set = entry.second;
        if (set == nullptr) {
            continue;
        }
        if (ids == nullptr) {
            ids = &root["objectIds"];
        }
        // The short way for a full form when the set fits the shared parameter list: values are
        // written by position, without comparing names. Other cases take the loop over the set's
        // own parameters below.
        if (type == RUVOIZE_FULL && FULL_FORM.valuesOf(*set, values)) {
            ids->append(values[ID]->asInt());
            FULL_FORM.append(values, objects);
            // The position in the form is used as the index in the set, which relies on sets
            // holding their parameters in form order.
            announcedOnce__(*set->getPar(CMD));
            continue;
        }
        IProp* id = set->getValueP("id");
        // The map key stands in when the set has no "id" value, so the receiver does not take the
        // set for a deleted one.
        ids->append(id != nullptr ? id->asInt() : entry.first);
        // In an update, an unchanged set has just been named in the id list and needs no record of
        // its own.
        if (!set->undeployed() && type != RUVOIZE_FULL) {
            continue;
        }
        Json::Value object;
        for (size_t i = 0; i < set->countPar(); ++i) {
            IPar* par = set->getPar(i);
            IProp* value = par != nullptr ? par->getValueP() : nullptr;
            if (value == nullptr) {
                continue;
            }
            const char* name = par->name();
            if (std::strcmp(name, "id") == 0) {
                // Written even when unchanged, because readItemSets__ skips a record without an
                // id.
                object["id"] = value->asInt();
            } else if (std::strcmp(name, "cmd") == 0 && value->asInt() == ITEM_CMD_ADDED) {
                // Sent whether or not the parameter is marked as changed, so the receiver learns
                // that the set is new.
                object["cmd"] = ITEM_CMD_ADDED;
                announcedOnce__(*par);
            } else if (par->undeployed() || type == RUVOIZE_FULL) {
                object[name] = value->asInt();
            }
        }
        // Stays null if the set gave nothing to write; such an empty record is left out.
        if (!object.isNull()) {
            objects.append(std::move(object));
        }
    }
    // Written even when no set had a record. The value is then null, which readItemSets__ passes
    // over because it is not an array.
    root["objects"] = std::move(objects);
}

void PlugView::announcedOnce__(IPar& cmd)
{
    IProp* value = cmd.getValueP();
    if (value != nullptr && value->asInt() == ITEM_CMD_ADDED) {
        // ITEM_CMD_ADDED is meant for one form. After it is written the command becomes
        // ITEM_CMD_KNOWN, and deployChange right after keeps that step from going out as a change
        // of its own. Writing a form therefore alters the sets.
        value->set(ITEM_CMD_KNOWN);
        cmd.deployChange();
    }
}

int PlugView::deruvoize(Json::Value& root)
{
    // Must come first: it takes in the plug's own parameters, and the two settled values below
    // read what it has requested.
    CCommonObject::deruvoize(root);
    // The kind of plug is judged by what the form brings: a copy that has
    // just been made would otherwise drop the items of its first form.
    int subtype = settledInt__("subtype");
    int itemSubtype = settledInt__("itemSubtype");
    if (!root.isObject() || !multiItemFor__(subtype, itemSubtype)) {
        return 0;
    }
    if (subtype == PLUG_TYPE_POWERSUPPLY && itemSubtype == ITEM_SUBTYPE_BRIDGE_PEV) {
        const Json::Value* settings = JsonConverter::member(root, "powerSupplySettings");
        // Without usable settings the channel records stay as they are; nothing is reset.
        if (settings == nullptr || !settings->isObject()) {
            return 0;
        }
        for (int channel = 0; channel < 2; ++channel) {
            const Json::Value* values = JsonConverter::member(*settings, std::to_string(channel).c_str());
            if (values == nullptr || !values->isObject()) {
                continue;
            }
            for (const std::string& name : values->getMemberNames()) {
                int value = 0;
                // A value that is no integer is skipped alone; the other values of the channel are
                // still taken.
                if (JsonConverter::toInt((*values)[name], value)) {
                    // Requested, not set: the value becomes current when acceptChange passes the
                    // channel records on.
                    ps__[channel].requestPar(name, value);
                }
            }
        }
        return 0;
    }
    readItemSets__(root);
    return 0;
}

void PlugView::readItemSets__(Json::Value& root)
{
    // A missing list drops nothing, but an empty array drops every set, since then no id is named.
    const Json::Value* ids = JsonConverter::member(root, "objectIds");
    // A plug that has no sets yet has none to drop.
    if (ids != nullptr && ids->isArray() && !moreItems__.empty()) {
        std::vector<int> held;
        held.reserve(ids->size());
        for (const Json::Value& id : *ids) {
            int value = 0;
            if (JsonConverter::toInt(id, value)) {
                held.push_back(value);
            }
        }
        // Both in id order: a set stays while the list still names its id.
        std::sort(held.begin(), held.end());
        std::vector<int>::const_iterator named = held.begin();
        for (auto entry = moreItems__.begin(); entry != moreItems__.end();) {
            // The search goes on from the last match, as both sides ascend. With sets 1, 3, 5 and
            // the list 1, 5, 5: 1 is found, the search for 3 lands on 5 and set 3 is erased, then
            // 5 is found. The repeated id does no harm.
            named = std::lower_bound(named, held.cend(), entry->first);
            if (named != held.cend() && *named == entry->first) {
                ++named;
                ++entry;
                continue;
            }
            LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "erase item nr %d", entry->first);
            // The map holds plain pointers, so the set is deleted before its entry goes. erase
            // returns the next entry, which keeps the walk valid.
            delete entry->second;
            entry = moreItems__.erase(entry);
        }
    }
    const Json::Value* objects = JsonConverter::member(root, "objects");
    if (objects == nullptr || !objects->isArray()) {
        return;
    }
    const ItemSetForm& form = fullItemSetForm__();
    static const size_t ID = form.position("id");
    static const size_t CMD = form.position("cmd");
    std::vector<IProp*> values;
    for (const Json::Value& object : *objects) {
        const Json::Value* idMember = JsonConverter::member(object, "id");
        int id = 0;
        // Id 0 is refused like a missing or non-integer id, so no set is ever created under it
        // here.
        if (idMember == nullptr || !JsonConverter::toInt(*idMember, id) || id == 0) {
            continue;
        }
        // A reference to the map's slot: for a new id the slot is created with null, and assigning
        // to it below puts the new set into the map.
        Parameterisable*& set = moreItems__[id];
        if (set == nullptr) {
            set = form.newSet(values, [&](const std::vector<IProp*>& made) {
                // Set outright, so the set carries its id before any change cycle has run. The
                // members of the record are requested afterwards.
                made[ID]->set(id);
                made[CMD]->set(ITEM_CMD_KNOWN);
                form.request(object, made);
            });
            // Sets that existed when watchChanges was called got the watch there; one made later
            // has to be given it here.
            set->watchChanges(watch__);
            continue;
        }
        if (form.valuesOf(*set, values)) {
            form.request(object, values);
            continue;
        }
        // For a set that does not fit the shared form, members are matched by name. Names the set
        // lacks and values that are no integers are skipped.
        for (Json::Value::const_iterator member = object.begin(); member != object.end(); ++member) {
            const char* end = nullptr;
            IProp* value = set->getValueP(member.memberName(&end));
            int number = 0;
            if (value != nullptr && JsonConverter::toInt(*member, number)) {
                value->request(number);
            }
        }
    }
}

Parameterisable* PlugView::newItemSet__()
{
    // Goes through the same form as readItemSets__, so a set made here can take the short way by
    // position.
    return fullItemSetForm__().newSet();
}

int PlugView::settledInt__(const char* name)
{
    IProp* value = getValueP(name);
    if (value == nullptr) {
        return 0;
    }
    // Prefers a request still waiting for acceptChange, so the plug is judged by what the form has
    // just asked for and not by its former value.
    return value->requested() ? value->ReqAsInt() : value->asInt();
}

// ---- Change cycle ----

template <typename Question>
bool PlugView::anyItem__(Question question)
{
    for (auto entry = moreItems__.begin(); entry != moreItems__.end();) {
        if (entry->second == nullptr) {
            // Empty entries are removed on the way, so asking the question may change the map. The
            // walk stops at the first set that answers yes, and empty entries behind it stay for a
            // later call.
            entry = moreItems__.erase(entry);
            continue;
        }
        if (question(entry->second)) {
            return true;
        }
        ++entry;
    }
    return false;
}

bool PlugView::requested()
{
    // Base parameters, item sets and channel records count alike: one open request anywhere makes
    // the whole plug count as requested.
    return Parameterisable::requested() || itemsRequested();
}

bool PlugView::itemsRequested()
{
    if (anyItem__([](Parameterisable* set) { return set->requested(); })) {
        return true;
    }
    // On other modules the channel records are ignored, because acceptChange would not settle them
    // and the plug would stay requested for good.
    return isBridgePEV() && (ps__[0].requested() || ps__[1].requested());
}

bool PlugView::undeployed()
{
    if (Parameterisable::undeployed() || anyItem__([](Parameterisable* set) { return set->undeployed(); })) {
        return true;
    }
    // The channel records first: the base manager asks every plug in every turn.
    return (ps__[0].undeployed() || ps__[1].undeployed()) && isBridgePEV();
}

void PlugView::acceptChange()
{
    // The plug's own parameters come first, so isBridgePEV below already sees a module number
    // accepted in the same step.
    Parameterisable::acceptChange();
    for (auto& entry : moreItems__) {
        if (entry.second != nullptr) {
            entry.second->acceptChange();
        }
    }
    // Only a two-channel plug passes its channel records on; most changes leave them alone.
    if ((ps__[0].requested() || ps__[1].requested()) && isBridgePEV()) {
        // Both records are accepted even if just one has a request.
        ps__[0].acceptChange();
        ps__[1].acceptChange();
    }
}

void PlugView::watchChanges(parameter::ChangeWatch* watch)
{
    // Kept for sets that readItemSets__ creates later. The channel records get the watch whatever
    // the module is, since the module number may still change.
    watch__ = watch;
    RailroadObject::watchChanges(watch);
    for (auto& entry : moreItems__) {
        if (entry.second != nullptr) {
            entry.second->watchChanges(watch);
        }
    }
    ps__[0].watchChanges(watch);
    ps__[1].watchChanges(watch);
}

void PlugView::deployChange()
{
    Parameterisable::deployChange();
    for (auto& entry : moreItems__) {
        if (entry.second != nullptr) {
            entry.second->deployChange();
        }
    }
    // Both records are cleared under the same module test that undeployed uses, so the two methods
    // agree on what is left to pass on.
    if ((ps__[0].undeployed() || ps__[1].undeployed()) && isBridgePEV()) {
        ps__[0].deployChange();
        ps__[1].deployChange();
    }
}

int PlugView::acceptAndDeploySpecialSettings()
{
    plug_type_t type = getSubtype();
    // Settles the special settings at once for turnouts and signals; for other types the requests
    // stay open for the normal cycle.
    if (type != PLUG_TYPE_TURNOUT && type != PLUG_TYPE_SIGNAL) {
        return 0;
    }
    for (const char* name : SPECIAL_SETTINGS) {
        IPar* par = getPar(name);
        if (par == nullptr) {
            continue;
        }
        if (par->requested()) {
            // Accepting comes first, because it is the accepted value that deployChange then marks
            // as passed on. In the reverse order the new value would stay undeployed.
            par->acceptChange();
            par->deployChange();
        } else if (par->undeployed()) {
            // Nothing is requested here, but an accepted value is still waiting to be passed on,
            // so only the second step is needed.
            par->deployChange();
        }
    }
    return 0;
}

// ---- Browser, database and model ----

int PlugView::view(Json::Value&, parameter::view_type_t, IWebObject*)
{
    // Writes nothing into the form and reports -1; a plug has no view of its own here.
    return -1;
}

int PlugView::unview(Json::Value& root)
{
    for (const char* name : {"name", "subtype", "subSubtype", "connectedItem"}) {
        // These four are taken for any plug type, before the part below that is kept for power
        // supplies.
        unviewValue(name, nullptr, root);
    }
    const Json::Value* parameters = JsonConverter::member(root, "parameter");
    // Judged by the accepted subtype, so a switch to power supply in this same form does not yet
    // open the "parameter" part.
    if (getSubtype() != PLUG_TYPE_POWERSUPPLY || parameters == nullptr || !parameters->isObject()) {
        return 0;
    }
    for (const std::string& name : parameters->getMemberNames()) {
        const Json::Value& member = (*parameters)[name];
        if (member.isNull()) {
            continue;
        }
        const Json::Value* value = JsonConverter::member(member, "value");
        // A direct "occupied" value and the entries under "states" all end in requests for the
        // same parameter.
        if (name == "occupied" && value != nullptr) {
            requestOccupied__(*value);
        } else if (name == "states" && value == nullptr && member.isObject()) {
            // The order matters when both are present: the request for "shortCircuit" is made
            // after the one for "train".
            for (const char* state : {"train", "shortCircuit"}) {
                const Json::Value* entry = JsonConverter::member(member, state);
                if (entry == nullptr) {
                    continue;
                }
                const Json::Value* stateValue = JsonConverter::member(*entry, "value");
                // A state that is present but has no "value" member requests 0.
                requestOccupied__(stateValue != nullptr ? *stateValue : Json::Value(0));
            }
        }
    }
    return 0;
}

bool PlugView::browserInt__(const Json::Value& value, int& out)
{
    // Browsers may send numbers as text, so "5" is taken as 5. Any string answers true; a refusal
    // can come only from toInt.
    if (value.isString()) {
        out = parameter::ValueConversion::leadingInt(value.asCString());
        return true;
    }
    return JsonConverter::toInt(value, out);
}

void PlugView::requestOccupied__(const Json::Value& value)
{
    int number = 0;
    IProp* occupied = getValueP("occupied");
    // A value that is no number leaves "occupied" as it was. A plug without that parameter ignores
    // a good number silently.
    if (!browserInt__(value, number)) {
        LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "ID %d: \"occupied\" is no number, skipped",
               getID());
    } else if (occupied != nullptr) {
        occupied->request(number);
    }
}

NewObjectStatement PlugView::buildNewObjectStatement()
{
    // Asked first: a serial of a wrong length becomes SERIAL_NULL, and the
    // row must hold what the plug holds.
    int itemNumber = getItemNumber();
    IProp* serial = getValueP("serialNumber");
    IProp* subSubtype = getValueP("subSubtype");
    NewObjectStatement statement(NewObjectStatement::PROCEDURE_NEW_PLUG);
    // The arguments are matched by position, so their order must stay that of the procedure. A
    // missing serial is written as SERIAL_NULL and a missing sub-subtype as an empty text.
    statement.add(serial != nullptr ? serial->asChar() : SERIAL_NULL)
        .add(intValue_("subtype"))
        .add(intValue_("channel"))
        .add(subSubtype != nullptr ? subSubtype->asChar() : "")
        .add(itemNumber)
        .add(intValue_("itemType"))
        .add(static_cast<int>(getItemSubtype()));
    return statement;
}

int PlugView::createViewObjectModel()
{
    // Builds no model: the call is logged and 0 returned, leaving viewObjectModel__ as it was.
    LOGGER("diese Funktion sollte nicht aufgerufen werden", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    return 0;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
