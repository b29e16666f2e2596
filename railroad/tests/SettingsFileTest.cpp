/*
 * Checks that SettingsFile::pathInFolder joins folder and name only for a file lying directly in
 * the folder, and otherwise returns an empty string and logs a refusal.
 */
#include <gtest/gtest.h>

#include "railroad/railroadobjects/SettingsFile.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"

using norvane::railroadcontrol::SettingsFile;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::TempFolder;

TEST(SettingsFileTest, OnlyAPlainNameOfAFileInTheFolderIsTaken)
{
    TempFolder temp;
    std::string folder = temp.mkdir("uploads") + "/";
    temp.write("uploads/update 1.tar", "update");
    // This file and sub/inner exist, so their cases are refused for where the name leads and not
    // because the file is missing.
    temp.write("secret", "outside");
    temp.mkdir("uploads/sub");
    temp.write("uploads/sub/inner", "inner");

    EXPECT_EQ(SettingsFile::pathInFolder(folder, "update 1.tar"), folder + "update 1.tar");
    // The length 14 keeps the bytes behind the NUL: 12 for the name, the NUL and the x. Without it
    // the string would end at the NUL and equal the accepted name.
    struct Case {
        std::string name;
        const char* why;
    } refused[] = {
        {"", "empty"},
        {".", "the folder itself"},
        {"..", "the parent folder"},
        {"../secret", "a way out of the folder"},
        {"sub/inner", "a file below the folder"},
        {"sub", "a folder"},
        {folder + "update 1.tar", "an absolute path"},
        {std::string("update 1.tar\0x", 14), "a NUL byte"},
        {"missing.tar", "no such file"},
    };
    for (const Case& c : refused) {
        std::string log = capturedOutput([&] { EXPECT_EQ(SettingsFile::pathInFolder(folder, c.name), "") << c.why; });
        EXPECT_TRUE(contains(log, "file name refused")) << c.why;
    }
}

TEST(SettingsFileTest, ASourceWithoutFolderGivesNoFile)
{
    TempFolder temp;
    temp.write("update.tar", "update");
    std::string log = capturedOutput([] { EXPECT_EQ(SettingsFile::pathInFolder("", "update.tar"), ""); });
    EXPECT_TRUE(contains(log, "no folder")) << log;
}
