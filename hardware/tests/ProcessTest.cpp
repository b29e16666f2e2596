/*
 * Checks the record of a child process against real forks: it reports the child's end once, can
 * stop a running child, and stays running when the wait fails. A pipe controls the child's
 * lifetime, so a test decides when it ends without relying on timing. waitForEnd() then polls
 * checkStatus() until the record notices.
 */
#include "hardware/Process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "testsupport/CapturedOutput.h"

using norvane::hardware::Process;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;

namespace {

// A child that runs until the test closes its end of a pipe.
pid_t startChild(int& release)
{
    // The child blocks on the read end; `release` receives the write end, which the caller must
    // close.
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1;
    }
    pid_t pid = fork();
    if (pid == 0) {
        // The child drops its own copy of the write end; otherwise its read would never see end of
        // file.
        close(pipeEnds[1]);
        char byte;
        while (read(pipeEnds[0], &byte, 1) > 0) {
        }
        _exit(0);
    }
    close(pipeEnds[0]);
    release = pipeEnds[1];
    return pid;
}

int waitForEnd(Process& process)
{
    int result = 0;
    // Ends on the pid of the ended child, on -1 for a failed wait, or on 0 if the record was no
    // longer running.
    while ((result = process.checkStatus()) == 0 && process.isRunning()) {
        usleep(1000);
    }
    return result;
}

TEST(ProcessTest, RecordSeesItsChildEndExactlyOnce)
{
    int release = -1;
    pid_t pid = startChild(release);
    ASSERT_GT(pid, 0);
    Process process(pid);
    EXPECT_EQ(process.pid(), pid);
    EXPECT_EQ(process.checkStatus(), 0);
    EXPECT_TRUE(process.isRunning());

    // Closes the last write end, so the child's read gives 0 and it exits.
    close(release);
    int result = 0;
    std::string out = capturedOutput([&] { result = waitForEnd(process); });
    EXPECT_EQ(result, pid);
    EXPECT_FALSE(process.isRunning());
    EXPECT_TRUE(contains(out, "ERROR on PID " + std::to_string(pid) + "\n")) << out;

    // The child is already reaped, so a second check gives 0 and reports nothing more.
    out = capturedOutput([&] { EXPECT_EQ(process.checkStatus(), 0); });
    EXPECT_FALSE(contains(out, "ERROR on PID")) << out;
    EXPECT_EQ(process.stop(), 0);
    process.cleanup();
}

TEST(ProcessTest, StopEndsARunningChild)
{
    int release = -1;
    pid_t pid = startChild(release);
    ASSERT_GT(pid, 0);
    Process process(pid);
    // The pipe is still open here, so only stop() can have ended the child.
    EXPECT_EQ(process.stop(), 0);
    capturedOutput([&] { EXPECT_EQ(waitForEnd(process), pid); });
    EXPECT_FALSE(process.isRunning());
    close(release);
}

TEST(ProcessTest, FailingWaitKeepsTheRecordRunning)
{
    // Not a child of this process: waitpid fails.
    Process process(getppid());
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(process.checkStatus(), -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(contains(err, "waitpid(): ")) << err;
    EXPECT_TRUE(process.isRunning());

    // Records without a real pid never signal a process group or every process.
    for (pid_t pid : {0, -1}) {
        Process none(pid);
        EXPECT_EQ(none.stop(), 0);
    }
}

} // namespace
