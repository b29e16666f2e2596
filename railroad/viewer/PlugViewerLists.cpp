// The selection lists of the plug dialog: plug types, item kinds, the items
// or multiplexer plugs to connect to, terminals and slots.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "parameter/ValueConversion.h"
#include "railroad/railroadobjects/TableLookup.h"
#include "railroad/railroadobjects/trackplan/TrackplanItemTables.h"
#include "railroad/railroadobjects/views/FormRows.h"
#include "railroad/railroadobjects/views/PlugView.h"
#include "railroad/railroadobjects/views/TurnoutView.h"
#include "railroad/viewer/PlugViewer.h"
#include "tools/CLogger.h"
#include "trackplan/microelements/MicroElementType.h"
#include "trackplan/microelements/specifications/PowerSupply.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

using parameter::IPar;
using parameter::IProp;
using tools::LOG_LEVEL_BASIC;

namespace {

typedef TRuvoObjectContainer<IWebObject*> store_t;

// Whether the store could file its objects under this value.
bool known(long value)
{
    return value != store_t::UNFILED;
}

// Kinds offered for track elements rather than micro elements.
const int TRACK_ELEMENTS = -1;

// Null when the object lacks the parameter, so callers check the result before they read it.
IProp* valueOf(IWebObject* object, const char* name)
{
    IPar* par = object->getPar(name);
    return par != nullptr ? par->getP("value") : nullptr;
}

// A missing parameter reads as 0, the same as a stored 0. The search for unconnected plugs builds
// on that: a plug without "connectedPlug" counts as unconnected.
int intOf(IWebObject* object, const char* name)
{
    IProp* value = valueOf(object, name);
    return value != nullptr ? value->asInt() : 0;
}

// The walks visit every object of the store, so the object type is taken
// from its place: every railroad object adds "active", "type" and "id"
// first. An object built otherwise is searched by name.
int objectTypeOf(IWebObject* object)
{
    IPar* par = object->getPar(static_cast<size_t>(1));
    // The name is checked because position 1 proves nothing by itself; an object with another
    // order would otherwise yield some other number as its type.
    if (par == nullptr || std::strcmp(par->name(), "type") != 0) {
        return intOf(object, "type");
    }
    IProp* value = par->getP("value");
    return value != nullptr ? value->asInt() : 0;
}

// The symbol is kept as text, so it is converted before it can be compared with a numeric kind. An
// object without one reads as 0.
int symbolOf(IWebObject* object)
{
    IProp* value = valueOf(object, "symbolID");
    return value != nullptr ? parameter::ValueConversion::leadingInt(value->asChar()) : 0;
}

// For these plug types the kind list and the element list return before they touch the form.
bool isModulePlug(plug_type_t type)
{
    return type == PLUG_TYPE_BOX || type == PLUG_TYPE_MUX || type == PLUG_TYPE_CON;
}

// Appends the ids, ascending and each once, the array does not hold yet; a
// value of another kind is replaced.
template <typename Ids>
void appendNew(Json::Value& list, const Ids& ids)
{
    // A missing list is null and takes this path too. The first append turns null into an array,
    // so without new ids the list stays null instead of becoming an empty array.
    if (!list.isArray()) {
        list = Json::Value();
    }
    std::set<int> held;
    for (const Json::Value& id : list) {
        if (id.isInt()) {
            held.insert(id.asInt());
        }
    }
    // The held ids are not updated in this loop, so a repeated id in ids would be appended twice;
    // callers pass a set or a sorted vector without repeats. New ids go behind the old ones: [3,
    // 7] with {5, 7} becomes [3, 7, 5].
    for (int id : ids) {
        if (held.count(id) == 0) {
            list.append(id);
        }
    }
}

// Offers the kinds that are both allowed and present in the store, keyed by their number as text.
// Allowed {1, 2, 5} with present {2, 5, 9} adds "2" and "5". Entries already in values stay.
template <typename Table>
void addChoices(Json::Value& values, const std::set<int>& kinds, const std::set<int>& present, const Table& texts)
{
    for (int kind : kinds) {
        if (present.count(kind) == 1) {
            values[std::to_string(kind)] = lookupOrEmpty(texts, kind);
        }
    }
}

} // namespace

// For track elements the kind is the subtype. For micro elements the subtype is the filter and the
// kind is the symbol, so the result holds the symbols found among elements of that type.
std::set<int> PlugViewer::kindsInStore__(int microElementType) const
{
    bool trackElements = microElementType == TRACK_ELEMENTS;
    std::set<int> kinds;
    // A group the store filed by its kind gives its kind whole; the objects
    // of any other group are read one by one.
    objectstorage__->objects->visitKind(
        trackElements ? OBJECT_TYPE_TRACKPLANELEMENT : OBJECT_TYPE_TRACKPLANMICROELEMENT,
        trackElements ? store_t::UNFILED : microElementType,
        [&kinds, trackElements, microElementType](const store_t::Kind& kind, const std::vector<store_t::Filed>& group) {
            // Known type and subtype are not compared with the request here, so this relies on
            // visitKind passing just the matching groups and those with an unfiled part. The
            // symbol must be known for micro elements alone, as it is their kind.
            if (known(kind.type) && known(kind.subtype) && (trackElements || known(kind.symbol))) {
                kinds.insert(static_cast<int>(trackElements ? kind.subtype : kind.symbol));
                return;
            }
            for (const store_t::Filed& filed : group) {
                IWebObject* object = filed.element;
                int type = objectTypeOf(object);
                if (trackElements) {
                    if (type == OBJECT_TYPE_TRACKPLANELEMENT) {
                        kinds.insert(intOf(object, "subtype"));
                    }
                } else if (type == OBJECT_TYPE_TRACKPLANMICROELEMENT && intOf(object, "subtype") == microElementType) {
                    kinds.insert(symbolOf(object));
                }
            }
        });
    return kinds;
}

// Reads each object even in a fully filed group, because the connection is not part of the group's
// kind. The set returns the ids ascending and without repeats, as appendNew needs them.
std::set<int> PlugViewer::plugsInStore__(int plugType, bool onlyUnconnected) const
{
    std::set<int> ids;
    objectstorage__->objects->visitKind(
        OBJECT_TYPE_PLUG, plugType, [&ids, plugType, onlyUnconnected](const store_t::Kind&,
                                                                     const std::vector<store_t::Filed>& group) {
            for (const store_t::Filed& filed : group) {
                IWebObject* object = filed.element;
                if (objectTypeOf(object) == OBJECT_TYPE_PLUG && intOf(object, "subtype") == plugType &&
                    (!onlyUnconnected || intOf(object, "connectedPlug") == 0)) {
                    ids.insert(intOf(object, "id"));
                }
            }
        });
    return ids;
}

int PlugViewer::generateSubtypeList__(Json::Value& root)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    plug_type_t type = plug__->getSubtype();
    item_subtype_t module = plug__->getItemSubtype();
    // This return has to come before the reference below is taken, since indexing root with []
    // already creates the "subtype" entry.
    if (type == PLUG_TYPE_BOX || type == PLUG_TYPE_MUX) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    Json::Value& field = root["parameter"]["subtype"];
    FormRows::select(root, "subtype", 0, 1);
    // Here the field shows the module instead of the plug type, and the module is the one choice
    // added.
    if (type == PLUG_TYPE_CON) {
        field["value"] = static_cast<int>(module);
        field["values"][std::to_string(module)] = lookupOrEmpty(itemSubtypeCONToStringMap, module);
        return 0;
    }
    field["value"] = intValue__("subtype");
    for (plug_type_t allowedType : plug__->allowedTypes()) {
        field["values"][std::to_string(allowedType)] = lookupOrEmpty(plugTypeToStringMap, allowedType);
    }
    // Set after the loop, so this text wins even if 0 is among the allowed types.
    field["values"]["0"] = "Nicht definiert";
    return 0;
}

// Offers the kinds a plug of this module may have, cut down to those for which the store holds at
// least one element. Power supplies are the exception and get their whole table.
int PlugViewer::generateSubSubtypeList__(Json::Value& root)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    if (isModulePlug(plug__->getSubtype())) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    int kind = subSubtypeNumber__("string \"subSubtype\" '%s' nicht in int wandelbar");
    Json::Value& field = root["parameter"]["subSubtype"];
    FormRows::select(root, "subSubtype", 0, 2);
    // Written as text to match the keys of values, which are numbers turned into text.
    field["value"] = std::to_string(kind);
    item_subtype_t itemSubtype = plug__->getItemSubtype();
    bool brickE = false;
    Json::Value& values = field["values"];
    // Without this an empty choice would go out as null; with it the browser gets an empty object.
    if (!values.isObject()) {
        values = Json::Value(Json::objectValue);
    }
    switch (intValue__("subtype")) {
    case PLUG_TYPE_POWERSUPPLY:
        for (const auto& entry : powersupplyTypeDescriptionMap) {
            values[std::to_string(entry.first)] = entry.second;
        }
        // Replaces the value set above: for power supplies, a kind other than the multiplexer one
        // is shown as choice "1".
        if (kind != POWER_SUPPLY_TYPE_MUX_AC_POWERSUPPLY) {
            field["value"] = "1";
        }
        break;
    case PLUG_TYPE_SENSOR:
        addChoices(values, lookupOrEmpty(itemSubtypeToAllowedSensorTypeMap, itemSubtype),
                   kindsInStore__(MICRO_ELEMENT_SENSOR), sensorTypeDescriptionMap);
        break;
    case PLUG_TYPE_ACCESSORY:
        // The same module allows other kinds when it sits in a BrickE, hence the second table.
        // Signals below are handled alike.
        brickE = plug__->pluggedInBrickE();
        addChoices(values,
                   lookupOrEmpty(brickE ? itemSubtypeToAllowedAccessoryTypeBrickEMap
                                        : itemSubtypeToAllowedAccessoryTypeMap,
                                 itemSubtype),
                   kindsInStore__(MICRO_ELEMENT_ACCESSORY), accessoryTypeDescriptionMap);
        break;
    case PLUG_TYPE_TURNOUT:
        // Turnouts are track elements, so the allowed kinds are compared with subtypes in the
        // store, not with symbols.
        addChoices(values, lookupOrEmpty(itemSubtypeToAllowedTurnoutTypeMap, itemSubtype),
                   kindsInStore__(TRACK_ELEMENTS), TurnoutView::turnoutTypeDescriptionMap);
        break;
    case PLUG_TYPE_SIGNAL:
        brickE = plug__->pluggedInBrickE();
        addChoices(values,
                   lookupOrEmpty(brickE ? itemSubtypeToAllowedSignalTypeBrickEMap : itemSubtypeToAllowedSignalTypeMap,
                                 itemSubtype),
                   kindsInStore__(MICRO_ELEMENT_SIGNAL), signalTypeDescriptionMap);
        break;
    default:
        break;
    }
    return 0;
}

// Lists what the plug can be connected to, picked by plug type and kind. The normal result is the
// "connectedItem" field with ids of plan elements; a BRIDGE-GOX power supply of the multiplexer
// kind gets "connectedPlug" instead.
int PlugViewer::generateElementList__(Json::Value& root)
{
    LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    plug_type_t type = plug__->getSubtype();
    if (isModulePlug(type)) {
        LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        return 0;
    }
    int kind = parameter::ValueConversion::leadingInt(textValue__("subSubtype"));
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "plugSubtype: %d, plugSubSubtype %d",
           static_cast<int>(type), kind);
    // This module switches between two rows of the form. Each branch removes the row of the other,
    // so a change of kind does not leave both standing.
    if (type == PLUG_TYPE_POWERSUPPLY && plug__->getItemSubtype() == ITEM_SUBTYPE_BRIDGE_GOX) {
        if (kind == POWER_SUPPLY_TYPE_MUX_AC_POWERSUPPLY) {
            LOGGER("BRIDGE-GOX for MUX", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            // With false, multiplexers that are already connected are offered as well.
            std::set<int> multiplexers = plugsInStore__(PLUG_TYPE_MUX, false);
            // Without a multiplexer in the store the field is not set up here, yet "connectedItem"
            // is still removed below.
            if (!multiplexers.empty()) {
                FormRows::select(root, "connectedPlug", 0, 3);
                Json::Value& field = root["parameter"]["connectedPlug"];
                field["value"] = intValue__("connectedPlug");
                appendNew(field["values"], multiplexers);
            }
            FormRows::remove(root, {"connectedItem"});
            LOGGER("", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
            return 0;
        }
        // Other kinds go on to the normal element list below.
        FormRows::remove(root, {"connectedPlug"});
    }
    bool turnouts = type == PLUG_TYPE_TURNOUT;
    int objectType = turnouts ? OBJECT_TYPE_TRACKPLANELEMENT : OBJECT_TYPE_TRACKPLANMICROELEMENT;
    // For turnouts the 0 is just logged; their search goes by kind.
    int microElementType = turnouts ? 0 : lookupOrEmpty(plugTypeToMicroElementType, static_cast<int32_t>(type));
    LOGGER(LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__, "objectType: %d, objSubtype %d", objectType,
           microElementType);
    // In these cases the symbol does not narrow the choice. A sensor plug with kind 0 is offered
    // sensors of every symbol, one with kind 2 just those with symbol 2.
    bool anySymbol = turnouts || microElementType == MICRO_ELEMENT_POWER ||
                     (microElementType == MICRO_ELEMENT_SENSOR && kind == 0);
    // Ids of a group the store filed under the asked kind are taken whole,
    // the objects of any other group are read one by one.
    std::vector<int> ids;
    objectstorage__->objects->visitKind(
        objectType, turnouts ? kind : microElementType,
        [&](const store_t::Kind& filed, const std::vector<store_t::Filed>& group) {
            bool kindKnown = known(filed.type) && known(filed.subtype);
            if (kindKnown && !anySymbol) {
                // For kind 2, a group filed under symbol 3 is skipped whole, one under symbol 2 is
                // taken by its ids, and one with an unfiled symbol is read object by object.
                if (known(filed.symbol) && filed.symbol != kind) {
                    return;
                }
                kindKnown = known(filed.symbol);
            }
            for (const store_t::Filed& entry : group) {
                // An entry without a filed id is read from the object even when its group is fully
                // known.
                if (kindKnown && entry.hasId) {
                    ids.push_back(static_cast<int>(entry.id));
                    continue;
                }
                IWebObject* object = entry.element;
                // A group with unfiled parts may mix objects of several types, so type, subtype
                // and symbol are checked again for each one.
                if (objectTypeOf(object) != objectType) {
                    continue;
                }
                int subtype = intOf(object, "subtype");
                bool matches = false;
                if (turnouts) {
                    matches = subtype == kind;
                } else if (subtype == microElementType) {
                    matches = anySymbol || symbolOf(object) == kind;
                }
                if (matches) {
                    ids.push_back(intOf(object, "id"));
                }
            }
        });
    // Groups arrive one after another and objects may share an id, so order and uniqueness are
    // made here; appendNew depends on both.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Runs before the ids are added and also when none were found, so the field is set up even
    // with nothing to choose.
    parameter::Parameterisable::viewSetupType(root, "connectedItem", "plan", 2, 1, 4, -1);
    if (!ids.empty()) {
        LOGGER(static_cast<int>(ids.size()), LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        LOGGER("<--", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
        appendNew(root["parameter"]["connectedItem"]["values"], ids);
        LOGGER("-->", LOG_LEVEL_BASIC, __FILE__, __LINE__, __FUNCTION__);
    }
    return 0;
}

// The label is both key and text, so the browser sends back the label itself. "0" stands for no
// choice and is preselected on each call, whatever the plug holds.
int PlugViewer::generateTerminalBlockList__(Json::Value& root, item_subtype_t itemSubtype)
{
    FormRows::select(root, "terminalBlock", 0, 5);
    Json::Value& field = root["parameter"]["terminalBlock"];
    field["value"] = 0;
    field["values"]["0"] = "-";
    for (const std::string& label : lookupOrEmpty(itemSubtypeToCONTerminalBlockLabelsMap, itemSubtype)) {
        field["values"][label] = label;
    }
    return 0;
}

int PlugViewer::generateSensorSlotListFromItemSubtype(Json::Value& root, const std::string& field,
                                                      item_subtype_t itemSubtype, int group)
{
    FormRows::select(root, field.c_str(), group, 2);
    Json::Value& values = root["parameter"][field]["values"];
    int slot = 0;
    for (const std::string& label : lookupOrEmpty(itemSubtypeToSensorSlotLabelsMap, itemSubtype)) {
        // Slots count from 1 in the order of the table: labels A and B become "1": A and "2": B.
        // Reordering the labels would change what a stored slot number means.
        values[std::to_string(++slot)] = label;
    }
    return 0;
}

// The two choices are fixed and the module is ignored. Keys start at 0 here, unlike the sensor
// slots, which start at 1.
int PlugViewer::generatePowerSupplySlotListFromItemSubtype(Json::Value& root, const std::string& field,
                                                           item_subtype_t, int group)
{
    FormRows::select(root, field.c_str(), group, 2);
    Json::Value& values = root["parameter"][field]["values"];
    values["0"] = "1-3";
    values["1"] = "2-4";
    return 0;
}

int PlugViewer::generateSensorSlotList__(Json::Value& root)
{
    ensureSensorSlot__();
    generateSensorSlotListFromItemSubtype(root, "sensorSlot", plug__->getItemSubtype(), 2);
    // Text again, so that the value equals one of the keys written by the list above.
    root["parameter"]["sensorSlot"]["value"] = std::to_string(intValue__("sensorSlot"));
    return 0;
}

// Power supplies keep their terminal pair in the same "sensorSlot" field: 0 means 1-3 and 1 means
// 2-4. The module passed on has no effect on the list.
int PlugViewer::generatePowerSupplySlotList__(Json::Value& root)
{
    ensureSensorSlot__();
    generatePowerSupplySlotListFromItemSubtype(root, "sensorSlot", ITEM_SUBTYPE_BRIDGE_PEV, 2);
    root["parameter"]["sensorSlot"]["value"] = std::to_string(intValue__("sensorSlot"));
    return 0;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
