#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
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

// Runs `body` in a child in an IPC namespace of its own, whose limits are the
// kernel's stock ones, as the user `uid`; its standard error goes to
// `errors`. The child's exit status: 0 when `body` held, 3 when there is no
// such namespace here.
int inOwnIpcNamespace(uid_t uid, const std::function<bool()>& body, std::string* errors)
{
    int channel[2];
    if (pipe(channel) != 0) {
        return -1;
    }
    pid_t child = fork();
    if (child == 0) {
        dup2(channel[1], STDERR_FILENO);
        if (unshare(CLONE_NEWIPC) != 0 || setgid(uid) != 0 || setuid(uid) != 0) {
            _exit(3);
        }
        _exit(body() ? 0 : 4);
    }
    close(channel[1]);
    char buffer[512];
    ssize_t length;
    while ((length = read(channel[0], buffer, sizeof(buffer))) > 0) {
        errors->append(buffer, static_cast<size_t>(length));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// As a user without the right to change the limits: one line names both
// settings and the values needed. The limits are those of the namespace, so
// the machine's stay untouched.
TEST(QueueLimitsTest, WithoutTheRightToRaiseThemTheLineNamesBothSettings)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root for an IPC namespace of its own";
    }
    std::string line;
    int status = inOwnIpcNamespace(65534, [] { return QueueLimits::ensure() == -1; }, &line);
    if (status == 3) {
        GTEST_SKIP() << "no IPC namespace of its own here";
    }
    EXPECT_EQ(status, 0);
    EXPECT_NE(line.find("kernel.msgmax >= 10000"), std::string::npos) << line;
    EXPECT_NE(line.find("kernel.msgmnb >= 1000000"), std::string::npos) << line;
    EXPECT_NE(line.find("are 8192 and 16384"), std::string::npos) << line;
}

TEST(QueueLimitsTest, AsRootTheStockLimitsOfANewNamespaceAreRaised)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root for an IPC namespace of its own";
    }
    std::string errors;
    int status = inOwnIpcNamespace(
        0,
        [] {
            long msgmax = 0;
            long msgmnb = 0;
            int result = QueueLimits::ensure();
            std::ifstream("/proc/sys/kernel/msgmax") >> msgmax;
            std::ifstream("/proc/sys/kernel/msgmnb") >> msgmnb;
            return result == 0 && msgmax == 10000 && msgmnb == 1000000;
        },
        &errors);
    if (status == 3) {
        GTEST_SKIP() << "no IPC namespace of its own here";
    }
    EXPECT_EQ(status, 0) << errors;
}

} // namespace
