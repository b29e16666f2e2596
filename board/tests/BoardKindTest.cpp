/*
 * Pins down how the board kind is chosen and which device paths follow from it. Each test writes a
 * configuration into a temporary folder and then asks BoardKind, which answers from the
 * configuration in force at that moment. The last test also looks at the log that is written on
 * the way.
 */
#include "board/BoardKind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"

using namespace norvane::hardware;
using norvane::testsupport::TempFolder;

namespace {

TEST(BoardKindTest, TheConfigurationOrTheModelFileChoosesTheBoard)
{
    TempFolder folder;
    std::string model = folder.write("model", "TI AM335x BeagleBone Black\n");
    std::string other = folder.write("other", "Some PC\n");
    struct Case {
        std::string lines;
        board_kind_t kind;
    } cases[] = {
        {"board_kind = real\nboard_model_file = " + other + "\n", BOARD_KIND_REAL},
        {"board_kind = simulated\nboard_model_file = " + model + "\n", BOARD_KIND_SIMULATED},
        {"board_kind = auto\nboard_model_file = " + model + "\n", BOARD_KIND_REAL},
        {"board_model_file = " + other + "\n", BOARD_KIND_SIMULATED},
        {"board_model_file = " + folder.path + "/missing\n", BOARD_KIND_SIMULATED},
        {"board_kind = wooden\nboard_model_file = " + model + "\n", BOARD_KIND_REAL},
    };
    // An explicit real or simulated wins over the model file. With auto, no setting or an unknown
    // word such as wooden, the model file decides, and a file that is missing or names no
    // BeagleBone gives the simulated board.
    for (const Case& c : cases) {
        folder.configure(c.lines);
        EXPECT_EQ(BoardKind::current(), c.kind) << c.lines;
    }
}

TEST(BoardKindTest, SimulatedDevicesLieBelowTheSimulationFolder)
{
    TempFolder folder;
    folder.configure("board_kind = simulated\nboard_simulation_folder = " + folder.path + "/board\n");
    std::string path = BoardKind::devicePath("gpio_export_path");
    EXPECT_EQ(path, folder.path + "/board/sys/class/gpio/export");
    // Made for their owner only.
    for (const char* made : {"/board", "/board/sys", "/board/sys/class/gpio"}) {
        struct stat status;
        ASSERT_EQ(stat((folder.path + made).c_str(), &status), 0) << made;
        EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
    }

    folder.configure("board_kind = real\nboard_simulation_folder = " + folder.path + "/board\n");
    EXPECT_EQ(BoardKind::devicePath("gpio_export_path"), "/sys/class/gpio/export");
    EXPECT_EQ(BoardKind::devicePath("spi_device"), "/dev/spidev2.0");
}

TEST(BoardKindTest, FallingBackToTheSimulatedBoardIsLoggedOnce)
{
    TempFolder folder;
    std::string model = folder.write("model", "TI AM335x BeagleBone Black\n");
    // Settles on the real board first, so that the next configuration is a change to the fallback.
    folder.configure("board_model_file = " + model + "\n");
    EXPECT_EQ(BoardKind::current(), BOARD_KIND_REAL);

    folder.configure("board_model_file = " + folder.path + "/missing\nboard_simulation_folder = " + folder.path +
                     "/board\n");
    std::string log = norvane::testsupport::capturedOutput([] {
        BoardKind::current();
        BoardKind::devicePath("spi_device");
    });
    const std::string line = "no board found: running on the simulated board in " + folder.path + "/board";
    size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos);
    // Searching on from first + 1 finds a second copy of the line. If the line were missing, first
    // + 1 would wrap to 0 and this check would pass, so the check above is needed too.
    EXPECT_EQ(log.find(line, first + 1), std::string::npos);
}

} // namespace
