/*
 * Drives the sub-tasks that a manager runs in turns: the one that waits a minute before running a
 * configured command, and the manager's own loop that hands out turns and deletes what is
 * finished. A sub-task answers through task(): 0 asks for another turn, 1 says it is done. No real
 * time passes, because the fixture installs a process clock that moves only when a test advances
 * it. The password tests write their configuration before they create the sub-task.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "railroad/manager/Helper/ManagerSubTaskRestartIn1Min.h"
#include "railroad/tests/ManagerBoard.h"
#include "railroad/tests/TestManager.h"
#include "testsupport/CapturedOutput.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TempFolder.h"

using namespace norvane::railroadcontrol;
using namespace norvane::railroadcontrol::testmanagers;
using norvane::testsupport::capturedOutput;
using norvane::testsupport::contains;
using norvane::testsupport::InstalledClock;
using norvane::testsupport::TempFolder;

namespace {

// The process clock stands still until the test moves it.
class ManagerSubTaskTest : public ::testing::Test {
protected:
    ManagerSubTaskTest() : clock(1000, 0) {}

    InstalledClock clock;
    TempFolder folder;
};

} // namespace

TEST_F(ManagerSubTaskTest, PasswordResetRunsTheConfiguredCommandOnceAfterAMinute)
{
    ASSERT_EQ(folder.configure("reset_password_command = /opt/reset \"two words\"\n"), 0);
    struct Case {
        int status;
        bool failureLogged;
    };
    for (const Case& c : {Case{0, false}, Case{3, true}, Case{-1, true}}) {
        std::vector<std::vector<std::string>> runs;
        // The runner passed in replaces the start of a process: it records the argument list and
        // returns the status of the case.
        ManagerSubTaskRestartIn1Min subtask([&](const std::vector<std::string>& argv) {
            runs.push_back(argv);
            return c.status;
        });
        // 59.9 s is still short of the minute. The 0.1 s added below makes exactly 60 s, which
        // already counts as due.
        clock.advanceMicroseconds(59900000);
        EXPECT_EQ(subtask.task(), 0);
        EXPECT_TRUE(runs.empty());

        clock.advanceMicroseconds(100000);
        int result = 0;
        std::string log = capturedOutput([&] { result = subtask.task(); });
        EXPECT_EQ(result, 1);
        EXPECT_TRUE(contains(log, "TIME TO SHUTDOWN"));
        // The message joins the words with spaces, without the quotes of the configuration. A
        // status of 3 or -1 is logged, 0 is not, and the sub-task is finished in all three cases.
        EXPECT_EQ(contains(log, "password reset '/opt/reset two words' failed with status " + std::to_string(c.status)),
                  c.failureLogged)
            << log;
        EXPECT_EQ(runs, (std::vector<std::vector<std::string>>{{"/opt/reset", "two words"}}));
    }
}

TEST_F(ManagerSubTaskTest, PasswordResetScriptRunsWithoutAShell)
{
    // The script writes each argument followed by '|' into the file "ran" beside itself, so the
    // borders between arguments stay visible.
    std::string script = folder.script("reset me.sh", "printf '%s|' \"$@\" > \"$(dirname \"$0\")/ran\"\n");
    // The double quotes hold the path with its space together. The single quotes are no quoting
    // here: they reach the script as part of the words, and $HOME stays unexpanded.
    ASSERT_EQ(folder.configure("reset_password_command = \"" + script + "\" ';' '$HOME'\n"), 0);
    ManagerSubTaskRestartIn1Min subtask;
    clock.advance(60, 0);
    EXPECT_EQ(subtask.task(), 1);
    EXPECT_EQ(folder.read("ran"), "';'|'$HOME'|");
}

namespace {

// A sub-task that is finished at its `turns`-th turn.
class CountingSubTask : public IManagerSubTask {
public:
    CountingSubTask(int turns, std::vector<std::string>& log, const std::string& name)
        : turns__(turns), log__(log), name__(name)
    {
    }
    // The destructor writes to the log too, so the log must outlive the sub-task.
    ~CountingSubTask() override { log__.push_back(name__ + " deleted"); }

    int task() override
    {
        log__.push_back(name__);
        return --turns__ <= 0 ? 1 : 0;
    }

private:
    int turns__;
    std::vector<std::string>& log__;
    std::string name__;
};

} // namespace

TEST_F(ManagerSubTaskTest, ManagerGivesEverySubTaskATurnAndDropsTheFinished)
{
    ManagerBoard board;
    TestManager<IWebObject*> web(MANAGER_TYPE_WEB, board.brain());
    std::vector<std::string> log;
    web.subtasks_.push_back(new CountingSubTask(1, log, "a"));
    web.subtasks_.push_back(new CountingSubTask(2, log, "b"));
    web.subtasks_.push_back(new CountingSubTask(1, log, "c"));
    web.runSubtasks_();
    // A finished sub-task is deleted right after its own turn, before the next one runs, and its
    // removal does not make "b" lose its turn.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a deleted", "b", "c", "c deleted"}));
    log.clear();
    web.runSubtasks_();
    // "b" used its second and last turn in the call before, so this one meets an empty list and
    // logs nothing.
    web.runSubtasks_();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "b deleted"}));
    EXPECT_TRUE(web.subtasks_.empty());
}
