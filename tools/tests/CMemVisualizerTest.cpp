/*
 * Checks the hex and character dumps of memory through the log entries they produce. A dump writes
 * three head entries and then one entry per byte, sixteen to a row, so the tests find byte i at
 * index 3 + i. The factory picks a visualizer by type, and the visualizer writes through the
 * shared logger, whose level decides whether a dump appears at all.
 */
#include "tools/memvisualizer/CMemVisualizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/CLogger.h"
#include "tools/memvisualizer/CMemVisualizerAsc.h"
#include "tools/memvisualizer/CMemVisualizerRaw.h"
#include "tools/tests/LogCapture.h"

using namespace norvane::tools;

namespace {

class CMemVisualizerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CLogger::getInstance()->init("Test");
        // One test raises the level of the shared logger, so it is set back here.
        CLogger::getInstance()->setLogLevel(LOG_LEVEL_BASIC);
    }

    // Builds the expected second head entry: the title, the sixteen column names behind a tab, and
    // a rule of 80 dashes.
    static std::string head(const std::string& title)
    {
        std::string text = title + "\n\t";
        for (const char* column : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "a", "b", "c", "d", "e", "f"}) {
            text += std::string("0x") + column + "\t";
        }
        return text + "\n" + std::string(80, '-') + "\n";
    }

    std::vector<LogEntry> dump(mem_visualizer_type_t type, const std::vector<char>& data, const char* title,
                               log_level_t level = LOG_LEVEL_BASIC)
    {
        // The result is null for an unknown type, so only the two known ones may be passed here.
        IMemVisualizer* visualizer = CMemVisualizer::getInstance(type);
        return captureLog([&] { visualizer->view(data.data(), static_cast<int>(data.size()), title, level); });
    }
};

TEST_F(CMemVisualizerTest, TypesChooseTheirSingletons)
{
    EXPECT_EQ(CMemVisualizer::getInstance(MEM_VIS_RAW), CMemVisualizerRaw::getInstance());
    EXPECT_EQ(CMemVisualizer::getInstance(MEM_VIS_ASC), CMemVisualizerAsc::getInstance());
    EXPECT_NE(CMemVisualizer::getInstance(MEM_VIS_RAW), CMemVisualizer::getInstance(MEM_VIS_ASC));
    // Values on either side of the two types give null instead of a default visualizer.
    EXPECT_EQ(CMemVisualizer::getInstance(static_cast<mem_visualizer_type_t>(2)), nullptr);
    EXPECT_EQ(CMemVisualizer::getInstance(static_cast<mem_visualizer_type_t>(-1)), nullptr);
}

TEST_F(CMemVisualizerTest, RawDumpWritesOneEntryPerByteInRowsOfSixteen)
{
    std::vector<char> data;
    for (int i = 0; i < 17; ++i) {
        // Multiples of 15 run from 0 to 240. From the tenth byte on, 135 and more, they are
        // negative where char is signed, so a sign-extended value would show as more than two
        // digits.
        data.push_back(static_cast<char>(i * 15));
    }
    // A printable byte has to stay in hex in the raw dump.
    data[1] = 'A';
    std::vector<LogEntry> log = dump(MEM_VIS_RAW, data, "Data: ");

    ASSERT_EQ(log.size(), 3u + 17u);
    EXPECT_EQ(log[0].message, "View Data: ");
    EXPECT_EQ(log[1].message, head("Data: "));
    EXPECT_EQ(log[2].message, "");
    // The first entry of a row carries the row label, counted from 1, and hex values are not
    // padded.
    EXPECT_EQ(log[3].message, "1-16:\t0x0\t");
    EXPECT_EQ(log[4].message, "0x41\t");
    EXPECT_EQ(log[5].message, "0x1e\t");
    // The sixteenth byte, 15 * 15 = 225, closes its row with a line feed.
    EXPECT_EQ(log[3 + 15].message, "0xe1\t\n");
    // A byte that ends the data closes the row too, although the row is not full.
    EXPECT_EQ(log[3 + 16].message, "17-32:\t0xf0\t\n");
}

TEST_F(CMemVisualizerTest, AsciiDumpShowsPrintableBytesAsCharacters)
{
    // Blank and tilde are the first and last printable ASCII characters; 0x1F and 0x7F lie just
    // outside and fall back to hex.
    const std::vector<char> data = {'A', ' ', '~', 0x1F, 0x7F, static_cast<char>(0x80), static_cast<char>(0xFF)};
    std::vector<LogEntry> log = dump(MEM_VIS_ASC, data, nullptr);

    ASSERT_EQ(log.size(), 3u + data.size());
    // A null title is treated as an empty one.
    EXPECT_EQ(log[1].message, head(""));
    const std::vector<std::string> bytes = {"1-16:\tA\t", " \t", "~\t", "0x1f\t", "0x7f\t", "0x80\t", "0xff\t\n"};
    for (size_t i = 0; i < bytes.size(); ++i) {
        EXPECT_EQ(log[3 + i].message, bytes[i]) << "byte " << i;
    }
}

TEST_F(CMemVisualizerTest, DumpFollowsTheLoggerLevel)
{
    const std::vector<char> data = {1, 2, 3};
    EXPECT_TRUE(dump(MEM_VIS_RAW, data, "Header: ", LOG_LEVEL_BASIC_PLUS).empty());
    // Three head entries and three bytes make six.
    EXPECT_EQ(dump(MEM_VIS_ASC, data, "Header: ", LOG_LEVEL_BASIC).size(), 6u);

    CLogger::getInstance()->setLogLevel(LOG_LEVEL_DEBUG);
    EXPECT_EQ(dump(MEM_VIS_ASC, data, "Header: ", LOG_LEVEL_DEBUG).size(), 6u);
}

TEST_F(CMemVisualizerTest, EmptyOrMissingBufferWritesOnlyTheHead)
{
    std::vector<LogEntry> empty = dump(MEM_VIS_RAW, {}, "Data: ");
    ASSERT_EQ(empty.size(), 3u);
    EXPECT_EQ(empty[2].message, "");

    std::vector<LogEntry> missing =
        captureLog([] { CMemVisualizerRaw::getInstance()->view(nullptr, 5, "Data: ", LOG_LEVEL_BASIC); });
    EXPECT_EQ(missing.size(), 3u);
}

} // namespace
