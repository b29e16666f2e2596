/*
 * Drives one power supply through its setters and compares the events it sends, the values it
 * stores and the power state it derives from them. An event recorder is attached for the whole of
 * each test, and taking its events starts a new list, so each check sees just what happened since
 * the last one. The later tests put a train on the supply and follow its speed limit while the
 * multiplexer sleeps, wakes and the train leaves.
 */
#include "trackplan/microelements/specifications/PowerSupply.h"

#include <gtest/gtest.h>

#include <vector>

#include "template/connection/TSocket.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/EventRecorder.h"
#include "trackplan/rolling/Train.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::physics::Velocity;
using norvane::physics::VELOCITY_UNIT_KILOMETER_PER_HOUR;
using norvane::railroadcontrol::DECODER_TYPE_ANALOG_DC;
using norvane::railroadcontrol::DECODER_TYPE_MM1_TRAIN;
using norvane::railroadcontrol::DECODER_TYPE_UNKNOWN;

namespace {

typedef norvane::testsupport::EventRecorder<PowerSupply, power_supply_event_t> Recorder;
typedef std::vector<power_supply_event_t> Events;
// A typed empty list, so that a check for no events compares two vectors and prints them on
// failure.
const Events none;

// Gives each test a fresh supply. The supply must stay declared before the recorder: members are
// built in this order and destroyed in reverse, so the recorder finds a live supply at both ends.
class PowerSupplyTest : public ::testing::Test {
protected:
    PowerSupply supply;
    Recorder recorder{supply};
};

TEST_F(PowerSupplyTest, AFreshSupply)
{
    EXPECT_EQ(supply.type(), MICRO_ELEMENT_POWER);
    EXPECT_EQ(supply.trackPointType(), TRACK_POINT_TYPE_OTHERS);
    EXPECT_EQ(supply.getConsumptionState(), POWER_SUPPLY_CONSUMPTION_UNKNOWN);
    EXPECT_EQ(supply.getPowerState(), POWER_SUPPLY_POWER_STATE_FREE);
    EXPECT_EQ(supply.getVoltage(), 8);
    EXPECT_EQ(supply.getAcquiredDigitalAddress(), -1);
    EXPECT_EQ(supply.getTimeStamp(), -1);
    EXPECT_FALSE(supply.isTimeStampPresent());
    EXPECT_FALSE(supply.getActive());

    // The socket has to hand back the very address that was plugged in, not a copy of the supply.
    norvane::TSocket<PowerSupply> block;
    EXPECT_EQ(block.plugIn(&supply), 0);
    EXPECT_EQ(block.connector(), &supply);
}

TEST_F(PowerSupplyTest, ConsumptionReportsDriveTheOccupancy)
{
    // The rows run on one supply, so each starts from the state the row before left and their
    // order matters. A repeated 2 is silent, yet 5 after 7 reports the overload again although the
    // stored state stays OVERLOAD. The 1 that follows counts as down from overload, and the 4 as
    // up from NONE.
    const struct {
        int report;
        int result;
        Events events;
        power_supply_consumption_t stored;
        power_supply_power_state_t power;
    } steps[] = {
        {2, 0, {POWER_SUPPLY_EVENT_CONSUMPTION_UP}, POWER_SUPPLY_CONSUMPTION_LOW, POWER_SUPPLY_POWER_STATE_OCCUPIED},
        {2, 0, {}, POWER_SUPPLY_CONSUMPTION_LOW, POWER_SUPPLY_POWER_STATE_OCCUPIED},
        {7, -1, {POWER_SUPPLY_EVENT_OVERLOAD}, POWER_SUPPLY_CONSUMPTION_OVERLOAD, POWER_SUPPLY_POWER_STATE_UNKNOWN},
        {5, -1, {POWER_SUPPLY_EVENT_OVERLOAD}, POWER_SUPPLY_CONSUMPTION_OVERLOAD, POWER_SUPPLY_POWER_STATE_UNKNOWN},
        {1, 0, {POWER_SUPPLY_EVENT_CONSUMPTION_DOWN}, POWER_SUPPLY_CONSUMPTION_NONE, POWER_SUPPLY_POWER_STATE_FREE},
        {4, 0, {POWER_SUPPLY_EVENT_CONSUMPTION_UP}, POWER_SUPPLY_CONSUMPTION_VERYHIGH, POWER_SUPPLY_POWER_STATE_OCCUPIED},
        {3, 0, {POWER_SUPPLY_EVENT_CONSUMPTION_DOWN}, POWER_SUPPLY_CONSUMPTION_HIGH, POWER_SUPPLY_POWER_STATE_OCCUPIED},
        {0, 0, {POWER_SUPPLY_EVENT_CONSUMPTION_DOWN}, POWER_SUPPLY_CONSUMPTION_UNKNOWN, POWER_SUPPLY_POWER_STATE_FREE},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.report);
        int result = 0;
        const std::string out = capturedOutput(
            [&] { result = supply.setConsumptionState(static_cast<power_supply_consumption_t>(s.report)); });
        EXPECT_EQ(result, s.result);
        // Checks both ways: the overload rows must log the text and the other rows must not.
        EXPECT_EQ(contains(out, "OVERLOAD!"), s.result == -1);
        EXPECT_EQ(recorder.take(), s.events);
        EXPECT_EQ(supply.getConsumptionState(), s.stored);
        EXPECT_EQ(supply.getPowerState(), s.power);
    }
}

TEST_F(PowerSupplyTest, ANegativeReportCountsAsDownAndReadsAsUnknownPower)
{
    // Starting from LOW makes the -3 a real drop; the event of this first step is thrown away so
    // that only the drop is compared.
    supply.setConsumptionState(POWER_SUPPLY_CONSUMPTION_LOW);
    recorder.take();
    EXPECT_EQ(supply.setConsumptionState(static_cast<power_supply_consumption_t>(-3)), 0);
    EXPECT_EQ(recorder.take(), Events{POWER_SUPPLY_EVENT_CONSUMPTION_DOWN});
    // Preset to FREE so that UNKNOWN can only come from the call. A report of 0 reads as FREE in
    // the table test, while -3 reads as UNKNOWN and logs a line.
    power_supply_power_state_t power = POWER_SUPPLY_POWER_STATE_FREE;
    const std::string out = capturedOutput([&] { power = supply.getPowerState(); });
    EXPECT_EQ(power, POWER_SUPPLY_POWER_STATE_UNKNOWN);
    EXPECT_TRUE(contains(out, "--- CONSUMPTION UNKNOWN---------"));
}

TEST_F(PowerSupplyTest, Polarity)
{
    // The 5 is stored as 1, which is why setting 1 next counts as unchanged. Unlike most setters
    // tested here, this one sends an event of its own when nothing changes, so four calls give
    // four events.
    supply.setPolarity(5);
    EXPECT_EQ(supply.getPolarity(), 1);
    supply.setPolarity(1);
    EXPECT_EQ(supply.getPolarity(), 1);
    supply.invertPolarity();
    EXPECT_EQ(supply.getPolarity(), 0);
    supply.setPolarity(0);
    EXPECT_EQ(recorder.take(), (Events{POWER_SUPPLY_EVENT_POLARITY_CHANGED, POWER_SUPPLY_EVENT_SET_POLARITY_UNCHANGED,
                                       POWER_SUPPLY_EVENT_POLARITY_CHANGED, POWER_SUPPLY_EVENT_SET_POLARITY_UNCHANGED}));
}

TEST_F(PowerSupplyTest, FlagsAndSettingsReportedOnAChange)
{
    // Pointers to members let one loop test three setter and getter pairs. The value is what goes
    // in and stored is what must come out: the two flags turn 3 and -2 into 1, while the channel
    // keeps its 2.
    const struct {
        const char* name;
        void (PowerSupply::*set)(int);
        int (PowerSupply::*get)() const;
        int value;
        int stored;
        power_supply_event_t event;
    } cases[] = {
        {"terminalLoop", &PowerSupply::setTerminalLoop, &PowerSupply::getTerminalLoop, 3, 1,
         POWER_SUPPLY_EVENT_TERMINAL_LOOP_STATUS_CHANGED},
        {"putOnBlock", &PowerSupply::setPutOnBlock, &PowerSupply::getPutOnBlock, -2, 1,
         POWER_SUPPLY_EVENT_PUTONBLOCK_STATUS_CHANGED},
        {"channel", &PowerSupply::setChannel, &PowerSupply::getChannel, 2, 2, POWER_SUPPLY_EVENT_CHANNEL_CHANGED},
    };
    // Each case makes three calls but expects one event. Setting 0 on the fresh supply is silent,
    // the new value reports, and setting the stored form again is silent. For terminalLoop that is
    // 0, 3, 1, where the last equals the 1 already kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (supply.*c.set)(0);
        (supply.*c.set)(c.value);
        (supply.*c.set)(c.stored);
        EXPECT_EQ((supply.*c.get)(), c.stored);
        EXPECT_EQ(recorder.take(), Events{c.event});
    }

    // The false calls match the fresh state and stay silent, as does the second true, so only the
    // two switches to true report.
    supply.setActive(false);
    supply.setActive(true);
    supply.setActive(true);
    supply.setStartCalibration(false);
    supply.setStartCalibration(true);
    // A change of either id is enough for an event: (3, 4) reports, its repeat does not, and (3,
    // 5) reports again although the first id is the same.
    supply.setInAndOutIsolatorIdIfDirectionPositive(3, 4);
    supply.setInAndOutIsolatorIdIfDirectionPositive(3, 4);
    supply.setInAndOutIsolatorIdIfDirectionPositive(3, 5);
    EXPECT_TRUE(supply.getActive());
    EXPECT_TRUE(supply.startCalibration());
    EXPECT_EQ(supply.getInIsolatorIdIfDirectionPositive(), 3);
    EXPECT_EQ(supply.getOutIsolatorIdIfDirectionPositive(), 5);
    EXPECT_EQ(recorder.take(),
              (Events{POWER_SUPPLY_EVENT_ACTIVE_CHANGED, POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED,
                      POWER_SUPPLY_EVENT_ISOLATOR_DEFINED, POWER_SUPPLY_EVENT_ISOLATOR_DEFINED}));
}

TEST_F(PowerSupplyTest, HardwareParametersAndAcquiredAddressesReportedOnEverySet)
{
    // A fresh supply already has 8 volts and the acquired address -1, yet both sets report.
    // Observers of these two events therefore can't take them as proof of a change.
    supply.setVoltage(8);
    supply.setInvert(0);
    supply.setDigitalProtocol(2);
    supply.setAcquiredDigitalAddressAndProtocol(-1, 0);
    supply.setAcquiredDigitalAddressAndProtocol(42, 1);
    EXPECT_EQ(supply.getDigitalProtocol(), 2);
    EXPECT_EQ(supply.getAcquiredDigitalAddress(), 42);
    EXPECT_EQ(supply.getAcquiredDigitalProtocol(), 1);
    EXPECT_EQ(recorder.take(), (Events{POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED,
                                       POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED,
                                       POWER_SUPPLY_EVENT_HARDWARE_PARAMETER_CHANGED,
                                       POWER_SUPPLY_EVENT_DIGITAL_ADDRESS_AQUIRED,
                                       POWER_SUPPLY_EVENT_DIGITAL_ADDRESS_AQUIRED}));
}

TEST_F(PowerSupplyTest, ReportDetailsWithoutEvents)
{
    // The -1 reads back as 1, so the getter yields a plain flag here and not the number that was
    // passed in.
    supply.setMuxDeactivated(1);
    supply.setMuxDeactivated(-1);
    EXPECT_EQ(supply.muxDeactivated(), 1);
    supply.setMuxDeactivated(0);
    EXPECT_EQ(supply.muxDeactivated(), 0);
    supply.setTimeStamp(998);
    supply.setTimeStampPresent(true);
    supply.setPlugID(17);
    EXPECT_EQ(supply.getTimeStamp(), 998);
    EXPECT_TRUE(supply.isTimeStampPresent());
    EXPECT_EQ(supply.getPlugID(), 17);
    // None of the calls above may notify; whoever needs these values has to read them.
    EXPECT_EQ(recorder.take(), none);
}

TEST_F(PowerSupplyTest, ASleepingMultiplexerHoldsTheTrainOnTheBlock)
{
    // Without a train the getters fall back to null, 0 and UNKNOWN, and an unknown decoder is
    // neither digital nor DC. Removing a train that isn't there is silent.
    EXPECT_EQ(supply.getTrain(), nullptr);
    EXPECT_EQ(supply.getTrainID(), 0);
    EXPECT_EQ(supply.getDecoderType(), DECODER_TYPE_UNKNOWN);
    EXPECT_FALSE(supply.isDigital());
    EXPECT_FALSE(supply.isDC());
    supply.removeTrain();
    EXPECT_EQ(recorder.take(), none);

    // The supply hands back this train's own address, so the train has to outlive its stay on the
    // supply; it is removed before the test ends.
    Train train;
    train.setId(31);
    train.setTopSpeed(Velocity(120, VELOCITY_UNIT_KILOMETER_PER_HOUR));
    // Starting at 120 km/h makes both the drop to 0 and the return to 120 visible.
    train.setSpeedLimit(Velocity(120, VELOCITY_UNIT_KILOMETER_PER_HOUR));
    const auto limitKmh = [&train] { return train.getSpeedLimit().get(VELOCITY_UNIT_KILOMETER_PER_HOUR); };
    supply.setPlugID(17);
    // The multiplexer sleeps before the train arrives, so setTrain() itself has to stop the train;
    // no later change of the flag would do it.
    supply.setMuxDeactivated(1);

    supply.setTrain(&train);
    // Setting the same train again must not send a second event.
    supply.setTrain(&train);
    EXPECT_EQ(recorder.take(), Events{POWER_SUPPLY_EVENT_TRAIN_ID_CHANGED});
    EXPECT_EQ(supply.getTrain(), &train);
    EXPECT_EQ(supply.getTrainID(), 31);
    EXPECT_DOUBLE_EQ(limitKmh(), 0);

    // Waking the multiplexer lifts the hold at once, with the train still in place and without an
    // event.
    supply.setMuxDeactivated(0);
    EXPECT_DOUBLE_EQ(limitKmh(), 120);
    // Two sleeping reports in a row, -1 and then 2. The second finds the limit at 0 already, and
    // the 120 must still come back when the train is removed below.
    supply.setMuxDeactivated(-1);
    supply.setMuxDeactivated(2);
    EXPECT_DOUBLE_EQ(limitKmh(), 0);
    EXPECT_EQ(recorder.take(), none);

    const struct {
        norvane::railroadcontrol::decoder_type_t decoder;
        bool digital;
        bool dc;
    } decoders[] = {{DECODER_TYPE_MM1_TRAIN, true, false}, {DECODER_TYPE_ANALOG_DC, false, true}};
    for (const auto& d : decoders) {
        // The decoder is changed after the train was set, so the supply has to follow the train's
        // current decoder and not one remembered from setTrain().
        train.setDecType(d.decoder);
        EXPECT_EQ(supply.getDecoderType(), d.decoder);
        EXPECT_EQ(supply.isDigital(), d.digital);
        EXPECT_EQ(supply.isDC(), d.dc);
    }

    // The multiplexer is still asleep here, so it is the removal that gives the train its limit
    // back; otherwise it would leave the block stuck at 0.
    supply.removeTrain();
    EXPECT_EQ(recorder.take(), Events{POWER_SUPPLY_EVENT_TRAIN_ID_CHANGED});
    EXPECT_EQ(supply.getTrain(), nullptr);
    EXPECT_DOUBLE_EQ(limitKmh(), 120);
}

TEST_F(PowerSupplyTest, ANullTrainIsRefused)
{
    bool thrown = false;
    const std::string out = capturedOutput([&] {
        // Caught inside the lambda so that the exception doesn't pass through the capture and the
        // logged text can still be checked.
        try {
            supply.setTrain(nullptr);
        } catch (const char* text) {
            // The text is compared through std::string because comparing two char pointers would
            // compare addresses.
            thrown = std::string(text) == "NO TRAIN GIVEN";
        }
    });
    EXPECT_TRUE(thrown);
    EXPECT_TRUE(contains(out, "NULLPOINTER"));
    EXPECT_EQ(recorder.take(), none);
}

} // namespace
