/*
 * Holds the position of a walk as plain pointers that start out null and that init() points at an
 * element and its exit.
 */
#include "trackplan/nets/railnet/RailnetAnalysisState.h"

#include "tools/CLogger.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

RailnetAnalysisState::RailnetAnalysisState()
    : element(nullptr),
      inPoint(nullptr),
      outPoint(nullptr),
      track(nullptr),
      trackPoint(nullptr),
      trackSegment(nullptr),
      checkedIsolators(),
      invertDirection(false)
{
}

RailnetAnalysisState::~RailnetAnalysisState() {}

int RailnetAnalysisState::init(RailnetAnalysisElement* record, ContactPoint* cp)
{
    if (record == nullptr || cp == nullptr) {
        LOGGER("Nullpointer", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return -1;
    }
    // Only the element and its two points are set; the track, its last point and segment, the
    // checked isolators and the direction flag keep their values.
    element = record;
    inPoint = nullptr;
    outPoint = cp;
    return 0;
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
