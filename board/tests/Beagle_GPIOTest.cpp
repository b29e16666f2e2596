/*
 * Exercises the GPIO and SPI calls of Beagle_GPIO by examining what they leave behind. A GPIO test
 * configures the board through a temporary folder, constructs the object, drives a pin and reads
 * the register words back from the backing file. For SPI, a mock receives the open, ioctl and
 * close calls, so their order, arguments and failures can be scripted. The configuration has to be
 * in place before the object is constructed, because the constructor already opens the memory
 * device.
 */
#include "board/gpio/Beagle_GPIO.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <thread>

#include "board/gpio/SimulatedGpioFile.h"
#include "testsupport/MockDeviceCalls.h"
#include "testsupport/TempFolder.h"

using ::testing::_;
using ::testing::InSequence;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::StrEq;
using norvane::testsupport::MockDeviceCalls;
using norvane::testsupport::TempFolder;

namespace {

// The simulated board in a test folder; `pins` reads its register file.
class Beagle_GPIOTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path + "\n");
    }

    TempFolder folder;
    // Must stay below folder: members are constructed in order of declaration, and this one takes
    // its path from folder.
    SimulatedGpioFile pins{folder.path + "/dev/mem"};
};

TEST_F(Beagle_GPIOTest, ConfiguringAnOutputSetsGpioModeAndClearsTheOutputEnableBit)
{
    Beagle_GPIO gpio;
    ASSERT_TRUE(gpio.isActive());
    // A set bit in kOE means input. P8_3 is bit 6 of module 1, so the word is 1u << 6 here;
    // starting as an input makes the 0 further down a visible effect of the second call.
    EXPECT_EQ(gpio.configurePin(Beagle_GPIO::P8_3, Beagle_GPIO::kINPUT), Beagle_GPIO::kSuccess);
    EXPECT_FALSE(pins.isOutput(Beagle_GPIO::P8_3));
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kOE), 1u << 6);

    EXPECT_EQ(gpio.configurePin(Beagle_GPIO::P8_3, Beagle_GPIO::kOUTPUT), Beagle_GPIO::kSuccess);
    EXPECT_TRUE(pins.isOutput(Beagle_GPIO::P8_3));
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kOE), 0u);
    EXPECT_EQ(pins.padRegister(Beagle_GPIO::P8_3) & 0x7u, 7u);
    // Configuring also writes the pin's bit to both interrupt clear registers.
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kIRQSTATUS_CLR_0), 1u << 6);
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kIRQSTATUS_CLR_1), 1u << 6);

    // The lowest bit of the value decides the level: 3 is binary 11 and drives the pin high, 2 is
    // binary 10 and drives it low. Testing for non-zero instead would leave P8_3 high after the 2.
    EXPECT_EQ(gpio.writePin(Beagle_GPIO::P8_3, 3), Beagle_GPIO::kSuccess);
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kDATAOUT), 1u << 6);
    EXPECT_EQ(gpio.writePin(Beagle_GPIO::P8_4, 1), Beagle_GPIO::kSuccess);
    EXPECT_EQ(gpio.writePin(Beagle_GPIO::P8_3, 2), Beagle_GPIO::kSuccess);
    EXPECT_EQ(pins.outputLevel(Beagle_GPIO::P8_3), 0);
    EXPECT_EQ(pins.outputLevel(Beagle_GPIO::P8_4), 1);
}

TEST_F(Beagle_GPIOTest, PinsOfEveryModuleReachTheirOwnBit)
{
    Beagle_GPIO gpio;
    // Module and bit are written out by hand, so the raw register check does not depend on any pin
    // lookup: P8_13 must show up in module 0 as bit 23.
    struct Case {
        Beagle_GPIO::GPIO_Pins pin;
        int module;
        int bit;
    } cases[] = {{Beagle_GPIO::P8_13, 0, 23}, {Beagle_GPIO::P8_11, 1, 13}, {Beagle_GPIO::P8_45, 2, 6},
                 {Beagle_GPIO::P9_25, 3, 21}, {Beagle_GPIO::P9_42, 0, 7}};
    for (const Case& c : cases) {
        gpio.configurePin(c.pin, Beagle_GPIO::kOUTPUT);
        gpio.writePin(c.pin, 1);
        EXPECT_EQ((pins.gpioRegister(c.module, Beagle_GPIO::kDATAOUT) >> c.bit) & 1u, 1u) << c.pin;
        EXPECT_EQ(pins.outputLevel(c.pin), 1) << c.pin;
        pins.setInputLevel(c.pin, 1);
        EXPECT_EQ(gpio.readPin(c.pin), 1) << c.pin;
        pins.setInputLevel(c.pin, 0);
        EXPECT_EQ(gpio.readPin(c.pin), 0) << c.pin;
    }
}

TEST_F(Beagle_GPIOTest, PadBitsAboveTheModeAreKept)
{
    int fd = ::open(folder.write("dev/mem", "").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    // Sets two bits above the three mode bits. Selecting mode 7 may replace the low bits only, so
    // 0x30 becomes 0x37; storing a bare 7 would lose the rest of the pad's settings.
    uint32_t pad = 0x30;
    ASSERT_EQ(pwrite(fd, &pad, sizeof(pad), 0x818), static_cast<ssize_t>(sizeof(pad)));
    ::close(fd);
    Beagle_GPIO gpio;
    gpio.configurePin(Beagle_GPIO::P8_3, Beagle_GPIO::kOUTPUT);
    EXPECT_EQ(pins.padRegister(Beagle_GPIO::P8_3), 0x37u);
}

TEST_F(Beagle_GPIOTest, InterruptsAreSwitchedPerPin)
{
    Beagle_GPIO gpio;
    EXPECT_EQ(gpio.enablePinInterrupts(Beagle_GPIO::P9_12, true), Beagle_GPIO::kSuccess);
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kIRQSTATUS_SET_0), 1u << 28);
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kIRQSTATUS_SET_1), 1u << 28);
    EXPECT_EQ(gpio.enablePinInterrupts(Beagle_GPIO::P9_12, false), Beagle_GPIO::kSuccess);
    EXPECT_EQ(pins.gpioRegister(1, Beagle_GPIO::kIRQSTATUS_CLR_0), 1u << 28);
}

TEST_F(Beagle_GPIOTest, PinsWithoutGpioAreRefused)
{
    Beagle_GPIO gpio;
    // The cast passes a bare number. Pin numbers index tables such as GPIO_Pin_Bank, so a bad one
    // has to be turned away like the named pins without GPIO.
    for (Beagle_GPIO::GPIO_Pins pin : {Beagle_GPIO::P8_1, Beagle_GPIO::P9_1, Beagle_GPIO::P9_34, Beagle_GPIO::P9_46,
                                       static_cast<Beagle_GPIO::GPIO_Pins>(92)}) {
        EXPECT_EQ(gpio.configurePin(pin, Beagle_GPIO::kOUTPUT), Beagle_GPIO::kFail) << pin;
        EXPECT_EQ(gpio.writePin(pin, 1), Beagle_GPIO::kFail) << pin;
        EXPECT_EQ(gpio.enablePinInterrupts(pin, true), Beagle_GPIO::kFail) << pin;
        EXPECT_EQ(gpio.readPin(pin), 0) << pin;
    }
}

TEST_F(Beagle_GPIOTest, WithoutTheMemoryDeviceEveryPinOperationFails)
{
    folder.configure("board_kind = real\ngpio_memory_device = " + folder.path + "/no/mem\n");
    // Capturing starts before the construction because the constructor itself prints the error.
    testing::internal::CaptureStdout();
    Beagle_GPIO gpio;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[GPIO] Error : Cannot open /dev/mem\n");
    EXPECT_FALSE(gpio.isActive());
    EXPECT_EQ(gpio.configurePin(Beagle_GPIO::P8_3, Beagle_GPIO::kOUTPUT), Beagle_GPIO::kFail);
    EXPECT_EQ(gpio.writePin(Beagle_GPIO::P8_3, 1), Beagle_GPIO::kFail);
    EXPECT_EQ(gpio.readPin(Beagle_GPIO::P8_3), 0);
}

TEST_F(Beagle_GPIOTest, TheRealBoardMapsThePhysicalAddresses)
{
    // A sparse file stands for the processor's memory.
    std::string memory = folder.path + "/mem";
    int fd = ::open(memory.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    // 0x481AF000 is 0x481AE000 + 0x1000, so the file reaches to the end of the page of module 3,
    // the highest address read below. Touching a mapped page beyond the end of a file would raise
    // a bus error.
    ASSERT_EQ(ftruncate(fd, 0x481AF000), 0);
    folder.configure("board_kind = real\ngpio_memory_device = " + memory + "\n");
    {
        Beagle_GPIO gpio;
        ASSERT_TRUE(gpio.isActive());
        gpio.configurePin(Beagle_GPIO::P8_3, Beagle_GPIO::kOUTPUT);
        gpio.writePin(Beagle_GPIO::P8_3, 1);
        gpio.configurePin(Beagle_GPIO::P9_25, Beagle_GPIO::kINPUT);
    }
    uint32_t word = 0;
    ASSERT_EQ(pread(fd, &word, 4, 0x44E10000 + 0x818), 4);
    EXPECT_EQ(word, 7u);
    ASSERT_EQ(pread(fd, &word, 4, 0x4804C000 + Beagle_GPIO::kDATAOUT), 4);
    EXPECT_EQ(word, 1u << 6);
    ASSERT_EQ(pread(fd, &word, 4, 0x481AE000 + Beagle_GPIO::kOE), 4);
    EXPECT_EQ(word, 1u << 21);
    ::close(fd);
}

// SPI through a fake spidev below the simulation folder.
class Beagle_GPIOSpiTest : public Beagle_GPIOTest {
protected:
    static const int SPI = 9;
    NiceMock<MockDeviceCalls> device;
};

TEST_F(Beagle_GPIOSpiTest, OpeningSetsAndReadsBackModeBitsAndSpeed)
{
    Beagle_GPIO gpio;
    // Puts the expectations below in a fixed order: each setting is written and read back before
    // the next one, and the transfer comes after all six.
    InSequence order;
    EXPECT_CALL(device, open(StrEq(folder.path + "/dev/spidev2.0"), O_RDWR | O_NOFOLLOW)).WillOnce(Return(SPI));
    for (unsigned long request : {SPI_IOC_WR_MODE, SPI_IOC_RD_MODE, SPI_IOC_WR_BITS_PER_WORD,
                                  SPI_IOC_RD_BITS_PER_WORD, SPI_IOC_WR_MAX_SPEED_HZ, SPI_IOC_RD_MAX_SPEED_HZ}) {
        EXPECT_CALL(device, ioctl(SPI, request, _)).WillOnce(Return(0));
    }
    EXPECT_CALL(device, ioctl(SPI, SPI_IOC_MESSAGE(1), _)).WillOnce(Invoke([](int, unsigned long, void* argument) {
        const spi_ioc_transfer* transfer = static_cast<const spi_ioc_transfer*>(argument);
        EXPECT_EQ(std::memcmp(reinterpret_cast<const void*>(transfer->tx_buf), "spi!", 4), 0);
        EXPECT_NE(transfer->rx_buf, 0u);
        EXPECT_EQ(transfer->len, 4u);
        EXPECT_EQ(transfer->speed_hz, 500000u);
        EXPECT_EQ(transfer->bits_per_word, 8);
        EXPECT_EQ(transfer->delay_usecs, 10);
        return 4;
    }));
    EXPECT_CALL(device, close(SPI)).WillOnce(Return(0));

    testing::internal::CaptureStdout();
    gpio.openSPI(SPI_MODE_0, 8, 500000, 10);
    const char data[] = "spi!";
    gpio.sendSPIBuffer(reinterpret_cast<unsigned long>(data), 4);
    gpio.closeSPI();
    // The second call must not reach the device, as close is expected once. Closing a number twice
    // could hit another file that has been given the same descriptor meanwhile.
    gpio.closeSPI();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Beagle_GPIOSpiTest, TheFirstRefusedStepIsReportedAndEndsTheSetUp)
{
    const char* failures[] = {"Error setting SPI Mode", "Error getting SPI Mode", "Error setting SPI Bits Per Word",
                              "Error getting SPI Bits Per Word", "Error setting SPI Max Speed",
                              "Error getting SPI Max Speed"};
    ON_CALL(device, open(_, _)).WillByDefault(Return(SPI));
    int step = 0;
    // Each round makes one of the six ioctl calls fail. With failing = 2, calls 0 and 1 return 0
    // and call 2 returns -1; the message is the one for setting the bits per word, and step ends
    // at 3, which shows that no further request followed.
    for (int failing = 0; failing < 6; ++failing) {
        step = 0;
        ON_CALL(device, ioctl(SPI, _, _)).WillByDefault(Invoke([&](int, unsigned long, void*) {
            return step++ == failing ? -1 : 0;
        }));
        Beagle_GPIO gpio;
        testing::internal::CaptureStdout();
        gpio.openSPI(0, 8, 1000, 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("[GPIO] Error : ") + failures[failing] + "\n");
        EXPECT_EQ(step, failing + 1);
    }

    ON_CALL(device, open(_, _)).WillByDefault(Return(-1));
    Beagle_GPIO gpio;
    testing::internal::CaptureStdout();
    gpio.openSPI(0, 8, 1000, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[GPIO] Error : Error opening SPI Device\n");
}

TEST_F(Beagle_GPIOSpiTest, TransfersBeyondTheReceiveBufferAreRefused)
{
    ON_CALL(device, open(_, _)).WillByDefault(Return(SPI));
    ON_CALL(device, ioctl(SPI, _, _)).WillByDefault(Return(0));
    Beagle_GPIO gpio;
    gpio.openSPI(0, 8, 1000, 0);
    // Set after openSPI on purpose: once ioctl has an expectation, gMock treats calls that match
    // none as failures, and the set-up requests would be such calls.
    EXPECT_CALL(device, ioctl(SPI, SPI_IOC_MESSAGE(1), _)).Times(0);
    testing::internal::CaptureStdout();
    // One byte over the limit of 65536. The size is refused before a transfer is made, so the
    // address 0 is not used.
    gpio.sendSPIBuffer(0, Beagle_GPIO::SPI_BUFFER_SIZE + 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[GPIO] Error : Cannot send SPI Buffer, size=65537\n");
}

} // namespace

// The status LED and base power share one register; each thread's write must
// survive the other's, so every level a thread wrote reads back as written.
TEST_F(Beagle_GPIOTest, WritesToASharedRegisterDoNotUndoEachOther)
{
    Beagle_GPIO gpio;
    ASSERT_TRUE(gpio.isActive());
    const Beagle_GPIO::GPIO_Pins shared[] = {Beagle_GPIO::P8_15, Beagle_GPIO::P8_11};
    ASSERT_EQ(Beagle_GPIO::GPIO_Pin_Bank[shared[0]], Beagle_GPIO::GPIO_Pin_Bank[shared[1]]);
    int lost[2] = {0, 0};
    // A write changes one bit of a word that holds both pins. If both threads read the word as 0
    // and then store their own bit, the later store wipes out the earlier one. Each thread
    // therefore reads its own pin back after each write; the level alternates 0, 1, 0, 1, so an
    // undone write shows as the opposite level.
    auto toggle = [&](int which) {
        SimulatedGpioFile view(folder.path + "/dev/mem");
        for (int step = 0; step < 20000; ++step) {
            int level = step & 1;
            gpio.writePin(shared[which], static_cast<unsigned char>(level));
            if (view.outputLevel(shared[which]) != level) {
                ++lost[which];
            }
        }
    };
    std::thread other(toggle, 1);
    toggle(0);
    other.join();
    EXPECT_EQ(lost[0], 0);
    EXPECT_EQ(lost[1], 0);
}
