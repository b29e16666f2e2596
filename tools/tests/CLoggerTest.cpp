#include "tools/CLogger.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

using norvane::tools::CLogger;
using namespace norvane::tools;

namespace {

class CLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        logger = CLogger::getInstance();
        // The tests rename the logger and change its level and filters, and those settings would
        // otherwise carry over to the next test.
        logger->init("Test");
        logger->setLogLevel(LOG_LEVEL_BASIC);
        // With -1 in both filters the lines of this process pass.
        logger->setFilterType(-1);
        logger->setFilterLog(-1);
    }

    template <typename F>
    std::string captured(F&& write)
    {
        ::testing::internal::CaptureStdout();
        // Standard output is redirected only while this runs. Google Test permits one capture at a
        // time, so the lambda must not capture again.
        write();
        return ::testing::internal::GetCapturedStdout();
    }

    std::string line(const std::string& kind, const std::string& msg, const std::string& module = "Test")
    {
        // The kind carries its own blanks: a plain line has " " and an error " Error ", giving for
        // process 42 "[42] Test    : Error f.cpp, l.7, fn(): bad". The priority prefix is left to
        // the caller, as it comes before the bracket.
        return "[" + std::to_string(getpid()) + "] " + module + "    :" + kind + "f.cpp, l.7, fn(): " + msg + "\n";
    }

    CLogger* logger = nullptr;
};

TEST_F(CLoggerTest, LinesAreComposedExactlyWithJournalPrefixes)
{
    EXPECT_EQ(captured([&] { logger->log("hello", LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }), line(" ", "hello"));
    // The prefix has to be the first thing on the line to be read as a priority by the journal.
    // Plain and debug lines carry none.
    EXPECT_EQ(captured([&] { logger->error("bad", LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }),
              "<3>" + line(" Error ", "bad"));
    EXPECT_EQ(captured([&] { logger->warning("careful", LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }),
              "<5>" + line(" Warning ", "careful"));
    EXPECT_EQ(captured([&] { logger->qDbgLog("q", "f.cpp", 7, "fn"); }), line(" qDBG ", "q"));
    EXPECT_EQ(captured([&] { logger->debugLog("d", "f.cpp", 7, "fn"); }), line(" DEBUG ", "d"));

    // An empty name leaves the blanks and the colon in place.
    logger->init("");
    EXPECT_EQ(captured([&] { logger->log("x", LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }), line(" ", "x", ""));
}

TEST_F(CLoggerTest, EveryMessageKindIsWrittenAsItsPrintfForm)
{
    EXPECT_EQ(captured([&] { logger->log(std::string("s"), LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }), line(" ", "s"));
    EXPECT_EQ(captured([&] { logger->log(-7, LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }), line(" ", "-7"));
    // The value lies above the largest int and would come out as -294967296 if printed as signed.
    EXPECT_EQ(captured([&] { logger->log(4000000000u, LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }),
              line(" ", "4000000000"));
    // Needs more than 32 bits, so a long cut to int would show.
    EXPECT_EQ(captured([&] { logger->log(-5000000000L, LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }),
              line(" ", "-5000000000"));
    // A double is written with the six decimals of %f.
    EXPECT_EQ(captured([&] { logger->error(2.5, LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }),
              "<3>" + line(" Error ", "2.500000"));
    EXPECT_EQ(captured([&] { logger->debugLog(2.5, "f.cpp", 7, "fn"); }), line(" DEBUG ", "2.500000"));
    // With the level in front, the location is followed by a format and its arguments.
    EXPECT_EQ(captured([&] { logger->log(LOG_LEVEL_BASIC, "f.cpp", 7, "fn", "%d-%s", 3, "x"); }),
              line(" ", "3-x"));
}

TEST_F(CLoggerTest, FormatCharactersInMessagesArePrintedVerbatim)
{
    // Used as a format, this text would read arguments that were not passed, and %n would even
    // write through one.
    const char* text = "50%s %d %n";
    EXPECT_EQ(captured([&] { logger->log(text, LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }), line(" ", text));
    EXPECT_EQ(captured([&] { logger->warning(std::string(text), LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }),
              "<5>" + line(" Warning ", text));
    EXPECT_EQ(captured([&] { logger->qDbgLog(text, "f.cpp", 7, "fn"); }), line(" qDBG ", text));
    EXPECT_EQ(captured([&] { logger->log(LOG_LEVEL_BASIC, "f.cpp", 7, "fn", "%s", text); }), line(" ", text));
}

TEST_F(CLoggerTest, PrintfMessagesAreCutAt255Characters)
{
    std::string longText(300, 'a');
    // Only the message is cut. The location before it and the line feed after it are still
    // complete.
    EXPECT_EQ(captured([&] { logger->log(LOG_LEVEL_BASIC, "f.cpp", 7, "fn", "%s", longText.c_str()); }),
              line(" ", std::string(255, 'a')));
    // Whole strings are not formatted and so not cut, however long they and the location are.
    std::string longFile(5000, 'f');
    std::string out = captured([&] { logger->log(longText, LOG_LEVEL_BASIC, longFile.c_str(), 7, "fn"); });
    // Searching for the tail, from the file name to the line feed, shows that neither long part
    // lost a character.
    EXPECT_NE(out.find(longFile + ", l.7, fn(): " + longText + "\n"), std::string::npos);
}

TEST_F(CLoggerTest, LevelDecidesWhichLinesPass)
{
    EXPECT_FALSE(captured([&] { logger->log("1", LOG_LEVEL_BASIC, "f.cpp", 7, "fn"); }).empty());
    // A line passes at the logger's own level and is dropped one level above it.
    EXPECT_TRUE(captured([&] { logger->log("2", LOG_LEVEL_BASIC_PLUS, "f.cpp", 7, "fn"); }).empty());
    for (int level = LOG_LEVEL_OFF; level <= LOG_LEVEL_DEBUG; ++level) {
        logger->setLogLevel(static_cast<log_level_t>(level));
        EXPECT_EQ(logger->getLogLevel(), level);
        // An error given at the lowest level passes at each setting, even when the logger is off.
        EXPECT_FALSE(captured([&] { logger->error("0", LOG_LEVEL_OFF, "f.cpp", 7, "fn"); }).empty());
    }
    logger->setLogLevel(LOG_LEVEL_OFF);
    // Debug lines take no level and are written although the logger is off.
    EXPECT_FALSE(captured([&] { logger->debugLog("d", "f.cpp", 7, "fn"); }).empty());
}

TEST_F(CLoggerTest, ProcessFilterSilencesOtherProcesses)
{
    auto anyOutput = [&] {
        // Collects three kinds in one capture. An empty result means that all of them were
        // silenced, a non-empty one only that at least one got through.
        return captured([&] {
            logger->log("l", LOG_LEVEL_OFF, "f.cpp", 7, "fn");
            logger->error("e", LOG_LEVEL_OFF, "f.cpp", 7, "fn");
            logger->warning(LOG_LEVEL_OFF, "f.cpp", 7, "fn", "w");
        });
    };
    logger->setFilterLog(1);
    EXPECT_EQ(anyOutput(), "");
    // This kind ignores the process filter.
    EXPECT_FALSE(captured([&] { logger->qDbgLog("q", "f.cpp", 7, "fn"); }).empty());
    // Lines pass again once the type equals the filter, 1 and 1, and stop when the type becomes 4.
    logger->setFilterType(1);
    EXPECT_NE(anyOutput(), "");
    logger->setFilterType(4);
    EXPECT_EQ(anyOutput(), "");
    // A filter of -1 lets each type through, here 4.
    logger->setFilterLog(-1);
    EXPECT_NE(anyOutput(), "");
}

TEST_F(CLoggerTest, DoNothingWritesNothing)
{
    EXPECT_EQ(captured([&] {
                  // Uses the lowest level, at which the real methods do write, so the silence
                  // comes from the method and not from a level check.
                  CLogger::doNothing("x", LOG_LEVEL_OFF, "f.cpp", 7, "fn");
                  CLogger::doNothing(LOG_LEVEL_OFF, "f.cpp", 7, "fn", "%d", 1);
              }),
              "");
}

} // namespace
