/*
 * Constant lookup tables that give the object type for a micro element's kind and, for a bumper's
 * rotation, the in-cell positions of its delimiter and signal and the signal's cell offset.
 */
#include "railroad/railroadobjects/trackplan/TrackplanEditingTables.h"

namespace norvane {
namespace railroadcontrol {

const std::unordered_map<int, object_types_t> microElementTypeToObjectTypeMap = {
    {2, OBJECT_TYPE_SIGNAL},
    {3, OBJECT_TYPE_POWERSUPPLY},
    {4, OBJECT_TYPE_ACCESSORY},
    {15, OBJECT_TYPE_SENSOR},
};

// Only the multiples of 45 from 0 to 315 are keys, so 360 finds nothing. Opposite rotations mirror
// about 0.5: y is 0.25 at 0 and 0.75 at 180.
const std::unordered_map<int, std::pair<double, double>> lutBumperRotToDelimiterMicroPos = {
    {0, {0.5, 0.25}},   {45, {0.75, 0.25}},  {90, {0.75, 0.5}},  {135, {0.75, 0.75}},
    {180, {0.5, 0.75}}, {225, {0.25, 0.75}}, {270, {0.25, 0.5}}, {315, {0.25, 0.25}},
};

// The Swiss position equals the German one 45 degrees earlier: Swiss 45 and German 0 are both
// (0.75, 0.05).
const std::unordered_map<int, std::unordered_map<signal_system_t, std::pair<double, double>>>
    lutBumperRotToSignalMicroPosSepCoords = {
        {0, {{SIGNAL_SYSTEM_GERMAN, {0.75, 0.05}}, {SIGNAL_SYSTEM_SWISS, {0.25, 0.05}}}},
        {45, {{SIGNAL_SYSTEM_GERMAN, {0.95, 0.25}}, {SIGNAL_SYSTEM_SWISS, {0.75, 0.05}}}},
        {90, {{SIGNAL_SYSTEM_GERMAN, {0.95, 0.75}}, {SIGNAL_SYSTEM_SWISS, {0.95, 0.25}}}},
        {135, {{SIGNAL_SYSTEM_GERMAN, {0.75, 0.95}}, {SIGNAL_SYSTEM_SWISS, {0.95, 0.75}}}},
        {180, {{SIGNAL_SYSTEM_GERMAN, {0.25, 0.95}}, {SIGNAL_SYSTEM_SWISS, {0.75, 0.95}}}},
        {225, {{SIGNAL_SYSTEM_GERMAN, {0.05, 0.75}}, {SIGNAL_SYSTEM_SWISS, {0.25, 0.95}}}},
        {270, {{SIGNAL_SYSTEM_GERMAN, {0.05, 0.25}}, {SIGNAL_SYSTEM_SWISS, {0.05, 0.75}}}},
        {315, {{SIGNAL_SYSTEM_GERMAN, {0.25, 0.05}}, {SIGNAL_SYSTEM_SWISS, {0.05, 0.25}}}},
};

// A bumper in cell (5, 5) at rotation 45 has its signal in cell (4, 6).
const std::unordered_map<int, std::pair<int, int>> lutBumperRotToSignalCoordCorrrection = {
    {0, {0, 1}},    {45, {-1, 1}},  {90, {-1, 0}}, {135, {-1, -1}},
    {180, {0, -1}}, {225, {1, -1}}, {270, {1, 0}}, {315, {1, 1}},
};

} // namespace railroadcontrol
} // namespace norvane
