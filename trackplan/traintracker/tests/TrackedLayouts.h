#ifndef NORVANE_TRACKPLAN_TRAINTRACKER_TESTS_TRACKEDLAYOUTS_H
#define NORVANE_TRACKPLAN_TRAINTRACKER_TESTS_TRACKEDLAYOUTS_H

#include <gtest/gtest.h>

#include <ctime>

#include "physics/siDerived/Velocity.h"
#include "template/Settings.h"
#include "testsupport/ManualClock.h"
#include "tools/ClockSource.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/nets/blocknet/Blocknet.h"
#include "trackplan/tests/support/AnalysedTrackplan.h"
#include "trackplan/tests/support/ReferenceLayout.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace testsupport {

// The layout settings the trackers and blocks read: a layout with isolators
// and two rails while this lives, put back afterwards.
struct LayoutSettings {
    LayoutSettings()
        : pureDigital(Settings::getInstance()->isPureDigital()),
          middleRail(Settings::getInstance()->isMiddleRail()),
          autoCorrect(Settings::getInstance()->isAutoCorrectTurnouts())
    {
        Settings::getInstance()->setPureDigital(false);
        Settings::getInstance()->setMiddleRail(false);
    }
    ~LayoutSettings()
    {
        Settings::getInstance()->setPureDigital(pureDigital);
        Settings::getInstance()->setMiddleRail(middleRail);
        Settings::getInstance()->setAutoCorrectTurnouts(autoCorrect);
    }
    LayoutSettings(const LayoutSettings&) = delete;
    LayoutSettings& operator=(const LayoutSettings&) = delete;

    const bool pureDigital;
    const bool middleRail;
    const bool autoCorrect;
};

// The process clock while this lives: it stands still until the test moves
// it; trains and blocks read it from their construction on.
class InstalledClock : public norvane::testsupport::ManualClock {
public:
    InstalledClock(time_t seconds, long nanoseconds) : ManualClock(seconds, nanoseconds)
    {
        tools::ClockSource::getInstance()->replace(this);
    }
    ~InstalledClock() override { tools::ClockSource::getInstance()->replace(nullptr); }
    InstalledClock(const InstalledClock&) = delete;
    InstalledClock& operator=(const InstalledClock&) = delete;
};

inline physics::Velocity kmh(double value)
{
    return physics::Velocity(value, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
}

inline bool observes(Observable* observable, IObserver* observer)
{
    return observable->getObserver()->count(observer) != 0;
}

// Numbers the micro elements from 1 in the order they were added, then
// analyses the layout into the plan.
inline void analyseNumbered(ReferenceLayout& layout, AnalysedTrackplan& plan)
{
    int id = 0;
    for (MicroElement* microElement : layout.microElements()) {
        microElement->setId(++id);
    }
    layout.fill(plan);
    ASSERT_EQ(0, plan.save());
}

// The block of the segment that has an element in the cell.
inline Block* blockAt(Segment* segment, const TrackplanPosition& cell)
{
    for (Block* block : segment->blocknet->blocks()) {
        if (block->hasElementAt(cell)) {
            return block;
        }
    }
    ADD_FAILURE() << "no block at " << cell.print();
    return nullptr;
}

} // namespace testsupport
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
