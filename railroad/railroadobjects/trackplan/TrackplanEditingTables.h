#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_TRACKPLANEDITINGTABLES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_TRACKPLAN_TRACKPLANEDITINGTABLES_H

#include <unordered_map>
#include <utility>

#include "railroad/railroadobjects/ObjectTypes.h"
#include "template/Settings.h"

namespace norvane {
namespace railroadcontrol {

// The item object behind a micro element placed in the plan, by the micro
// element's kind (micro_element_type_t number).
extern const std::unordered_map<int, object_types_t> microElementTypeToObjectTypeMap;

// Placement of the two micro elements of a bumper by the bumper's rotation in
// degrees (0, 45, ..., 315). Positions in a cell are ("x2", "y2") fractions
// with 0.5 the centre.
extern const std::unordered_map<int, std::pair<double, double>> lutBumperRotToDelimiterMicroPos;
extern const std::unordered_map<int, std::unordered_map<signal_system_t, std::pair<double, double>>>
    lutBumperRotToSignalMicroPosSepCoords;
// The cell (dx, dy) of the bumper's signal relative to the bumper's own cell.
extern const std::unordered_map<int, std::pair<int, int>> lutBumperRotToSignalCoordCorrrection;

} // namespace railroadcontrol
} // namespace norvane

#endif
