/*
 * Constant tables that tell which plugs, and which kinds of accessory, sensor, signal and turnout,
 * go with a bridge, brick or connector, and how plug types relate to object types and micro
 * elements. A coarse table lists the plug types of an item, finer ones list the kinds, and
 * separate ones hold the narrower choice for an E brick. An item may have a row in one table and
 * none in another, so a new item has to be considered for each. The shared sets stand above the
 * tables that copy them, because objects in one source file are initialised in the order of their
 * definition.
 */
#include "railroad/railroadobjects/views/PlugTables.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

namespace {

// Kinds of the trackplan model, by their numbers.
const int MICRO_ELEMENT_SIGNAL = 2;
// These numbers are repeated by hand, so a renumbering in the model has to be carried over here.
const int MICRO_ELEMENT_POWER = 3;
const int MICRO_ELEMENT_ACCESSORY = 4;
const int MICRO_ELEMENT_SENSOR = 15;

const int ACCESSORY_TYPE_LED = 11;
const int ACCESSORY_TYPE_LAMP = 12;
const int ACCESSORY_TYPE_MOTOR = 13;
// The same number as UNCOUPLING_TRACK in MicroElementView.cpp; the two have to change together.
const int ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS = 14;

const int SENSOR_TYPE_SWITCH = 1;
const int SENSOR_TYPE_REED = 2;
const int SENSOR_TYPE_CONTACT = 3;

// The two turnout sets differ in kind 3 alone.
const std::set<int> TURNOUTS_WITHOUT_3WAY = {1, 2, 4, 11, 12, 13, 14, 20, 21};
const std::set<int> TURNOUTS_WITH_3WAY = {1, 2, 3, 4, 11, 12, 13, 14, 20, 21};

// Shared by the PAV and PEV rows of the signal table, so a change here alters both bridges.
const std::set<int> SIGNALS_OF_PAV = {1, 2, 3, 4, 5, 8, 10, 15, 16, 51, 52};

} // namespace

// The digital bus and the connector plugs have no row, as no object type belongs to them here.
const std::unordered_map<int32_t, object_types_t> plugTypeToObjectType = {
    {PLUG_TYPE_TURNOUT, OBJECT_TYPE_TURNOUT},         {PLUG_TYPE_SIGNAL, OBJECT_TYPE_SIGNAL},
    {PLUG_TYPE_POWERSUPPLY, OBJECT_TYPE_POWERSUPPLY}, {PLUG_TYPE_ACCESSORY, OBJECT_TYPE_ACCESSORY},
    {PLUG_TYPE_SENSOR, OBJECT_TYPE_SENSOR},
};

// A turnout plug has no row: turnouts are not among the micro element kinds listed above.
const std::unordered_map<int32_t, int> plugTypeToMicroElementType = {
    {PLUG_TYPE_SIGNAL, MICRO_ELEMENT_SIGNAL},
    {PLUG_TYPE_POWERSUPPLY, MICRO_ELEMENT_POWER},
    {PLUG_TYPE_ACCESSORY, MICRO_ELEMENT_ACCESSORY},
    {PLUG_TYPE_SENSOR, MICRO_ELEMENT_SENSOR},
};

// The inverse of plugTypeToObjectType. The same five pairs stand in both, so a plug type mapped
// there and back is unchanged; a pair added to one belongs in the other too.
const std::unordered_map<object_types_t, int32_t> objectTypeToPlugTypeMap = {
    {OBJECT_TYPE_TURNOUT, PLUG_TYPE_TURNOUT},         {OBJECT_TYPE_SIGNAL, PLUG_TYPE_SIGNAL},
    {OBJECT_TYPE_POWERSUPPLY, PLUG_TYPE_POWERSUPPLY}, {OBJECT_TYPE_ACCESSORY, PLUG_TYPE_ACCESSORY},
    {OBJECT_TYPE_SENSOR, PLUG_TYPE_SENSOR},
};

// German names for display, covering each plug type that the allowed-types table below uses, the
// digital bus and connector plugs included.
const std::unordered_map<plug_type_t, std::string> plugTypeToStringMap = {
    {PLUG_TYPE_POWERSUPPLY, "Gleisanschluss"},
    {PLUG_TYPE_SENSOR, "Kontakt"},
    {PLUG_TYPE_ACCESSORY, "Zubehör"},
    {PLUG_TYPE_TURNOUT, "Weiche"},
    {PLUG_TYPE_SIGNAL, "Signal"},
    {PLUG_TYPE_DIGITALBUS, "Digitalbus"},
    {PLUG_TYPE_CON_PAV, "CON-PAV"},
    {PLUG_TYPE_CON_BAV, "CON-BAV"},
    {PLUG_TYPE_CON_CAV, "CON-CAV"},
};

// The coarse level: which plug types an item offers at all. A row in a finer table does not imply
// the plug type here: BRIDGE_PEV has signal and turnout kinds below, but only power supply and
// accessory plugs in this table.
const std::unordered_map<item_subtype_t, std::set<plug_type_t>> itemSubtypeToAllowedTypesMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {PLUG_TYPE_SENSOR, PLUG_TYPE_ACCESSORY}},
    {ITEM_SUBTYPE_BRIDGE_DEV, {PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_ACCESSORY, PLUG_TYPE_DIGITALBUS}},
    {ITEM_SUBTYPE_BRIDGE_DIV, {PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_ACCESSORY, PLUG_TYPE_DIGITALBUS}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {PLUG_TYPE_SENSOR, PLUG_TYPE_ACCESSORY, PLUG_TYPE_TURNOUT, PLUG_TYPE_SIGNAL}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {PLUG_TYPE_SENSOR, PLUG_TYPE_ACCESSORY, PLUG_TYPE_TURNOUT, PLUG_TYPE_SIGNAL}},
    {ITEM_SUBTYPE_BRIDGE_PEV, {PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_ACCESSORY}},
    {ITEM_SUBTYPE_BRIDGE_SAV, {PLUG_TYPE_SENSOR}},
    {ITEM_SUBTYPE_BRIDGE_WAV, {PLUG_TYPE_SENSOR}},
    {ITEM_SUBTYPE_BRIDGE_FAV, {PLUG_TYPE_ACCESSORY, PLUG_TYPE_SIGNAL}},
    {ITEM_SUBTYPE_BRIDGE_GOX, {PLUG_TYPE_POWERSUPPLY, PLUG_TYPE_ACCESSORY}},
    {ITEM_SUBTYPE_BRIDGE_NOX, {PLUG_TYPE_SIGNAL}},
    {ITEM_SUBTYPE_BRIDGE_QOX, {PLUG_TYPE_TURNOUT}},
    {ITEM_SUBTYPE_BRIDGE_QEX, {PLUG_TYPE_POWERSUPPLY}},
    {ITEM_SUBTYPE_BRIDGE_JOX, {PLUG_TYPE_TURNOUT}},
    {ITEM_SUBTYPE_BRIDGE_JEX, {PLUG_TYPE_POWERSUPPLY}},
    {ITEM_SUBTYPE_BRICK_NIM_E, {PLUG_TYPE_CON_PAV, PLUG_TYPE_CON_BAV, PLUG_TYPE_CON_CAV}},
    {ITEM_SUBTYPE_BRICK_NIM_F, {PLUG_TYPE_CON_PAV, PLUG_TYPE_CON_BAV, PLUG_TYPE_CON_CAV}},
};

// The rows of the three bridges for an E brick equal those above without PLUG_TYPE_SENSOR;
// BRIDGE_DAV is thus left with accessories alone.
const std::unordered_map<item_subtype_t, std::set<plug_type_t>> itemSubtypeToAllowedTypesBrickEMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {PLUG_TYPE_ACCESSORY}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {PLUG_TYPE_ACCESSORY, PLUG_TYPE_TURNOUT, PLUG_TYPE_SIGNAL}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {PLUG_TYPE_ACCESSORY, PLUG_TYPE_TURNOUT, PLUG_TYPE_SIGNAL}},
};

// No row mixes motors with lights: DEV, DIV, PEV and GOX take motors only. FAV takes lights but no
// uncoupling track.
const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedAccessoryTypeMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {ACCESSORY_TYPE_LED, ACCESSORY_TYPE_LAMP, ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS}},
    {ITEM_SUBTYPE_BRIDGE_DEV, {ACCESSORY_TYPE_MOTOR}},
    {ITEM_SUBTYPE_BRIDGE_DIV, {ACCESSORY_TYPE_MOTOR}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {ACCESSORY_TYPE_LED, ACCESSORY_TYPE_LAMP, ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {ACCESSORY_TYPE_LED, ACCESSORY_TYPE_LAMP, ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS}},
    {ITEM_SUBTYPE_BRIDGE_PEV, {ACCESSORY_TYPE_MOTOR}},
    {ITEM_SUBTYPE_BRIDGE_FAV, {ACCESSORY_TYPE_LED, ACCESSORY_TYPE_LAMP}},
    {ITEM_SUBTYPE_BRIDGE_GOX, {ACCESSORY_TYPE_MOTOR}},
};

// On an E brick the lights drop out and the uncoupling track is the one kind left.
const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedAccessoryTypeBrickEMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {ACCESSORY_TYPE_ENTKUPPLUNGSGLEIS}},
};

// Has a row for each of the five bridges that offer a sensor plug above; only DAV lacks the
// switch.
const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedSensorTypeMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {SENSOR_TYPE_REED, SENSOR_TYPE_CONTACT}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {SENSOR_TYPE_SWITCH, SENSOR_TYPE_REED, SENSOR_TYPE_CONTACT}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {SENSOR_TYPE_SWITCH, SENSOR_TYPE_REED, SENSOR_TYPE_CONTACT}},
    {ITEM_SUBTYPE_BRIDGE_SAV, {SENSOR_TYPE_SWITCH, SENSOR_TYPE_REED, SENSOR_TYPE_CONTACT}},
    {ITEM_SUBTYPE_BRIDGE_WAV, {SENSOR_TYPE_SWITCH, SENSOR_TYPE_REED, SENSOR_TYPE_CONTACT}},
};

// Kinds 15 and 16 stand in each row here, even for bridges without a signal plug, but in none of
// the E brick rows below.
const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedSignalTypeMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {15, 16}},
    {ITEM_SUBTYPE_BRIDGE_DEV, {15, 16}},
    {ITEM_SUBTYPE_BRIDGE_DIV, {15, 16}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {1, 4, 5, 8, 15, 16, 51}},
    {ITEM_SUBTYPE_BRIDGE_PAV, SIGNALS_OF_PAV},
    {ITEM_SUBTYPE_BRIDGE_PEV, SIGNALS_OF_PAV},
    {ITEM_SUBTYPE_BRIDGE_FAV, {5, 8, 10, 15, 16, 51, 52, 80, 81, 88, 89}},
    {ITEM_SUBTYPE_BRIDGE_NOX, {1, 2, 3, 4, 5, 8, 10, 12, 14, 15, 16, 51, 52, 53, 59, 80, 81, 82, 85, 86, 88, 89}},
};

// The DAV bridge keeps a row with no signal kind, so an E brick offers it none.
const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedSignalTypeBrickEMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {1, 4}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {1, 2, 3, 4}},
};

// Kind 3 is found for PAV and PEV but not for TAV, QOX or JOX. There is no separate turnout table
// for the E brick.
const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedTurnoutTypeMap = {
    {ITEM_SUBTYPE_BRIDGE_TAV, TURNOUTS_WITHOUT_3WAY}, {ITEM_SUBTYPE_BRIDGE_PAV, TURNOUTS_WITH_3WAY},
    {ITEM_SUBTYPE_BRIDGE_PEV, TURNOUTS_WITH_3WAY},    {ITEM_SUBTYPE_BRIDGE_QOX, TURNOUTS_WITHOUT_3WAY},
    {ITEM_SUBTYPE_BRIDGE_JOX, TURNOUTS_WITHOUT_3WAY},
};

// Where a bridge also has slot names, the count equals the length of that list, as with 12 for
// WAV. DEV, DIV and PEV have a count but no names or labels, so a count above 0 does not promise a
// name.
const std::unordered_map<item_subtype_t, int32_t> itemSubtypeToSensorSlotsMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, 1}, {ITEM_SUBTYPE_BRIDGE_DEV, 1}, {ITEM_SUBTYPE_BRIDGE_DIV, 1},
    {ITEM_SUBTYPE_BRIDGE_TAV, 2}, {ITEM_SUBTYPE_BRIDGE_PAV, 3}, {ITEM_SUBTYPE_BRIDGE_PEV, 3},
    {ITEM_SUBTYPE_BRIDGE_SAV, 4}, {ITEM_SUBTYPE_BRIDGE_WAV, 12},
};

// The position in the list matters: slot n stands at index n - 1, so "slotPAV2" is at index 1.
const std::unordered_map<item_subtype_t, std::vector<std::string>> itemSubtypeToSensorSlotNamesMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {"slotDAV1"}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {"slotTAV1", "slotTAV2"}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {"slotPAV1", "slotPAV2", "slotPAV3"}},
    {ITEM_SUBTYPE_BRIDGE_SAV, {"slotSAV1", "slotSAV2", "slotSAV3", "slotSAV4"}},
    {ITEM_SUBTYPE_BRIDGE_WAV,
     {"slotWAV1", "slotWAV2", "slotWAV3", "slotWAV4", "slotWAV5", "slotWAV6", "slotWAV7", "slotWAV8", "slotWAV9",
      "slotWAV10", "slotWAV11", "slotWAV12"}},
};

// Runs parallel to the names above, index by index: "slotSAV3" and "3-5" both stand at index 2. A
// new slot needs an entry at the same place in both lists and a higher count.
const std::unordered_map<item_subtype_t, std::vector<std::string>> itemSubtypeToSensorSlotLabelsMap = {
    {ITEM_SUBTYPE_BRIDGE_DAV, {"1-2"}},
    {ITEM_SUBTYPE_BRIDGE_TAV, {"1-2", "2-3"}},
    {ITEM_SUBTYPE_BRIDGE_PAV, {"1-2", "2-3", "2-4"}},
    {ITEM_SUBTYPE_BRIDGE_SAV, {"1-5", "2-5", "3-5", "4-5"}},
    {ITEM_SUBTYPE_BRIDGE_WAV, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"}},
};

// Keyed by the connector as an item, not by its plug type of similar name. The length of a list is
// the number of terminals: 4, 6 and 10.
const std::unordered_map<item_subtype_t, std::vector<std::string>> itemSubtypeToCONTerminalBlockLabelsMap = {
    {ITEM_SUBTYPE_CON_PAV, {"1", "2", "3", "4"}},
    {ITEM_SUBTYPE_CON_BAV, {"1", "2", "3", "4", "5", "6"}},
    {ITEM_SUBTYPE_CON_CAV, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
