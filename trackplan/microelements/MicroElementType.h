#ifndef NORVANE_TRACKPLAN_MICROELEMENTS_MICROELEMENTTYPE_H
#define NORVANE_TRACKPLAN_MICROELEMENTS_MICROELEMENTTYPE_H

#include <map>

#include "trackplan/nets/ITrackPoint.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// What a micro element is.
enum micro_element_type_t : int {
    MICRO_ELEMENT_TYPE_UNKNOWN = 0,
    MICRO_ELEMENT_ISOLATOR = 1,
    MICRO_ELEMENT_SIGNAL = 2,
    MICRO_ELEMENT_POWER = 3,
    MICRO_ELEMENT_ACCESSORY = 4,
    MICRO_ELEMENT_PRESIGN = 5,
    MICRO_ELEMENT_SIGN2 = 6,
    MICRO_ELEMENT_SIGN3 = 7,
    MICRO_ELEMENT_SENSOR_CONTACT = 8,
    MICRO_ELEMENT_SENSOR_SWITCH = 9,
    MICRO_ELEMENT_SENSOR_REED = 10,
    MICRO_ELEMENT_SIGN_STOP = 11,
    MICRO_ELEMENT_SIGN5 = 12,
    MICRO_ELEMENT_SIGN6 = 13,
    MICRO_ELEMENT_SIGN7 = 14,
    MICRO_ELEMENT_SENSOR = 15,
    MICRO_ELEMENT_TYPE_COUNT = 16
};

// The track point type of every kind of micro element.
extern const std::map<micro_element_type_t, track_point_type_t> micro_element_track_point_translation;

// The track point type of a kind, TRACK_POINT_TYPE_UNKNOWN for a kind outside
// the table (kinds may come from outside as plain numbers).
track_point_type_t trackPointTypeOf(micro_element_type_t type);

// A signal or a sign: the kinds that stand beside the track and that the
// element counts between them take in.
bool isSignalOrSign(int type);

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
