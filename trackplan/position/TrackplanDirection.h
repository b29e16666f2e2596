#ifndef NORVANE_TRACKPLAN_POSITION_TRACKPLANDIRECTION_H
#define NORVANE_TRACKPLAN_POSITION_TRACKPLANDIRECTION_H

#include <string>

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// FORWARD runs from a track's start intersection to its end intersection,
// INVERSE back.
enum trackplan_direction_t : int {
    TRACKPLAN_DIRECTION_UNDEFINED = 0,
    TRACKPLAN_DIRECTION_FORWARD = 1,
    TRACKPLAN_DIRECTION_INVERSE = 2
};

// A direction of travel along a track.
class TrackplanDirection {
public:
    TrackplanDirection(trackplan_direction_t value);
    TrackplanDirection(const TrackplanDirection& other);
    TrackplanDirection& operator=(const TrackplanDirection& other);
    virtual ~TrackplanDirection();

    trackplan_direction_t get() const;
    trackplan_direction_t set(trackplan_direction_t value);

    // The opposite direction; UNDEFINED stays UNDEFINED. This object is kept.
    TrackplanDirection inverse() const;
    bool isForward() const;
    bool isInverse() const;

    bool operator==(const TrackplanDirection& other) const;
    bool operator!=(const TrackplanDirection& other) const;

    // "FORWARD", "INVERSE", or "UNDEFINED" for anything else.
    std::string print() const;

private:
    trackplan_direction_t value__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
