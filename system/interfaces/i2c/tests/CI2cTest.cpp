/*
 * Drives the I2C address class and the bus channel with mocked device calls, so no hardware is
 * needed. The fixture points the device paths into a test folder, openBus hands the channel a
 * fixed descriptor, and later expectations match on that descriptor. A connect shows up as an
 * ioctl with I2C_SLAVE, a send as a write and a receive as a read. What must not reach the device
 * is checked by call counts as well as by return values.
 */
#include "system/interfaces/i2c/CI2c.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/i2c-dev.h>

#include <cerrno>
#include <cstring>

#include "testsupport/MockDeviceCalls.h"
#include "testsupport/TempFolder.h"

using namespace norvane::interfaces;
using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrEq;
using norvane::testsupport::MockDeviceCalls;
using norvane::testsupport::TempFolder;

namespace {

// The mock sees the third ioctl argument as a pointer, so the address number is cast to the form
// in which it arrives there.
void* selection(long address)
{
    return reinterpret_cast<void*>(address);
}

// Any address of another kind of channel.
class OtherAddress : public IHardwareAddr {
public:
    // Gives set and connect an address object of another type that they must refuse.
    interface_type_t type() override { return INTERFACE_TYPE_UART; }
};

TEST(CI2cAddressTest, ValidAddressesAreZeroTo127And255)
{
    // The values sit on both sides of each edge: 127 against 128, and 255 between 254 and 256.
    struct Case {
        long address;
        bool valid;
    } cases[] = {{0, true}, {1, true}, {127, true}, {255, true}, {128, false}, {254, false}, {256, false}, {-1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CI2cAddress(c.address).isValid(), c.valid) << c.address;
        EXPECT_EQ(CI2cAddress::isValid(c.address), c.valid) << c.address;
        EXPECT_EQ(CI2cAddress::isValid(static_cast<int>(c.address)), c.valid) << c.address;
    }
    EXPECT_EQ(CI2cAddress().i2c(), -1);
    EXPECT_EQ(CI2cAddress().type(), INTERFACE_TYPE_I2C);
}

TEST(CI2cAddressTest, CopiesOnlyFromI2cAddresses)
{
    CI2cAddress address(17);
    CI2cAddress other(35);
    OtherAddress uart;
    EXPECT_EQ(address.set(&uart), -1);
    // The cast gives the null pointer the interface type, so the pointer form of set is tested.
    EXPECT_EQ(address.set(static_cast<IHardwareAddr*>(nullptr)), -1);
    EXPECT_EQ(address.i2c(), 17);
    EXPECT_EQ(address.set(&other), 0);
    EXPECT_EQ(address.i2c(), 35);
    // Setting by number stores a value outside the valid range too and still returns 0; asking
    // isValid is a separate step.
    EXPECT_EQ(address.set(300L), 0);
    EXPECT_EQ(address.i2c(), 300);
}

// Bus "2" of a test folder with a fake device behind the real i2c-dev calls.
class CI2cTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.configure("i2c_device_directory = " + folder.path + "/dev/i2c\ni2c_device_prefix = " + folder.path +
                         "/dev/i2c-\n");
        // A default action, not an expectation: tests that do not care about close need not
        // mention it.
        ON_CALL(device, close(_)).WillByDefault(Return(0));
    }

    // Only the exact path ending in /dev/i2c/2, opened for reading and writing, is accepted. A
    // failed ASSERT leaves this helper only; the calling test runs on.
    void openBus(CI2c& bus)
    {
        EXPECT_CALL(device, open(StrEq(folder.path + "/dev/i2c/2"), O_RDWR)).WillOnce(Return(DEVICE));
        ASSERT_EQ(bus.open(INTERFACE_SUBTYPE_MASTER), 0);
    }

    static const int DEVICE = 42;
    TempFolder folder;
    NiceMock<MockDeviceCalls> device;
};

TEST_F(CI2cTest, TransfersGoToTheSelectedDevice)
{
    CI2c bus("2");
    EXPECT_EQ(bus.type(), INTERFACE_TYPE_I2C);
    ASSERT_EQ(bus.addresses.size(), 127u);
    EXPECT_EQ(bus.addresses.front(), 1);
    EXPECT_EQ(bus.addresses.back(), 127);
    openBus(bus);

    CI2cAddress brick(18);
    // From here on the expected calls must come in the order in which they are declared: select,
    // write, read, close.
    InSequence order;
    EXPECT_CALL(device, ioctl(DEVICE, I2C_SLAVE, selection(18))).WillOnce(Return(0));
    EXPECT_CALL(device, write(DEVICE, _, 3)).WillOnce(Invoke([](int, const void* data, size_t count) {
        EXPECT_EQ(std::memcmp(data, "abc", 3), 0);
        return static_cast<long>(count);
    }));
    // Delivers 5 of the 6 bytes asked for: receive has to return the short count, and the zeroed
    // array ends the text at index 5.
    EXPECT_CALL(device, read(DEVICE, _, 6)).WillOnce(Invoke([](int, void* buffer, size_t) {
        std::memcpy(buffer, "reply", 5);
        return 5L;
    }));
    EXPECT_CALL(device, close(DEVICE)).WillOnce(Return(0));

    EXPECT_EQ(bus.connect(&brick), 0);
    EXPECT_EQ(bus.send("abc", 3), 3);
    char reply[6] = {};
    EXPECT_EQ(bus.receive(reply, 6), 5);
    EXPECT_STREQ(reply, "reply");
    EXPECT_EQ(bus.disconnect(), 0);
    EXPECT_EQ(bus.close(), 0);
    // The single write expectation is used up, so a write after close would fail the test besides
    // the wrong result.
    EXPECT_EQ(bus.send("abc", 3), -1);
}

TEST_F(CI2cTest, AMissingOrForeignAddressKeepsThePreviousSelection)
{
    CI2c bus("2");
    openBus(bus);
    CI2cAddress base(1);
    OtherAddress uart;
    // Exactly one selection is allowed, so the two refused connects below must not issue an ioctl.
    EXPECT_CALL(device, ioctl(DEVICE, I2C_SLAVE, selection(1))).WillOnce(Return(0));
    EXPECT_CALL(device, write(DEVICE, _, 1)).WillOnce(Return(1));
    EXPECT_EQ(bus.connect(&base), 0);
    EXPECT_EQ(bus.connect(nullptr), -1);
    EXPECT_EQ(bus.connect(&uart), -1);
    EXPECT_EQ(bus.send("x", 1), 1);
}

TEST_F(CI2cTest, ARefusedSelectionSendsNothingUntilTheNextOneSucceeds)
{
    CI2c bus("2");
    openBus(bus);
    CI2cAddress first(18);
    CI2cAddress refused(19);
    EXPECT_CALL(device, ioctl(DEVICE, I2C_SLAVE, selection(18))).WillRepeatedly(Return(0));
    // Behaves like a failing ioctl: errno is set and -1 returned.
    EXPECT_CALL(device, ioctl(DEVICE, I2C_SLAVE, selection(19))).WillOnce(Invoke([](int, unsigned long, void*) {
        errno = EBUSY;
        return -1;
    }));
    EXPECT_EQ(bus.connect(&first), 0);
    EXPECT_EQ(bus.connect(&refused), -1);

    // A result of -1 alone would not prove that nothing went to device 18, which was selected
    // before; forbidding the calls does.
    EXPECT_CALL(device, write(_, _, _)).Times(0);
    EXPECT_CALL(device, read(_, _, _)).Times(0);
    char buffer[4];
    EXPECT_EQ(bus.send("abc", 3), -1);
    EXPECT_EQ(bus.receive(buffer, 4), -1);
    ::testing::Mock::VerifyAndClearExpectations(&device);

    EXPECT_CALL(device, write(DEVICE, _, 3)).WillOnce(Return(3));
    // Clearing the expectations removed the one for ioctl as well, so this selection gets the
    // mock's default answer, which has to be 0 for connect to succeed.
    EXPECT_EQ(bus.connect(&first), 0);
    EXPECT_EQ(bus.send("abc", 3), 3);
}

TEST_F(CI2cTest, AnUnopenedBusTransfersNothing)
{
    CI2c bus("2");
    CI2cAddress brick(18);
    EXPECT_CALL(device, ioctl(_, _, _)).Times(0);
    EXPECT_CALL(device, write(_, _, _)).Times(0);
    EXPECT_CALL(device, read(_, _, _)).Times(0);
    char buffer[4];
    EXPECT_EQ(bus.connect(&brick), -1);
    EXPECT_EQ(bus.send("abc", 3), -1);
    EXPECT_EQ(bus.receive(buffer, 4), -1);
    // Closing a bus that was never opened counts as success.
    EXPECT_EQ(bus.close(), 0);
}

TEST_F(CI2cTest, BroadcastSendsToTheGeneralCallAndLeavesItSelected)
{
    CI2c bus("2");
    openBus(bus);
    InSequence order;
    EXPECT_CALL(device, ioctl(DEVICE, I2C_SLAVE, selection(0))).WillOnce(Return(0));
    EXPECT_CALL(device, write(DEVICE, _, 2)).WillOnce(Return(2));
    EXPECT_CALL(device, write(DEVICE, _, 1)).WillOnce(Return(1));
    EXPECT_EQ(bus.broadcast("hi", 2), 2);
    // No second ioctl is expected, so this byte can only go out under the selection that broadcast
    // made.
    EXPECT_EQ(bus.send("!", 1), 1);
}

TEST_F(CI2cTest, ABusThatDoesNotExistDoesNotOpen)
{
    // The mount table and the adapter list also point into the test folder, so the adapters of the
    // machine cannot influence the name lookup.
    folder.configure("proc_mounts = " + folder.path + "/mounts\ni2c_proc_bus = " + folder.path + "/i2c\n" +
                     "i2c_device_directory = " + folder.path + "/dev/i2c\ni2c_device_prefix = " + folder.path +
                     "/dev/i2c-\n");
    // Capturing starts before the bus is built, so messages from the constructor and from open are
    // both caught.
    testing::internal::CaptureStderr();
    CI2c bus("no such adapter");
    EXPECT_CALL(device, open(_, _)).WillRepeatedly(Invoke([](const char*, int) {
        errno = ENOENT;
        return -1;
    }));
    EXPECT_EQ(bus.open(INTERFACE_SUBTYPE_MASTER), -1);
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_NE(messages.find("Error: I2C bus name doesn't match any bus present!\n"), std::string::npos);
    // The unmatched name leaves bus number -1, which is appended to the prefix `i2c-` as `i2c--1`
    // and to the directory as `i2c/-1`.
    EXPECT_NE(messages.find("Error: Could not open file `" + folder.path + "/dev/i2c--1' or `" + folder.path +
                            "/dev/i2c/-1'"),
              std::string::npos);
}

} // namespace
