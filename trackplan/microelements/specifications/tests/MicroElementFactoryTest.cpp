/*
 * Asks the factory for micro elements by kind and sub-type and checks which class comes back. A
 * helper turns plain numbers into the enum and takes ownership of the result, and dynamic_cast
 * then tells the concrete class. Three groups are covered: kinds with a class of their own, signal
 * and sign kinds that share one class, and kinds that yield null with a log line.
 */
#include "trackplan/microelements/MicroElementFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "testsupport/CapturedOutput.h"
#include "trackplan/actions/Accessory.h"
#include "trackplan/actions/Signal.h"
#include "trackplan/microelements/specifications/Isolator.h"
#include "trackplan/microelements/specifications/PowerSupply.h"
#include "trackplan/microelements/specifications/SensorSwitch.h"

using namespace norvane::railroadcontrol::trackplan;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// Takes the kind as an int so that numbers such as 99 or -1 can be passed as well; the unique_ptr
// deletes the element when the test ends.
std::unique_ptr<MicroElement> make(int type, int subSubType)
{
    return std::unique_ptr<MicroElement>(
        MicroElementFactory::getInstance(static_cast<micro_element_type_t>(type), subSubType));
}

TEST(MicroElementFactoryTest, BuildsTheModelObjectOfEachKind)
{
    const auto isolator = make(MICRO_ELEMENT_ISOLATOR, 7);
    ASSERT_NE(dynamic_cast<Isolator*>(isolator.get()), nullptr);
    EXPECT_EQ(isolator->type(), MICRO_ELEMENT_ISOLATOR);

    const auto supply = make(MICRO_ELEMENT_POWER, 7);
    ASSERT_NE(dynamic_cast<PowerSupply*>(supply.get()), nullptr);
    EXPECT_EQ(supply->type(), MICRO_ELEMENT_POWER);

    const auto accessory = make(MICRO_ELEMENT_ACCESSORY, ACCESSORY_TYPE_MOTOR);
    ASSERT_NE(dynamic_cast<Accessory*>(accessory.get()), nullptr);
    EXPECT_EQ(dynamic_cast<Accessory*>(accessory.get())->getType(), ACCESSORY_TYPE_MOTOR);

    const auto sensor = make(MICRO_ELEMENT_SENSOR, SENSOR_TYPE_SWITCH);
    ASSERT_NE(dynamic_cast<SensorSwitch*>(sensor.get()), nullptr);
    EXPECT_EQ(dynamic_cast<SensorSwitch*>(sensor.get())->getType(), SENSOR_TYPE_SWITCH);
    EXPECT_EQ(sensor->type(), MICRO_ELEMENT_SENSOR);
}

TEST(MicroElementFactoryTest, SignalsAndSignsAreAllSignals)
{
    // The requested kind is not kept: a SIGN2 request gives an object whose type() is SIGNAL, so
    // the signal type is what tells such objects apart.
    for (int type : {MICRO_ELEMENT_SIGNAL, MICRO_ELEMENT_PRESIGN, MICRO_ELEMENT_SIGN2, MICRO_ELEMENT_SIGN3}) {
        SCOPED_TRACE(type);
        const auto made = make(type, SIGNAL_TYPE_SIGNAL_25);
        const Signal* signal = dynamic_cast<Signal*>(made.get());
        ASSERT_NE(signal, nullptr);
        EXPECT_EQ(made->type(), MICRO_ELEMENT_SIGNAL);
        EXPECT_EQ(signal->getSignalType(), SIGNAL_TYPE_SIGNAL_25);
    }
}

TEST(MicroElementFactoryTest, KindsWithoutAModelObjectGiveNullAndALogLine)
{
    for (int type : {0, 8, 9, 10, 11, 14, 16, 99, -1}) {
        SCOPED_TRACE(type);
        // Declared outside the lambda so that the result can still be checked after the capture
        // has ended.
        std::unique_ptr<MicroElement> made;
        const std::string out = capturedOutput([&] { made = make(type, 1); });
        EXPECT_EQ(made, nullptr);
        EXPECT_TRUE(contains(out, "Error: Type unknown: " + std::to_string(type)));
    }
}

} // namespace
