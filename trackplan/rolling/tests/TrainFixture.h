#ifndef NORVANE_TRACKPLAN_ROLLING_TESTS_TRAINFIXTURE_H
#define NORVANE_TRACKPLAN_ROLLING_TESTS_TRAINFIXTURE_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "testsupport/EventRecorder.h"
#include "testsupport/ManualClock.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/rolling/ITrainTracker.h"
#include "trackplan/rolling/Train.h"

namespace norvane {
namespace railroadcontrol {
namespace trackplan {
namespace test {

inline physics::Velocity kmh(double value)
{
    return physics::Velocity(value, physics::VELOCITY_UNIT_KILOMETER_PER_HOUR);
}
inline physics::Velocity mms(double value)
{
    return physics::Velocity(value, physics::VELOCITY_UNIT_MILLIMETER_PER_SECOND);
}
inline physics::Length metres(double value) { return physics::Length(value, physics::LENGTH_UNIT_METER); }

typedef std::vector<train_event_t> TrainEvents;

// Records what the train asks of its tracker.
class FakeTracker : public ITrainTracker {
public:
    void trainAskForBrakeAtSignal() override
    {
        ++brakeRequests;
        if (onBrake) {
            onBrake();
        }
    }
    void trainAskForNextSignal(Signal* signal) override { passedSignals.push_back(signal); }
    void trainGoes() override {}

    int brakeRequests = 0;
    std::vector<Signal*> passedSignals;
    std::function<void()> onBrake;
};

class TrainFixture : public ::testing::Test {
protected:
    TrainFixture() { train.setTracker(&tracker); }

    // Advances the clock and lets the tracker step the train.
    void step(double seconds) { step(train, seconds); }
    void step(Train& t, double seconds)
    {
        clock.advanceMicroseconds(static_cast<uint64_t>(seconds * 1e6 + 0.5));
        t.calculatePosition();
    }

    // Calibrated so that a nominal change of 100 km/h is 0.1 m/s measured
    // and the measured deceleration is 0.05 m/s^2; running at 140 km/h,
    // measured 0.2 m/s, its entry delimiter is 3.
    void driveCalibrated(decoder_type_t decoder) { driveCalibrated(train, decoder); }
    static void driveCalibrated(Train& t, decoder_type_t decoder)
    {
        t.setDecType(decoder);
        t.setTopSpeed(kmh(201));
        t.setSpeedLimit(kmh(201));
        t.setVTrainSpeedTopMRwS(mms(265));
        t.setMaxAcceleration(50);
        t.setMaxDeceleration(50);
        t.hardSetSpeed(kmh(140));
        t.setSpeedTarget(kmh(140));
        t.setVTrainMRwS(200, false);
        t.setNextLastIsolatorId(5, 3);
    }

    // The fixture's signal lies that far beyond the entry delimiter.
    void approach(double metresToSignal) { approach(train, metresToSignal); }
    void approach(Train& t, double metresToSignal)
    {
        t.setNextSignalAndLengthToIt(&signal, {{3, metres(metresToSignal)}},
                                     {Train::ID_LINE_LENGTH_2x_INDELIMITER_NEXT_SIGNAL, physics::Length()});
    }

    // Installed before the train takes its first time base.
    testsupport::InstalledClock clock{100, 0};
    // Outlives the train, which observes it.
    Signal signal{SIGNAL_TYPE_SIGNAL_7};
    Train train;
    testsupport::EventRecorder<Train, train_event_t> recorder{train};
    FakeTracker tracker;
};

} // namespace test
} // namespace trackplan
} // namespace railroadcontrol
} // namespace norvane

#endif
