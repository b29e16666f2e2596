#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_TRACKPLANITEMTABLES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_TRACKPLANITEMTABLES_H

#include <map>
#include <string>
#include <unordered_map>

// Display names and fixed classifications of the kinds of trackplan items.
// Keys and values are the numbers of the trackplan model's enumerations
// (accessory_type_t, signal_type_t, signal_design_t, trackplan_element_type_t,
// sensor_type_t, power_supply_type_t). The track-point kind of each
// micro-element kind lies with the micro elements of the trackplan model.

namespace norvane {
namespace railroadcontrol {

// Design class of every signal type: 1 semaphore, 2 light signal, 4 sign board.
extern const std::unordered_map<int, int> signalTypeToDesignMap;
// Names of the turnout kinds of track element.
extern const std::unordered_map<int, std::string> turnoutTypeDescriptionMap;

namespace trackplan {

extern const std::map<int, std::string> accessoryTypeDescriptionMap;
// The sign boards 17 to 31 have no name.
extern const std::map<int, std::string> signalTypeDescriptionMap;
extern const std::map<int, std::string> sensorTypeDescriptionMap;
// The sensor kind that the browser sends, as a word or as its number; exact texts only.
extern const std::map<std::string, int> translationMapStringToSensorType;
extern const std::unordered_map<int, std::string> powersupplyTypeDescriptionMap;

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
