#include "hardware/brain/Brain.h"
#include "railroad/manager/plan/TrackplanManager.h"

namespace norvane {
namespace railroadcontrol {

using tools::LOG_LEVEL_BASIC;

// Measurements are applied with their own handling; until then the
// trackplan's requests are only written down.
int TrackplanManager::removeMeasure(trackplan::IMeasureObject* measure)
{
    (void)measure;
    LOGGER("removal of a measure asked for: not handled yet", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    return -1;
}

int TrackplanManager::requestNewMeasure(const trackplan::LineDistanceProperties& lineDistProps)
{
    (void)lineDistProps;
    LOGGER("new measure asked for: not handled yet", LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
    return -1;
}

int TrackplanManager::getBoardTimestamp() const
{
    return brain_ != nullptr ? brain_->getTimestamp() : -1;
}

void TrackplanManager::reportTrackerError(const std::string& text)
{
    sendNotificationToWebFormatted_(NOTIFICATION_ID_ERROR_TRACKER_ERROR, text, WEB_NOTIFICATION_TYPE_ERROR);
}

} // namespace railroadcontrol
} // namespace norvane
