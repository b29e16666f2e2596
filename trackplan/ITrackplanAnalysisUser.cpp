/*
 * Signs a user off from its trackplan when it is destroyed, so that the trackplan keeps no pointer
 * to it.
 */
#include "trackplan/ITrackplanAnalysisUser.h"

#include "trackplan/Trackplan.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

ITrackplanAnalysisUser::ITrackplanAnalysisUser() : trackplan__(nullptr) {}

ITrackplanAnalysisUser::~ITrackplanAnalysisUser()
{
    // Null means registered with no trackplan, so there is nothing to leave.
    if (trackplan__ != nullptr) {
        trackplan__->removeAnalysisUser(this);
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
