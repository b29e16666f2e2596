/*
 * Checks the caching of serials, the lookup by serial and the calibration values without any bus.
 * CountingDevice stands in for real hardware: its read counter shows how often serial() really
 * reached the device, and its failure switch leaves the serial at its initial value. MockObserver
 * counts the notifications that ACCalibration sends.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hardware/common/ACCalibration.h"
#include "hardware/common/Hardware.h"
#include "hardware/common/THardwareContainer.h"
#include "template/observer/IObserver.h"

namespace norvane {
namespace hardware {
namespace {

// A device whose reading can fail and which counts the readings.
class CountingDevice : public Hardware {
public:
    CountingDevice(const char* serial, bool fails) : text(serial), fails(fails), reads(0) {}

    int readSerial() override
    {
        // Counted before the failure check, so failed attempts show up too.
        ++reads;
        if (fails) {
            return -1;
        }
        serial_ = Serial(text);
        return 0;
    }

    std::string text;
    bool fails;
    int reads;
};

TEST(HardwareTest, SerialIsReadOnceAlsoWhenTheReadFails)
{
    CountingDevice failing("ABCDEFGHIJKLMNOP", true);
    EXPECT_EQ(failing.serial().getAsStr(), SERIAL_NULL);
    EXPECT_EQ(failing.serial().getAsStr(), SERIAL_NULL);
    EXPECT_EQ(failing.reads, 1);

    CountingDevice working("ABCDEFGHIJKLMNOP", false);
    EXPECT_EQ(working.serial().getAsStr(), "ABCDEFGHIJKLMNOP");
    // A second read would now deliver other text, so getting the old serial back proves that the
    // cache was used.
    working.text = "QQQQQQQQQQQQQQQQ";
    EXPECT_EQ(working.serial().getAsStr(), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(working.reads, 1);
}

TEST(HardwareTest, ContainerFindsTheFirstDeviceOfASerial)
{
    CountingDevice first("AAAAAAAAAAAAAAAA", false);
    CountingDevice second("AAAAAAAAAAAAAAAA", false);
    CountingDevice other("BBBBBBBBBBBBBBBB", false);
    THardwareContainer<CountingDevice*> devices(nullptr);
    devices.elements = {&other, &first, &second};

    // The search runs in deque order and stops at the first match: it passes `other`, returns
    // `first` and never looks at `second`.
    EXPECT_EQ(devices.get(Serial("AAAAAAAAAAAAAAAA")), &first);
    EXPECT_EQ(devices.get(Serial("BBBBBBBBBBBBBBBB")), &other);
    EXPECT_EQ(devices.get(Serial("CCCCCCCCCCCCCCCC")), nullptr);
}

class MockObserver : public IObserver {
public:
    MOCK_METHOD(void, processUpdate, (Observable*), (override));
};

TEST(ACCalibrationTest, ObserversHearOnlyOfRealChanges)
{
    ACCalibration calibration;
    MockObserver observer;
    calibration.registerObserver(&observer);
    // Two of the four calls below count: index 3 going from 0 to 7, and index 0 going to 0x1234.
    // The repeated 7 changes nothing and index 11 is out of range.
    EXPECT_CALL(observer, processUpdate(&calibration)).Times(2);

    EXPECT_EQ(calibration.setValue(3, 7), 0);
    EXPECT_EQ(calibration.setValue(3, 7), 0);
    EXPECT_EQ(calibration.setValueFromTwoBytes(0, 0x12, 0x34), 0);
    EXPECT_EQ(calibration.setValue(11, 7), -1);

    EXPECT_EQ(calibration.getValue(3), 7u);
    EXPECT_EQ(calibration.getValue(0), 0x1234u);
    EXPECT_EQ(calibration.getValue(11), 0u);
    // The observer is declared later and so destroyed first; unregistering keeps the calibration
    // from holding a pointer to a dead object.
    calibration.unregisterObserver(&observer);
}

TEST(ACCalibrationTest, CopyIsIndependentOfItsSource)
{
    ACCalibration source;
    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        source.setValue(i, 100 + i);
    }
    ACCalibration copy(&source);
    // The copy must still give 105 at index 5, which shows that the values were copied and not
    // shared.
    source.setValue(5, 1);

    for (unsigned int i = 0; i < NUM_CALIBRATION_VALUES; ++i) {
        EXPECT_EQ(copy.getValue(i), 100 + i);
    }
}

} // namespace
} // namespace hardware
} // namespace norvane
