#ifndef NORVANE_TRACKPLAN_POSITION_TRACKPLANDISTANCE_H
#define NORVANE_TRACKPLAN_POSITION_TRACKPLANDISTANCE_H

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

// A non-negative distance; -1 means "not set" and sorts before every set one.
class TrackplanDistance {
public:
    TrackplanDistance();
    TrackplanDistance(const TrackplanDistance& other);
    TrackplanDistance& operator=(const TrackplanDistance& other);
    virtual ~TrackplanDistance();

    double get() const;
    // 0, or -1 for a negative or not-a-number distance, which is not taken.
    int set(double distance);

    bool operator<(const TrackplanDistance& other) const;

private:
    double value__;
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
