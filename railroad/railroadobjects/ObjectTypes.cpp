/*
 * Defines the constant table that gives an object type its web type name.
 */
#include "railroad/railroadobjects/ObjectTypes.h"

// Names are not unique: types 2 and 10 share "trainItem", 5 and 6 share "track", so a name does
// not lead back to one type.
const std::unordered_map<object_types_t, std::string> object_type_view_strings = {
    {OBJECT_TYPE_UNKNOWN, "unknown"},
    {OBJECT_TYPE_TURNOUT, "turnout"},
    {OBJECT_TYPE_LOCOMOTIVE, "trainItem"},
    {OBJECT_TYPE_SIGNAL, "signal"},
    {OBJECT_TYPE_ACCESSORY, "accessory"},
    {OBJECT_TYPE_TRACKPLANELEMENT, "track"},
    {OBJECT_TYPE_TRACKPLANMICROELEMENT, "track"},
    {OBJECT_TYPE_POWERSUPPLY, "power"},
    {OBJECT_TYPE_BLOCK, "block"},
    {OBJECT_TYPE_WAGGON, "trainItem"},
    {OBJECT_TYPE_TRAIN, "train"},
    {OBJECT_TYPE_LAYER, "layer"},
    {OBJECT_TYPE_SENSOR, "sensor"},
    {OBJECT_TYPE_PLUG, "plug"},
};
