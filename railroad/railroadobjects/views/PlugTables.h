#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_PLUGTABLES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_VIEWS_PLUGTABLES_H

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "comm/MasterData.h"
#include "railroad/railroadobjects/ObjectTypes.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// What a plug drives: the plug's parameter "subtype".
enum plug_type_t : int {
    PLUG_TYPE_UNKNOWN = 0,
    PLUG_TYPE_BRIDGE_DAV = 1,
    PLUG_TYPE_BRIDGE_DEV = 2,
    PLUG_TYPE_BRIDGE_DIV = 3,
    PLUG_TYPE_BRIDGE_GOX = 4,
    PLUG_TYPE_POWERSUPPLY = 5,
    PLUG_TYPE_SENSOR = 6,
    PLUG_TYPE_ACCESSORY = 7,
    PLUG_TYPE_TRAIN = 8,
    PLUG_TYPE_TURNOUT = 9,
    PLUG_TYPE_SIGNAL = 10,
    PLUG_TYPE_BOX = 11,
    PLUG_TYPE_BRIDGE_WAV = 12,
    PLUG_TYPE_BRIDGE_SAV = 13,
    PLUG_TYPE_DIGITALBUS = 14,
    PLUG_TYPE_BRIDGE_TAV = 15,
    PLUG_TYPE_BRIDGE_PAV = 16,
    PLUG_TYPE_BRIDGE_PEV = 17,
    PLUG_TYPE_BRIDGE_NOX = 18,
    PLUG_TYPE_BRIDGE_QEX = 19,
    PLUG_TYPE_BRIDGE_QOX = 20,
    PLUG_TYPE_BRIDGE_JEX = 21,
    PLUG_TYPE_BRIDGE_JOX = 22,
    PLUG_TYPE_BRIDGE_FAV = 23,
    PLUG_TYPE_MUX = 24,
    PLUG_TYPE_BRICK_NIM = 25,
    PLUG_TYPE_CON = 26,
    PLUG_TYPE_CON_PAV = 27,
    PLUG_TYPE_CON_BAV = 28,
    PLUG_TYPE_CON_CAV = 29,
    PLUG_TYPE_COUNT = 30
};

// The item object and the micro-element kind (micro_element_type_t) that a
// plug type drives; turnouts are track elements and have no micro element.
extern const std::unordered_map<int32_t, object_types_t> plugTypeToObjectType;
extern const std::unordered_map<int32_t, int> plugTypeToMicroElementType;
extern const std::unordered_map<object_types_t, int32_t> objectTypeToPlugTypeMap;
extern const std::unordered_map<plug_type_t, std::string> plugTypeToStringMap;

// What a module model may be configured to. The BrickE variants replace the
// plain tables for plugs in an E brick; sensor and turnout kinds have none.
// Accessory, sensor and signal kinds are accessory_type_t, sensor_type_t and
// signal_type_t numbers, turnout kinds trackplan_element_type_t numbers.
extern const std::unordered_map<item_subtype_t, std::set<plug_type_t>> itemSubtypeToAllowedTypesMap;
extern const std::unordered_map<item_subtype_t, std::set<plug_type_t>> itemSubtypeToAllowedTypesBrickEMap;
extern const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedAccessoryTypeMap;
extern const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedAccessoryTypeBrickEMap;
extern const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedSensorTypeMap;
extern const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedSignalTypeMap;
extern const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedSignalTypeBrickEMap;
extern const std::unordered_map<item_subtype_t, std::set<int>> itemSubtypeToAllowedTurnoutTypeMap;

// Sensor slots of the bridge modules and terminals of the terminal blocks;
// list position k (from 1) belongs to slot or terminal k.
extern const std::unordered_map<item_subtype_t, int32_t> itemSubtypeToSensorSlotsMap;
extern const std::unordered_map<item_subtype_t, std::vector<std::string>> itemSubtypeToSensorSlotNamesMap;
extern const std::unordered_map<item_subtype_t, std::vector<std::string>> itemSubtypeToSensorSlotLabelsMap;
extern const std::unordered_map<item_subtype_t, std::vector<std::string>> itemSubtypeToCONTerminalBlockLabelsMap;

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
