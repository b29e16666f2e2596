#ifndef NORVANE_RAILROAD_TARGETS_H
#define NORVANE_RAILROAD_TARGETS_H

#include <string>
#include <unordered_map>

#include "railroad/railroadobjects/ObjectTypes.h"

// The page of the browser application that shows and edits an object.
enum target_type_t {
    TARGET_PLAN = 0,
    TARGET_ITEM = 1,
    TARGET_SETUP = 2
};

// The web type name that a browser request carries in its "type" member.
enum type_t {
    TYPE_POWER = 0,
    TYPE_SENSOR = 1,
    TYPE_SIGNAL = 2,
    TYPE_TRACK = 3,
    TYPE_TURNOUT = 4,
    TYPE_MEASURE = 5,
    TYPE_LAYER = 6,
    TYPE_ACCESSORY = 7,
    TYPE_TRAINITEM = 8,
    TYPE_TRAIN = 9
};

extern const std::unordered_map<target_type_t, std::string> target_type_view_strings;
// Texts are compared exactly, case included.
extern const std::unordered_map<std::string, target_type_t> target_type_unview_strings;
extern const std::unordered_map<std::string, type_t> type_unview_strings;
// Object types without a row (plugs, settings, calibrations, 0, 7, 13) are
// shown on the plan.
extern const std::unordered_map<object_types_t, target_type_t> object_target_map;

// The object type that a browser's request for a new object names by its
// target and type texts. A target text that is not one of the three reads as
// the plan, a type text that is not one of the ten as "power"; a pair that
// names no object type, and every pair on the system page, gives
// OBJECT_TYPE_UNKNOWN.
object_types_t objectTypeOfWebRequest(const std::string& target, const std::string& type);

#endif
