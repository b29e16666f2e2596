/*
 * Checks the text files that a plan writes about its blocks, signals and tracks, and where they
 * are written. Each test points the dump folder at a temporary folder, lets the plan print, and
 * reads the files back. The log lines that announce a dump go to the captured output and are
 * checked apart from the file contents. One layout is built through views first, because the dumps
 * describe the segments and blocks that the build produces.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "railroad/railroadobjects/trackplan/ATrackplan.h"
#include "railroad/railroadobjects/trackplan/DumpFile.h"
#include "railroad/tests/LayoutViews.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"

using namespace norvane;
using namespace norvane::railroadcontrol;
using norvane::railroadcontrol::testviews::LayoutViews;
using norvane::railroadcontrol::trackplan::testsupport::ReferenceLayout;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::TempFolder;

namespace {

// Dumps into a folder of the test's own.
class ATrackplanDumpsTest : public ::testing::Test {
protected:
    // Runs before each test body, so a dump lands in the temporary folder unless the test
    // configures another one.
    ATrackplanDumpsTest()
    {
        folder.configure("dump_folder = " + folder.path);
        testviews::fillWithStandardRows(catalogue);
    }

    TempFolder folder;
    TrackElementCatalogue catalogue;
};

// A ruler of the dump: count times the character, then a line break.
std::string line(char c, int count)
{
    return std::string(static_cast<size_t>(count), c) + "\n";
}

} // namespace

TEST_F(ATrackplanDumpsTest, SignalDumpOfAPlanWithoutSignalsIsHeaderAndClosingLine)
{
    ATrackplan plan;
    ATrackplan::object_container_t objects;
    const std::string log = capturedOutput([&] { plan.printInfoForAllSignals(objects); });
    EXPECT_TRUE(contains(log, "Ausgabe Signal-Info erfolgt nach: " + folder.path + "/signalInfo.txt")) << log;
    EXPECT_TRUE(contains(log, "Ausgabe Signal-Info beendet")) << log;
    // The whole file is compared, not a part of it, so an extra blank line or a ruler of another
    // width fails the test. The closing ruler has 26 dashes, the others 50 characters.
    EXPECT_EQ(folder.read("signalInfo.txt"), line('=', 50) + "                    Signal-Info\n" + line('=', 50) +
                                                 line('-', 50) + "Anzahl Segmente: 0\n" + line('-', 50) +
                                                 "Anzahl Signale: 0\n" + line('-', 50) + "\n\n" + line('-', 26));
}

TEST_F(ATrackplanDumpsTest, DumpsOfAReferenceLayoutListEveryBlockSignalAndTrack)
{
    std::unique_ptr<ReferenceLayout> layout = ReferenceLayout::yard();
    ATrackplan plan;
    plan.setTrackplanElementCatalogue(&catalogue);
    // Takes the plan with its catalogue already set, since building track elements from views
    // needs the catalogue.
    LayoutViews views(*layout, plan);
    // A light signal on the straight before the turnout, facing it.
    std::unique_ptr<MicroElementView> signal(new MicroElementView());
    signal->setParValue("id", 77);
    signal->setParValue("subtype", trackplan::MICRO_ELEMENT_SIGNAL);
    // The symbol is text, and its number comes back in the dump as signal_type_t 6.
    signal->setParValue("symbolID", "6");
    signal->setParValue("x1", 1);
    signal->setParValue("y1", 6);
    // x2 and y2 are fractions of the cell, and the dump shows them as offsets from its middle.
    // With a cell 240 wide, 0.25 gives (0.25 - 0.5) * 240 = -60 and 0.5 gives 0, hence the
    // MicroPos (-60 0 0) expected below.
    signal->getValueP("x2")->set(0.25);
    signal->getValueP("y2")->set(0.5);
    // Must come before build(), which turns the views into the plan. The local pointer is empty
    // afterwards.
    views.microElements.push_back(std::move(signal));
    // A failing ASSERT inside the lambda leaves only the lambda, so the test body would still go
    // on.
    capturedOutput([&] { ASSERT_EQ(views.build(), 0); });

    ATrackplan::object_container_t objects;
    for (const auto& view : views.microElements) {
        // The container gets plain pointers, and views.microElements keeps the ownership.
        objects.add(view.get());
    }
    capturedOutput([&] {
        plan.printInfoForAllBlocks(true, true);
        plan.printInfoForAllSignals(objects);
        plan.printInfoForAllTracks();
    });

    const std::string blocks = folder.read("blockInfo.txt");
    EXPECT_TRUE(contains(blocks, "Anzahl Segmente: 1\n")) << blocks;
    EXPECT_TRUE(contains(blocks, "-------------------- Segment 1 -------------------\n")) << blocks;
    EXPECT_TRUE(contains(blocks, "Anzahl Blöcke: " + std::to_string(views.blockViews.made.size()) + "\n")) << blocks;
    for (BlockView* view : views.blockViews.made) {
        // A block view's ID is segment * 2000000 plus the block's local ID, so 2000003 is block 3
        // of segment 1. The dump prints the local part.
        const int local = view->getID() % 2000000;
        EXPECT_TRUE(contains(blocks, "----- Block localID " + std::to_string(local) + " -----\n--Block ID " +
                                         std::to_string(local) + "--\n"))
            << blocks;
        // No measure has been added to this plan, so each block reports none.
        EXPECT_TRUE(contains(blocks, "Block ID " + std::to_string(local) + " hat 0 Längen/Abstände")) << blocks;
    }

    const std::string signals = folder.read("signalInfo.txt");
    EXPECT_TRUE(contains(signals, "Anzahl Signale: 1\n")) << signals;
    EXPECT_TRUE(contains(signals, "----- Signal ID: 77 -----\nSignalView ID: 0\nsignal_type_t: 6\n"
                                  "micro_element_type_t: 2\n"))
        << signals;
    EXPECT_TRUE(contains(signals, "Pos: (1 6 0)  MicroPos: (-60 0 0)\n")) << signals;
    EXPECT_TRUE(contains(signals, "Segm 1, Block localID: ")) << signals;
    EXPECT_TRUE(contains(signals, "Segm 1, Track: Track Begin: ")) << signals;

    const std::string tracks = folder.read("trackInfo.txt");
    EXPECT_TRUE(contains(tracks, "------------------- Segment 1 --------------------\n")) << tracks;
    EXPECT_TRUE(contains(tracks, " der Reihenfolge, in der sie erstellt wurden!)\n")) << tracks;
    for (const auto& view : views.elements) {
        EXPECT_TRUE(contains(tracks, "ID: " + std::to_string(view->getID()) + ", pos: (")) << tracks;
    }
}

TEST_F(ATrackplanDumpsTest, ADumpReplacesWhatStandsUnderItsNameAndNeverWritesThroughALink)
{
    const std::string victim = folder.write("victim.txt", "keep me");
    // The link stands where the dump wants to write. Opening that name for writing would follow
    // the link and overwrite victim.txt.
    ASSERT_EQ(symlink(victim.c_str(), folder.file("trackInfo.txt").c_str()), 0);
    ATrackplan plan;
    capturedOutput([&] { plan.printInfoForAllTracks(); });
    EXPECT_EQ(folder.read("victim.txt"), "keep me");
    struct stat status;
    // lstat looks at the name itself. stat would follow a link that was still there and report the
    // regular file behind it.
    ASSERT_EQ(lstat(folder.file("trackInfo.txt").c_str(), &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_TRUE(contains(folder.read("trackInfo.txt"), "Anzahl Segmente: 0\n"));

    // A folder that cannot be written gives no dump, and the log lines all the same.
    folder.configure("dump_folder = " + folder.path + "/missing");
    const std::string log = capturedOutput([&] { plan.printInfoForAllBlocks(true, false); });
    EXPECT_TRUE(contains(log, "Ausgabe Block-Info erfolgt nach: " + folder.path + "/missing/blockInfo.txt")) << log;
    EXPECT_TRUE(contains(log, "Ausgabe Block-Info beendet")) << log;
    // The missing folder is not created on the way.
    EXPECT_NE(access(folder.file("missing").c_str(), F_OK), 0);

    // Without a configured folder the dumps go where they always went.
    folder.configure("");
    EXPECT_EQ(DumpFile("blockInfo.txt").path(), "/tmp/blockInfo.txt");
}
