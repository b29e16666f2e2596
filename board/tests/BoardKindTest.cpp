#include "board/BoardKind.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
    struct stat status;
    EXPECT_EQ(stat((folder.path + "/board/sys/class/gpio").c_str(), &status), 0);

    folder.configure("board_kind = real\nboard_simulation_folder = " + folder.path + "/board\n");
    EXPECT_EQ(BoardKind::devicePath("gpio_export_path"), "/sys/class/gpio/export");
    EXPECT_EQ(BoardKind::devicePath("spi_device"), "/dev/spidev2.0");
}

} // namespace
