#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "main/QueueLimits.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/TempFolder.h"

using norvane::brain::QueueLimits;
using norvane::testsupport::TempFolder;

namespace {

std::string limitsAfter(TempFolder& folder, const std::string& msgmax, const std::string& msgmnb, int* result)
{
    folder.write("kernel/msgmax", msgmax + "\n");
    folder.write("kernel/msgmnb", msgmnb + "\n");
    *result = QueueLimits::ensure(folder.path + "/kernel/");
    return folder.read("kernel/msgmax") + folder.read("kernel/msgmnb");
}

TEST(QueueLimitsTest, LowLimitsAreRaisedAndHigherOnesKept)
{
    struct Case {
        const char* msgmax;
        const char* msgmnb;
        const char* after;
    };
    const Case cases[] = {
        {"8192", "16384", "10000\n1000000\n"},
        {"65536", "16384", "65536\n1000000\n"},
        {"8192", "4194304", "10000\n4194304\n"},
        {"10000", "1000000", "10000\n1000000\n"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        int result = -2;
        EXPECT_EQ(limitsAfter(folder, c.msgmax, c.msgmnb, &result), c.after) << c.msgmax << " " << c.msgmnb;
        EXPECT_EQ(result, 0);
    }
}

// In an IPC namespace of its own with the kernel's stock limits, as a user
// without the right to change them: one line names both settings and the
// values needed. The limits are those of the namespace, so the machine's
// stay untouched.
TEST(QueueLimitsTest, WithoutTheRightToRaiseThemTheLineNamesBothSettings)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root for an IPC namespace of its own";
    }
    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(channel[1], STDERR_FILENO);
        if (unshare(CLONE_NEWIPC) != 0 || setgid(65534) != 0 || setuid(65534) != 0) {
            _exit(3);
        }
        _exit(QueueLimits::ensure() == -1 ? 0 : 4);
    }
    close(channel[1]);
    std::string line;
    char buffer[512];
    ssize_t length;
    while ((length = read(channel[0], buffer, sizeof(buffer))) > 0) {
        line.append(buffer, static_cast<size_t>(length));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "no IPC namespace of its own here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(line.find("kernel.msgmax >= 10000"), std::string::npos) << line;
    EXPECT_NE(line.find("kernel.msgmnb >= 1000000"), std::string::npos) << line;
    EXPECT_NE(line.find("are 8192 and 16384"), std::string::npos) << line;
}

TEST(QueueLimitsTest, AsRootTheStockLimitsOfANewNamespaceAreRaised)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root for an IPC namespace of its own";
    }
    pid_t child = fork();
    if (child == 0) {
        if (unshare(CLONE_NEWIPC) != 0) {
            _exit(3);
        }
        long msgmax = 0;
        long msgmnb = 0;
        int result = QueueLimits::ensure();
        std::ifstream("/proc/sys/kernel/msgmax") >> msgmax;
        std::ifstream("/proc/sys/kernel/msgmnb") >> msgmnb;
        _exit(result == 0 && msgmax == 10000 && msgmnb == 1000000 ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) {
        GTEST_SKIP() << "no IPC namespace of its own here";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
