#ifndef NORVANE_TRACKPLAN_ELEMENTS_CONTACTPOINT_H
#define NORVANE_TRACKPLAN_ELEMENTS_CONTACTPOINT_H

#include "trackplan/position/TrackplanMicroPosition.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// An end of connection lines, in the element's own unrotated frame (y up,
// border at +-120). Equal when the positions are.
class ContactPoint {
public:
    ContactPoint();
    explicit ContactPoint(const TrackplanMicroPosition& position);
    ContactPoint(const ContactPoint& other);
    ContactPoint& operator=(const ContactPoint& other);
    virtual ~ContactPoint();

    bool operator==(const ContactPoint& other) const;
    bool operator==(const ContactPoint* other) const;

    TrackplanMicroPosition position;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
