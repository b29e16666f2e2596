/*
 * Translates between the texts of browser requests and the enums for pages, web types and object
 * types. The tables are constant, and the two text-to-enum tables feed objectTypeOfWebRequest(),
 * which first picks the page and then lets one helper per page map the web type. The same web type
 * therefore gives different object types: "turnout" is a track plan element on the plan and a
 * turnout on the items page.
 */
#include "railroad/targets.h"

#include "railroad/railroadobjects/TableLookup.h"

using norvane::railroadcontrol::lookupOrEmpty;

const std::unordered_map<target_type_t, std::string> target_type_view_strings = {
    {TARGET_PLAN, "plan"},
    {TARGET_ITEM, "items"},
    {TARGET_SETUP, "system"},
};

// The reverse of target_type_view_strings. Both must change together, or a page name sent out
// would not be read back as the same page.
const std::unordered_map<std::string, target_type_t> target_type_unview_strings = {
    {"plan", TARGET_PLAN},
    {"items", TARGET_ITEM},
    {"system", TARGET_SETUP},
};

const std::unordered_map<std::string, type_t> type_unview_strings = {
    {"power", TYPE_POWER},     {"sensor", TYPE_SENSOR},   {"signal", TYPE_SIGNAL},
    {"track", TYPE_TRACK},     {"turnout", TYPE_TURNOUT}, {"measure", TYPE_MEASURE},
    {"layer", TYPE_LAYER},     {"accessory", TYPE_ACCESSORY}, {"trainItem", TYPE_TRAINITEM},
    {"train", TYPE_TRAIN},
};

const std::unordered_map<object_types_t, target_type_t> object_target_map = {
    {OBJECT_TYPE_TURNOUT, TARGET_ITEM},
    {OBJECT_TYPE_LOCOMOTIVE, TARGET_ITEM},
    {OBJECT_TYPE_SIGNAL, TARGET_ITEM},
    {OBJECT_TYPE_ACCESSORY, TARGET_ITEM},
    {OBJECT_TYPE_TRACKPLANELEMENT, TARGET_PLAN},
    {OBJECT_TYPE_TRACKPLANMICROELEMENT, TARGET_PLAN},
    {OBJECT_TYPE_POWERSUPPLY, TARGET_ITEM},
    {OBJECT_TYPE_BLOCK, TARGET_PLAN},
    {OBJECT_TYPE_WAGGON, TARGET_ITEM},
    {OBJECT_TYPE_TRAIN, TARGET_ITEM},
    {OBJECT_TYPE_MEASURE, TARGET_PLAN},
    {OBJECT_TYPE_LAYER, TARGET_PLAN},
    {OBJECT_TYPE_SENSOR, TARGET_ITEM},
};

namespace {

// Things placed on a track become micro elements, while the track pieces themselves, turnouts
// included, become track plan elements.
object_types_t objectTypeOnPlan(type_t type)
{
    switch (type) {
    case TYPE_POWER:
    case TYPE_SENSOR:
    case TYPE_SIGNAL:
    case TYPE_ACCESSORY:
        return OBJECT_TYPE_TRACKPLANMICROELEMENT;
    case TYPE_TRACK:
    case TYPE_TURNOUT:
        return OBJECT_TYPE_TRACKPLANELEMENT;
    case TYPE_MEASURE:
        return OBJECT_TYPE_MEASURE;
    case TYPE_LAYER:
        return OBJECT_TYPE_LAYER;
    default:
        return OBJECT_TYPE_UNKNOWN;
    }
}

// Types without a case, such as power and sensor, give OBJECT_TYPE_UNKNOWN here.
object_types_t objectTypeOnItems(type_t type)
{
    switch (type) {
    case TYPE_SIGNAL:
        return OBJECT_TYPE_SIGNAL;
    case TYPE_TURNOUT:
        return OBJECT_TYPE_TURNOUT;
    case TYPE_ACCESSORY:
        return OBJECT_TYPE_ACCESSORY;
    case TYPE_TRAINITEM:
        return OBJECT_TYPE_LOCOMOTIVE;
    case TYPE_TRAIN:
        return OBJECT_TYPE_TRAIN;
    default:
        return OBJECT_TYPE_UNKNOWN;
    }
}

} // namespace

object_types_t objectTypeOfWebRequest(const std::string& target, const std::string& type)
{
    // An unlisted text reads as the enum value 0. So "items" with an unlisted type becomes
    // TYPE_POWER and ends as unknown, while two unlisted texts become plan and power and give a
    // micro element.
    type_t webType = lookupOrEmpty(type_unview_strings, type);
    switch (lookupOrEmpty(target_type_unview_strings, target)) {
    case TARGET_PLAN:
        return objectTypeOnPlan(webType);
    case TARGET_ITEM:
        return objectTypeOnItems(webType);
    default:
        return OBJECT_TYPE_UNKNOWN;
    }
}
