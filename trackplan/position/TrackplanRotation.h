#ifndef NORVANE_TRACKPLAN_POSITION_TRACKPLANROTATION_H
#define NORVANE_TRACKPLAN_POSITION_TRACKPLANROTATION_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

typedef double rotation_t;

// An angle in degrees; a positive angle turns clockwise on the plan. Kept
// exactly as given: rounding happens only when a micro position is turned.
class TrackplanRotation {
public:
    TrackplanRotation();
    TrackplanRotation(rotation_t degrees);
    TrackplanRotation(const TrackplanRotation& other);
    TrackplanRotation& operator=(const TrackplanRotation& other);
    virtual ~TrackplanRotation();

    rotation_t get() const;
    void set(rotation_t degrees);

private:
    rotation_t value__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
