/*
 * Checks the assembled board object from the outside: its state after construction and where its
 * export requests end up. Each test configures a real or simulated board in a temporary folder,
 * constructs Boardio, calls exportGPIO and reads the target file or the captured output.
 */
#include "board/Boardio.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "testsupport/TempFolder.h"

using namespace norvane::hardware;
using namespace norvane::interfaces;
using norvane::testsupport::TempFolder;

namespace {

TEST(BoardioTest, TheSimulatedBoardKeepsEveryExportRequest)
{
    TempFolder folder;
    folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path + "\n");
    Boardio board;
    EXPECT_TRUE(board.gpio.isActive());
    EXPECT_EQ(board.pru0.pruDataMem_int, nullptr);
    EXPECT_EQ(board.i2c2.type(), INTERFACE_TYPE_I2C);
    // Two requests show that the simulated export file is appended to: the second number must not
    // replace the first.
    board.exportGPIO(70);
    board.exportGPIO(47);
    EXPECT_EQ(folder.read("sys/class/gpio/export"), "70\n47\n");
}

TEST(BoardioTest, TheRealBoardWritesTheNumberToTheExportFile)
{
    TempFolder folder;
    std::string exportFile = folder.write("export", "");
    folder.configure("board_kind = real\ngpio_memory_device = " + folder.path + "/mem\ngpio_export_path = " +
                     exportFile + "\n");
    testing::internal::CaptureStdout();
    Boardio board;
    board.exportGPIO(70);
    EXPECT_EQ(folder.read("export"), "70\n");

    // The board object stays the same while the configuration changes, so the failure expected for
    // 71 shows that the export path is looked up at each call, not kept from construction.
    folder.configure("board_kind = real\ngpio_export_path = " + folder.path + "/missing/export\n");
    board.exportGPIO(71);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("[GPIO] Error : Cannot open /dev/mem"), std::string::npos);
    EXPECT_NE(log.find("GPIO 71 not exported"), std::string::npos);
}

// The simulated board is written as root: a link planted in its folder must
// not send its writes to a file elsewhere.
TEST(BoardioTest, LinksInTheSimulationFolderAreNotFollowed)
{
    TempFolder folder;
    std::string memory = folder.write("elsewhere/mem", "");
    std::string exportTarget = folder.write("elsewhere/export", "");
    const std::string board = folder.path + "/board";
    std::filesystem::create_directories(board + "/dev");
    std::filesystem::create_directories(board + "/sys/class/gpio");
    ASSERT_EQ(::symlink(memory.c_str(), (board + "/dev/mem").c_str()), 0);
    ASSERT_EQ(::symlink(exportTarget.c_str(), (board + "/sys/class/gpio/export").c_str()), 0);
    folder.configure("board_kind = simulated\nboard_simulation_folder = " + board + "\n");

    testing::internal::CaptureStdout();
    Boardio simulated;
    simulated.exportGPIO(47);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(simulated.gpio.isActive());
    EXPECT_NE(log.find("GPIO 47 not exported"), std::string::npos);
    // The linked files start out empty, so a size of 0 proves that opening the board neither wrote
    // to the target nor extended it.
    EXPECT_EQ(std::filesystem::file_size(memory), 0u);
    EXPECT_EQ(folder.read("elsewhere/export"), "");
}

} // namespace
