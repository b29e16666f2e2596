#ifndef NORVANE_TRACKPLAN_ITRACKPLANMANAGER_H
#define NORVANE_TRACKPLAN_ITRACKPLANMANAGER_H

#include <string>

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

class IMeasureObject;
struct LineDistanceProperties;

// What the trackplan asks of the plan manager that owns it. The plan manager
// lives in a library above this one and implements it.
class ITrackplanManager {
public:
    virtual ~ITrackplanManager() {}

    // Has the measure object removed: a REMOVE command of the measure, sent
    // from the plan manager to itself and handled in a later turn. The send
    // result: 0 on success, negative on failure.
    virtual int removeMeasure(IMeasureObject* measure) = 0;
    // Has a new measure object made of the record and stored; the record
    // reaches its block only when the measure object comes back. The request
    // result: 0 on success, negative on failure.
    virtual int requestNewMeasure(const LineDistanceProperties& lineDistProps) = 0;
    // The board's present time stamp in ticks of 5 ms, counted 0 to 999 and
    // wrapping; -1 without a time base.
    virtual int getBoardTimestamp() const = 0;
    // Tells the browsers that a train was taken off the layout because its
    // tracking failed; the text goes into the tracker-error user message.
    virtual void reportTrackerError(const std::string& text) = 0;

protected:
    ITrackplanManager() {}
};

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
