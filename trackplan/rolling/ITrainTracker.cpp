#include "trackplan/rolling/ITrainTracker.h"

#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

ITrainTracker::ITrainTracker() : train__(nullptr) {}

ITrainTracker::~ITrainTracker()
{
    if (train__ != nullptr) {
        train__->setTracker(nullptr);
    }
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
