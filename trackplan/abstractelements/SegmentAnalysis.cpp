/*
 * Turns an entry element into a segment by letting one net builder build both nets and moving them
 * over, rail net first. A missing net ends the run early with an invalid segment that keeps what
 * it got so far.
 */
#include "trackplan/abstractelements/SegmentAnalysis.h"

#include <memory>

#include "trackplan/TrackplanLog.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/nets/NetBuilder.h"
#include "trackplan/nets/blocknet/Blocknet.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {

SegmentAnalysis::SegmentAnalysis() {}

SegmentAnalysis::~SegmentAnalysis() {}

Segment* SegmentAnalysis::run(Trackplan* trackplan, Element* entryElement)
{
    // Frees the segment when the build fails or throws; the other exits release it to the caller.
    std::unique_ptr<Segment> segment(new Segment());
    NetBuilder builder;
    if (builder.buildNets(trackplan, entryElement) != 0) {
        LOGGER("Nets not built", tools::LOG_LEVEL_BASIC, __FILE__, __LINE__, __func__);
        return nullptr;
    }
    segment->railnet = builder.getRailnet();
    if (segment->railnet == nullptr) {
        TRACKPLAN_ERROR_LINE("no railnet");
        segment->setValidity(false);
        return segment.release();
    }
    segment->blocknet = builder.getBlocknet();
    if (segment->blocknet == nullptr) {
        TRACKPLAN_ERROR_LINE("no blocknet");
        segment->setValidity(false);
        return segment.release();
    }
    segment->blocknet->registerBlocksAtSignals();
    // Reached only with both nets present, so an invalid segment has an empty element collection.
    segment->elements = builder.getProcessedElements();
    segment->setValidity(true);
    return segment.release();
}

} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane
