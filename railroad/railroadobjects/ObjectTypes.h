#ifndef NORVANE_RAILROAD_RAILROADOBJECTS_OBJECTTYPES_H
#define NORVANE_RAILROAD_RAILROADOBJECTS_OBJECTTYPES_H

#include <string>
#include <unordered_map>

// Kind of every object that the managers keep, exchange, store and show;
// types arrive as bytes from outside, so any int is a value of the type.
// 14 and 18 are not used; no object of type 7 or 13 is ever built.
enum object_types_t : int {
    OBJECT_TYPE_UNKNOWN = 0,
    OBJECT_TYPE_TURNOUT = 1,
    OBJECT_TYPE_LOCOMOTIVE = 2,
    OBJECT_TYPE_SIGNAL = 3,
    OBJECT_TYPE_ACCESSORY = 4,
    OBJECT_TYPE_TRACKPLANELEMENT = 5,
    OBJECT_TYPE_TRACKPLANMICROELEMENT = 6,
    OBJECT_TYPE_TRACKPLAN = 7,
    OBJECT_TYPE_POWERSUPPLY = 8,
    OBJECT_TYPE_BLOCK = 9,
    OBJECT_TYPE_WAGGON = 10,
    OBJECT_TYPE_TRAIN = 11,
    OBJECT_TYPE_MEASURE = 12,
    OBJECT_TYPE_DECODER = 13,
    OBJECT_TYPE_LAYER = 15,
    OBJECT_TYPE_SENSOR = 16,
    OBJECT_TYPE_PLUG = 17,
    OBJECT_TYPE_SETTINGS = 19,
    OBJECT_TYPE_CALIBRATION = 20,
    OBJECT_TYPE_TYPECOUNTS = 21
};

// Web type name shown in the header of an object's web form; measures,
// settings and calibrations write their forms without it.
extern const std::unordered_map<object_types_t, std::string> object_type_view_strings;

#endif
