#ifndef NORVANE_TRACKPLAN_TRAINTRACKER_TESTS_TRACKEDLAYOUTS_H
#define NORVANE_TRACKPLAN_TRAINTRACKER_TESTS_TRACKEDLAYOUTS_H

#include <gtest/gtest.h>

#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "physics/siDerived/Velocity.h"
#include "template/Settings.h"
#include "testsupport/ManualClock.h"
#include "tools/CLogger.h"
#include "trackplan/abstractelements/Block.h"
#include "trackplan/abstractelements/Segment.h"
#include "trackplan/microelements/MicroElement.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"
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

// Trackers log every event; thousands of turns would drown a failure. The
// log is off while this lives.
struct QuietLog {
    QuietLog() : level(tools::CLogger::getInstance()->getLogLevel())
    {
        tools::CLogger::getInstance()->setLogLevel(tools::LOG_LEVEL_OFF);
    }
    ~QuietLog() { tools::CLogger::getInstance()->setLogLevel(level); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    const tools::log_level_t level;
};

using norvane::testsupport::InstalledClock;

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

// The oval of the reference layouts driven digitally only: contacts 1 to 4
// (in the order they are added) at the places of its isolators 1 and 2 and
// further ones at (2,0) right and (1,1) left cut it into four blocks.
inline std::unique_ptr<ReferenceLayout> contactOval(std::vector<SensorSwitch*>* contacts = nullptr)
{
    std::unique_ptr<ReferenceLayout> oval = ReferenceLayout::ovalTrack("digital oval", 4);
    const std::vector<std::pair<TrackplanPosition, TrackplanMicroPosition>> places = {
        {TrackplanPosition(1, 0, 0), TrackplanMicroPosition(-110, 0, 0)},
        {TrackplanPosition(2, 1, 0), TrackplanMicroPosition(110, 0, 0)},
        {TrackplanPosition(2, 0, 0), TrackplanMicroPosition(110, 0, 0)},
        {TrackplanPosition(1, 1, 0), TrackplanMicroPosition(-110, 0, 0)}};
    for (const auto& place : places) {
        MicroElement* contact = oval->add(std::unique_ptr<MicroElement>(new SensorSwitch(SENSOR_TYPE_CONTACT)),
                                          place.first, place.second);
        if (contacts != nullptr) {
            contacts->push_back(static_cast<SensorSwitch*>(contact));
        }
    }
    return oval;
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
