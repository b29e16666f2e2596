/*
 * Runs the StartupSteps functions against real System V message queues and a temporary folder,
 * then checks the outcome through the kernel and the file system. The steps take no arguments, so
 * the configuration written in SetUp is what points them at the queue keys, the pass phrase file
 * and the marker files. Each test gets a fixture, and so a folder, of its own.
 */
#include <gtest/gtest.h>
#include <sys/msg.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "main/StartupSteps.h"
#include "system/interfaces/msgqueue/CMessageQueue.h"
#include "testsupport/TempFolder.h"

using norvane::brain::StartupSteps;
using norvane::interfaces::CMessageQueue;
using norvane::testsupport::TempFolder;

namespace {

class StartupStepsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.mkdir("keys");
        folder.mkdir("bin");
        ASSERT_EQ(folder.configure("msgqueue_key_source = " + folder.file("keys/") + "\n" +
                                   "pass_phrase = ABCDEFGHIJ012345678901234567890123\n" +
                                   "pass_phrase_file = " + folder.file("crypt") + "\n" +
                                   "restore_marker_file = " + folder.file("bin/restoreparameters") + "\n" +
                                   "backup_marker_file = " + folder.file("bin/backupparameters") + "\n" +
                                   "update_marker_file = " + folder.file("bin/updateparameters") + "\n"),
                  0);
    }

    TempFolder folder;
};

TEST_F(StartupStepsTest, OnlyTheSystemsOwnQueuesAreRemoved)
{
    int web = msgget(CMessageQueue::keyFor("web"), IPC_CREAT | 0600);
    int com = msgget(CMessageQueue::keyFor("com"), IPC_CREAT | 0600);
    // Made under the same key source as the other two, so only the name given to keyFor tells it
    // apart.
    int foreign = msgget(CMessageQueue::keyFor("someone-else"), IPC_CREAT | 0600);
    ASSERT_NE(web, -1);
    ASSERT_NE(com, -1);
    ASSERT_NE(foreign, -1);

    StartupSteps::removeOwnQueues();

    // IPC_STAT fails with -1 once an id has been removed, so the return value alone shows whether
    // a queue is still there.
    msqid_ds status;
    EXPECT_EQ(msgctl(web, IPC_STAT, &status), -1);
    EXPECT_EQ(msgctl(com, IPC_STAT, &status), -1);
    EXPECT_EQ(msgctl(foreign, IPC_STAT, &status), 0);
    // System V queues outlive the process that made them, so the survivor has to be removed here.
    msgctl(foreign, IPC_RMID, nullptr);
}

TEST_F(StartupStepsTest, ThePassPhraseReplacesItsFileOwnerOnlyAndNeverWritesThroughALink)
{
    const std::string elsewhere = folder.write("elsewhere", "untouched\n");
    ASSERT_EQ(symlink(elsewhere.c_str(), folder.file("crypt").c_str()), 0);

    StartupSteps::writePassPhrase();

    struct stat written;
    // lstat does not follow links: had the link stayed in place, S_ISREG would fail here.
    ASSERT_EQ(lstat(folder.file("crypt").c_str(), &written), 0);
    EXPECT_TRUE(S_ISREG(written.st_mode));
    EXPECT_EQ(written.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.read("crypt"), "ABCDEFGHIJ012345678901234567890123\n");
    EXPECT_EQ(folder.read("elsewhere"), "untouched\n");
}

TEST_F(StartupStepsTest, WithoutAPassPhraseItsFileStaysAsItIs)
{
    folder.write("crypt", "earlier\n");
    // This configuration has no pass_phrase line, which is the case under test.
    ASSERT_EQ(folder.configure("pass_phrase_file = " + folder.file("crypt") + "\n"), 0);

    StartupSteps::writePassPhrase();

    EXPECT_EQ(folder.read("crypt"), "earlier\n");
}

TEST_F(StartupStepsTest, MarkerFilesAreRemovedAndMissingOnesAreNormal)
{
    folder.write("bin/restoreparameters", "");
    folder.write("bin/updateparameters", "");
    folder.write("bin/other", "kept");

    // backupparameters is configured but was not created, so this call also meets a missing file.
    StartupSteps::removeMarkerFiles();

    EXPECT_NE(access(folder.file("bin/restoreparameters").c_str(), F_OK), 0);
    EXPECT_NE(access(folder.file("bin/updateparameters").c_str(), F_OK), 0);
    EXPECT_EQ(folder.read("bin/other"), "kept");
}

} // namespace
