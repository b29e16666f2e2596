/*
 * Runs the driver for the real PRU against an ordinary file, so that its register and memory
 * writes can be read back as words. The tests go through the prussdrv functions or call the driver
 * directly, then compare the file at the offsets the driver class names. The driver is a single
 * shared instance and has to be opened before memory can be mapped.
 */
#include "board/pru/CUioPruDriver.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>

#include "board/pru/prussdrv.h"
#include "testsupport/TempFolder.h"

using namespace norvane::hardware;
using norvane::testsupport::TempFolder;

namespace {

// The PRU subsystem of the real board stood in for by a file of its size.
class CUioPruDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = folder.path + "/uio0";
        int fd = ::open(device.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, 0x80000), 0);
        ::close(fd);
        folder.write("map0/size", "0x00080000\n");
        folder.configure("board_kind = real\npru_uio_device = " + device + "\npru_uio_map_size = " + folder.path +
                         "/map0/size\n");
    }

    // Also ends the session when an ASSERT leaves a test early. After a test that has already
    // called exit, this is a second call, so its result is not checked.
    void TearDown() override { driver->exit(); }

    // Opens the file anew for each reading, so the value comes from the file itself and not from
    // the driver's pointers.
    uint32_t word(size_t offset)
    {
        uint32_t value = 0;
        int fd = ::open(device.c_str(), O_RDONLY);
        EXPECT_EQ(pread(fd, &value, sizeof(value), static_cast<off_t>(offset)), 4);
        ::close(fd);
        return value;
    }

    TempFolder folder;
    std::string device;
    CUioPruDriver* driver = CUioPruDriver::getInstance();
};

TEST_F(CUioPruDriverTest, StartLoadsTheImageAndRunsTheCore)
{
    std::string image("\x11\x22\x33\x44\x55\x66\x77\x88\x99", 9);
    std::string firmware = folder.write("sync.bin", image);
    // The driver calls as the PRU object makes them; those need no root rights.
    void* memory = nullptr;
    ASSERT_EQ(prussdrv_init(), 0);
    ASSERT_EQ(prussdrv_open(PRU_EVTOUT_0), 0);
    ASSERT_EQ(prussdrv_pruintc_init(&PRUSS_INTC_INITDATA), 0);
    ASSERT_EQ(prussdrv_map_prumem(PRUSS0_PRU0_DATARAM, &memory), 0);
    ASSERT_EQ(prussdrv_exec_program(0, firmware.c_str()), 0);
    static_cast<unsigned int*>(memory)[0] = 1234;
    EXPECT_EQ(word(CUioPruDriver::DATARAM0), 1234u);

    // Words are little-endian: the bytes 11 22 33 44 read as 0x44332211. The nine-byte image is no
    // multiple of four, and its last byte must arrive as 0x99 with zeros above it.
    EXPECT_EQ(word(CUioPruDriver::IRAM0), 0x44332211u);
    EXPECT_EQ(word(CUioPruDriver::IRAM0 + 4), 0x88776655u);
    EXPECT_EQ(word(CUioPruDriver::IRAM0 + 8), 0x99u);
    EXPECT_EQ(word(CUioPruDriver::CONTROL0), 2u);
    const size_t intc = CUioPruDriver::INTC;
    EXPECT_EQ(word(intc + 0x10), 1u);
    // Events 17 to 19 on channels 1, 0, 2; channels 0 to 3 on hosts 0 to 3.
    EXPECT_EQ(word(intc + 0x400 + 16), 0x02000100u);
    EXPECT_EQ(word(intc + 0x800), 0x03020100u);

    EXPECT_EQ(prussdrv_pru_clear_event(PRU_EVTOUT_0, PRU0_ARM_INTERRUPT), 0);
    EXPECT_EQ(prussdrv_pru_disable(0), 0);
    EXPECT_EQ(word(intc + 0x24), 19u);
    EXPECT_EQ(word(CUioPruDriver::CONTROL0), 1u);
    EXPECT_EQ(prussdrv_exit(), 0);
}

TEST_F(CUioPruDriverTest, BadSetUpsAreRefused)
{
    void* memory = nullptr;
    EXPECT_EQ(driver->mapPrumem(PRUSS0_PRU0_DATARAM, &memory), -1);
    EXPECT_EQ(driver->open(1), -1);
    ASSERT_EQ(driver->open(PRU_EVTOUT_0), 0);
    EXPECT_EQ(driver->mapPrumem(PRUSS0_PRU1_DATARAM, &memory), 0);
    EXPECT_EQ(driver->mapPrumem(7, &memory), -1);
    EXPECT_EQ(driver->execProgram(0, (folder.path + "/missing.bin").c_str()), -1);
    // One byte more than 0x2000, so the image must be refused for its size.
    EXPECT_EQ(driver->execProgram(0, folder.write("big.bin", std::string(0x2001, 'x')).c_str()), -1);
    EXPECT_EQ(driver->execProgram(1, folder.write("one.bin", "abcd").c_str()), 0);
    EXPECT_EQ(word(CUioPruDriver::IRAM1), 0x64636261u);
    EXPECT_EQ(word(CUioPruDriver::CONTROL1), 2u);
    EXPECT_EQ(driver->exit(), 0);

    // The size is read again at the next open, which must now refuse a map smaller than the
    // offsets it needs.
    folder.write("map0/size", "0x1000\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(driver->open(PRU_EVTOUT_0), -1);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("is too small"), std::string::npos);
}

} // namespace
