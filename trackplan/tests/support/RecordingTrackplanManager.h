#ifndef NORVANE_TRACKPLAN_TESTS_SUPPORT_RECORDINGTRACKPLANMANAGER_H
#define NORVANE_TRACKPLAN_TESTS_SUPPORT_RECORDINGTRACKPLANMANAGER_H

#include <string>
#include <vector>

#include "trackplan/ITrackplanManager.h"
#include "trackplan/abstractelements/IMeasureObject.h"
#include "trackplan/abstractelements/LineDistanceProperties.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// Stands in for the plan manager: records what the trackplan and the
// trackers ask of it, and gives the board time stamp the test sets.
struct RecordingTrackplanManager : ITrackplanManager {
    int removeMeasure(IMeasureObject* measure) override
    {
        removed.push_back(measure->measureId());
        return 0;
    }
    int requestNewMeasure(const LineDistanceProperties& lineDistProps) override
    {
        requested.push_back(lineDistProps);
        return 0;
    }
    int getBoardTimestamp() const override { return boardTimestamp; }
    void reportTrackerError(const std::string& text) override { trackerErrors.push_back(text); }

    // "start-end:count" per requested measure, in request order.
    std::string counts() const
    {
        std::string text;
        for (const LineDistanceProperties& p : requested) {
            text += (text.empty() ? "" : " ") + std::to_string(p.startID) + "-" + std::to_string(p.endID) + ":" +
                    std::to_string(p.numberOfElements).substr(0, 4);
        }
        return text;
    }

    std::vector<int> removed;
    std::vector<LineDistanceProperties> requested;
    std::vector<std::string> trackerErrors;
    int boardTimestamp = -1;
};

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
