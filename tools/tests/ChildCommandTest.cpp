/*
 * Runs real programs through the child command and checks their result, time limit, cleanup and
 * open files. A test starts a program and polls until the result is no longer RUNNING. Time limits
 * are in microseconds and follow the installed manual clock where there is one, so real waiting
 * does not use them up. Scripts report process numbers and arguments through files in a temporary
 * folder.
 */
#include "tools/ChildCommand.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"

using norvane::testsupport::InstalledClock;
using norvane::testsupport::TempFolder;
using norvane::tools::ChildCommand;

namespace {

// Looks until the program has ended; the clock stands still meanwhile.
int finished(ChildCommand& child)
{
    // Gives up after at least ten seconds of real time and returns RUNNING, so a program that
    // hangs fails the test instead of blocking it.
    for (int look = 0; look < 20000; ++look) {
        int result = child.poll();
        if (result != ChildCommand::RUNNING) {
            return result;
        }
        usleep(500);
    }
    return ChildCommand::RUNNING;
}

// A process that still runs a second after it was told to end; one that
// ended may stay a zombie until its new parent reaps it.
bool running(pid_t pid)
{
    for (int look = 0; look < 1000; ++look) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // The state letter follows the program name, which may itself contain brackets, so the
        // last one is searched for. In "42 (sleep) S 1" the letter is two places after it.
        size_t after = line.rfind(')');
        // The file cannot be read once the process is gone; the line is then empty and no bracket
        // is found.
        if (after == std::string::npos || after + 2 >= line.size() || line[after + 2] == 'Z') {
            return false;
        }
        usleep(1000);
    }
    return true;
}

TEST(ChildCommandTest, GivesTheExitStatusOrMinusOneForAProgramThatDidNotEndNormally)
{
    InstalledClock clock(100, 0);
    TempFolder folder;
    std::string record = folder.file("args");
    // printf repeats its format for each argument, so the brackets show where one ends and the
    // next begins.
    std::string script = folder.script("record.sh", "printf '[%s]' \"$@\" > " + record + "\nexit 3\n");
    struct Case {
        std::vector<std::string> argv;
        // False where nothing could be started: a missing file or an empty argument list. Polling
        // then gives -1.
        bool started;
        int result;
    } const cases[] = {
        {{script, "a b", "'; touch x #"}, true, 3},
        {{"sh", "-c", "exit 0"}, true, 0},
        {{"sh", "-c", "kill -9 $$"}, true, -1},
        {{folder.file("missing")}, false, -1},
        {{}, false, -1},
    };
    for (const Case& c : cases) {
        ChildCommand child;
        EXPECT_EQ(child.start(c.argv, 1000000), c.started);
        EXPECT_EQ(finished(child), c.result);
        // The system hands out an exit status only once, so the command has to remember it.
        EXPECT_EQ(child.poll(), c.result) << "the result stays";
    }
    // The blank, quote and semicolon arrive unchanged, which shows that no shell took the
    // arguments apart.
    EXPECT_EQ(folder.read("args"), "[a b]['; touch x #]");
}

TEST(ChildCommandTest, AProgramPastItsTimeIsEndedWithWhatItStarted)
{
    InstalledClock clock(100, 0);
    TempFolder folder;
    std::string script =
        folder.script("hang.sh", "sleep 60 &\necho $! > " + folder.file("pid") + "\nwait\n");
    ChildCommand child;
    ASSERT_TRUE(child.start({script}, 5000000));
    // Without this wait the program could be ended before its own child exists, and the check at
    // the end would have no process number.
    while (folder.read("pid").empty()) {
        usleep(1000);
    }
    // This is 4.999999 s, one microsecond short of the limit. The next step reaches exactly 5 s,
    // which already counts as too late.
    clock.advance(4, 999999000);
    EXPECT_EQ(child.poll(), ChildCommand::RUNNING);
    clock.advance(0, 1000);
    EXPECT_EQ(child.poll(), -1);
    pid_t sleeper = static_cast<pid_t>(std::atoi(folder.read("pid").c_str()));
    EXPECT_FALSE(running(sleeper)) << "the program's own child is ended too";
}

TEST(ChildCommandTest, AProgramStillRunningIsEndedWithItsOwner)
{
    TempFolder folder;
    // The exec lets sleep take over the shell's process, so the number written before it belongs
    // to the program still running.
    std::string script = folder.script("hang.sh", "echo $$ > " + folder.file("pid") + "\nexec sleep 60\n");
    pid_t pid = 0;
    {
        // The inner block ends the command's life while the program is still running, well within
        // its 60 seconds.
        ChildCommand child;
        ASSERT_TRUE(child.start({script}, 60000000));
        while (folder.read("pid").empty()) {
            usleep(1000);
        }
        pid = static_cast<pid_t>(std::atoi(folder.read("pid").c_str()));
    }
    EXPECT_FALSE(running(pid));
}

TEST(ChildCommandTest, TheProgramInheritsNoDescriptorBeyondTheStandardThree)
{
    InstalledClock clock(100, 0);
    TempFolder folder;
    // Opened as the system's sockets and devices were: without close-on-exec.
    int opened = open(folder.file("held").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(opened, 0);
    // A free one below those a shell takes for itself (10 and up).
    int free = 9;
    // fcntl fails for a number that is not open, so the loop stops at the highest free one from 9
    // down to 3.
    while (free > 2 && fcntl(free, F_GETFD) != -1) {
        --free;
    }
    // The copy made by dup2 has no close-on-exec flag either, so a plain exec would pass it on.
    int inherited = dup2(opened, free);
    if (inherited != opened) {
        close(opened);
    }
    ASSERT_GT(inherited, 2);
    // Lists the shell's own descriptors by its process number, not those of ls.
    std::string script = folder.script("fds.sh", "ls /proc/$$/fd > " + folder.file("fds") + "\n");
    ChildCommand child;
    ASSERT_TRUE(child.start({script}, 60000000));
    EXPECT_EQ(finished(child), 0);
    close(inherited);
    std::istringstream listing(folder.read("fds"));
    std::vector<int> low;
    for (int descriptor; listing >> descriptor;) {
        if (descriptor < 10) {
            low.push_back(descriptor);
        }
    }
    // The file names are sorted as text, so 10 would come before 2; leaving out the high ones
    // keeps 0, 1, 2 in order.
    EXPECT_EQ(low, (std::vector<int>{0, 1, 2})) << folder.read("fds");
}

} // namespace
