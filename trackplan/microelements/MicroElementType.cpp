/*
 * Classifies micro element kinds, through a table for the track point type and through a switch
 * for the question whether a kind is a signal or a sign. The two must agree: the eight kinds that
 * isSignalOrSign accepts are the ones the table maps to TRACK_POINT_TYPE_SIGNAL.
 */
#include "trackplan/microelements/MicroElementType.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// Built at run time during static initialisation, so static initialisers in other source files
// must not rely on it.
const std::map<micro_element_type_t, track_point_type_t> micro_element_track_point_translation = {
    {MICRO_ELEMENT_TYPE_UNKNOWN, TRACK_POINT_TYPE_UNKNOWN},
    {MICRO_ELEMENT_ISOLATOR, TRACK_POINT_TYPE_ISOLATOR},
    {MICRO_ELEMENT_SIGNAL, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_POWER, TRACK_POINT_TYPE_OTHERS},
    {MICRO_ELEMENT_ACCESSORY, TRACK_POINT_TYPE_OTHERS},
    {MICRO_ELEMENT_PRESIGN, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_SIGN2, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_SIGN3, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_SENSOR_CONTACT, TRACK_POINT_TYPE_CONTACT},
    {MICRO_ELEMENT_SENSOR_SWITCH, TRACK_POINT_TYPE_CONTACT},
    {MICRO_ELEMENT_SENSOR_REED, TRACK_POINT_TYPE_CONTACT},
    {MICRO_ELEMENT_SIGN_STOP, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_SIGN5, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_SIGN6, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_SIGN7, TRACK_POINT_TYPE_SIGNAL},
    {MICRO_ELEMENT_SENSOR, TRACK_POINT_TYPE_CONTACT},
};

track_point_type_t trackPointTypeOf(micro_element_type_t type)
{
    // find copes with a kind that has no entry, such as MICRO_ELEMENT_TYPE_COUNT, where at() would
    // throw.
    const auto found = micro_element_track_point_translation.find(type);
    return found == micro_element_track_point_translation.end() ? TRACK_POINT_TYPE_UNKNOWN : found->second;
}

// Takes a plain int, so an unchecked number can be passed; one outside the enum gives false.
bool isSignalOrSign(int type)
{
    switch (type) {
    case MICRO_ELEMENT_SIGNAL:
    case MICRO_ELEMENT_PRESIGN:
    case MICRO_ELEMENT_SIGN2:
    case MICRO_ELEMENT_SIGN3:
    case MICRO_ELEMENT_SIGN_STOP:
    case MICRO_ELEMENT_SIGN5:
    case MICRO_ELEMENT_SIGN6:
    case MICRO_ELEMENT_SIGN7:
        return true;
    default:
        return false;
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
